#pragma once
// Column-major 4×4 matrices for the renderer, in the layout GL expects.

#include <engine/math.h>

namespace engine::gfx {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
};

inline Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

/// Translation · rotation · scale: an object's pose in world axes.
inline Mat4 FromPose(Vec3 p, Quat q, Vec3 s) {
    Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z, r.m[3] = 0;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z, r.m[7] = 0;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z, r.m[11] = 0;
    r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z, r.m[15] = 1;
    return r;
}

/// World to GL eye space for a camera at `p` turned by `q`. The world's z
/// points forward; GL's eye looks down its −z, so z is negated last (which
/// also turns the winding of every triangle the other way).
inline Mat4 ViewFromCamera(Vec3 p, Quat q) {
    Quat inv = q.Inverse();
    Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
    Vec3 t = inv * (-p);
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = -x.z, r.m[3] = 0;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = -y.z, r.m[7] = 0;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = -z.z, r.m[11] = 0;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = -t.z, r.m[15] = 1;
    return r;
}

/// GL perspective projection; `fovY` in degrees.
inline Mat4 Perspective(float fovY, float aspect, float nearZ, float farZ) {
    float f = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farZ + nearZ) / (nearZ - farZ);
    r.m[11] = -1;
    r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    r.m[15] = 0;
    return r;
}

/// Maps pixels (0,0 bottom left … w,h) to GL clip space.
inline Mat4 PixelOrtho(float w, float h) {
    Mat4 r;
    r.m[0] = 2 / w;
    r.m[5] = 2 / h;
    r.m[10] = -1;
    r.m[12] = -1;
    r.m[13] = -1;
    return r;
}

}  // namespace engine::gfx
