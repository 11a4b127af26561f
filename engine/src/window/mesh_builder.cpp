/*
 * Turns simple solids into one indexed triangle mesh with flat shading. Solids break down into
 * quads and triangles, and those two steps alone apply the current placement, work out the face
 * normal, fix the winding and append vertices. Corners are therefore given unplaced, and placing
 * them earlier would move them twice. Faces share no vertices, since each vertex carries its
 * face's normal and colour. Finishing measures the bounds and hands the mesh over, so it comes
 * after the last part.
 */
#include "mesh_builder.h"

#include <cmath>
#include <limits>

namespace engine::content {

namespace {

// Texture coordinates follow the face's plane in world units, so tiling
// textures keep their scale whatever the size of the part.
Vec2 PlanarUv(Vec3 p, Vec3 n) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az) return {p.x, p.z};
    if (ax >= az) return {p.z, p.y};
    return {p.x, p.y};
}

// Any two unit vectors perpendicular to `axis` and to each other.
void Perpendiculars(Vec3 axis, Vec3& u, Vec3& v) {
    // Up crossed with a nearly vertical axis would come out close to zero and give an unreliable
    // direction, so steep axes use Right instead.
    Vec3 other = std::fabs(axis.y) < 0.9f ? Vec3::Up() : Vec3::Right();
    u = Normalize(Cross(other, axis));
    v = Cross(axis, u);
}

}  // namespace

void MeshBuilder::Emit(Vec3 p, Vec3 n, Color color, Vec2 uv, float glow) {
    mesh_.vertices.push_back({p, n, color, uv, glow});
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 outward, float glow) {
    a = Place(a), b = Place(b), c = Place(c);
    // A direction is only rotated; adding the offset would bend it. Just its sign against the
    // normal counts, so it need not have unit length.
    outward = rotation_ * outward;
    Vec3 n = Normalize(Cross(b - a, c - a));
    if (n == Vec3{}) return;
    // Swapping two corners reverses the winding, which keeps the index order in step with the
    // flipped normal.
    if (Dot(n, outward) < 0) std::swap(b, c), n = -n;
    uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    for (Vec3 p : {a, b, c}) Emit(p, n, color, PlanarUv(p, n), glow);
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 outward, float glow) {
    a = Place(a), b = Place(b), c = Place(c), d = Place(d);
    outward = rotation_ * outward;
    // The cross product of the diagonals still gives a normal when two neighbouring corners
    // coincide, where a product of two edges could vanish.
    Vec3 n = Normalize(Cross(c - a, d - b));
    if (n == Vec3{}) return;
    // Swapping b and d turns the order round but leaves a-c as the diagonal that the two triangles
    // share.
    if (Dot(n, outward) < 0) std::swap(b, d), n = -n;
    uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    for (Vec3 p : {a, b, c, d}) Emit(p, n, color, PlanarUv(p, n), glow);
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::Hexahedron(const Vec3 (&k)[8], Color color, float glow, unsigned leaveOut) {
    // Outward is taken from the solid's middle to each face's middle, so the corner lists need not
    // agree on a winding.
    Vec3 centre{};
    for (Vec3 p : k) centre += p;
    centre = centre / 8;
    // Each face as four corner indices going round its edge, in BoxFace order.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (int face = 0; face < 6; ++face) {
        // With leaveOut = kFaceMinusY (4), face 2 is skipped: corners 0, 1, 5, 4, which all have
        // the y bit clear.
        if (leaveOut & (1u << face)) continue;
        const int (&f)[4] = kFaces[face];
        Vec3 faceCentre = (k[f[0]] + k[f[1]] + k[f[2]] + k[f[3]]) / 4;
        Quad(k[f[0]], k[f[1]], k[f[2]], k[f[3]], color, faceCentre - centre, glow);
    }
}

void MeshBuilder::Box(Vec3 c, Vec3 s, Color color, float glow, unsigned leaveOut) {
    Box(c, s, Quat{}, color, glow, leaveOut);
}

void MeshBuilder::Box(Vec3 c, Vec3 s, Quat q, Color color, float glow, unsigned leaveOut) {
    Vec3 k[8];
    for (int i = 0; i < 8; ++i) {
        // Corner 5 is binary 101, so it lies at +x, -y, +z.
        Vec3 local{(i & 1 ? 0.5f : -0.5f) * s.x, (i & 2 ? 0.5f : -0.5f) * s.y, (i & 4 ? 0.5f : -0.5f) * s.z};
        k[i] = c + q * local;
    }
    Hexahedron(k, color, glow, leaveOut);
}

void MeshBuilder::TaperedBox(Vec3 c, Vec3 s, float topX, float topZ, Color color, float glow) {
    Vec3 k[8];
    for (int i = 0; i < 8; ++i) {
        bool top = i & 2;
        // A scale of 0 makes a ridge: with topX = 0 corners 2 and 3 meet, as do 6 and 7, and Quad
        // drops the top face because its diagonals are parallel.
        float sx = top ? topX : 1, sz = top ? topZ : 1;
        k[i] = c + Vec3{(i & 1 ? 0.5f : -0.5f) * s.x * sx, (top ? 0.5f : -0.5f) * s.y,
                        (i & 4 ? 0.5f : -0.5f) * s.z * sz};
    }
    Hexahedron(k, color, glow);
}

void MeshBuilder::Limb(Vec3 a, Vec3 b, float t, Color color, float glow, unsigned leaveOut) {
    Vec3 d = b - a;
    float len = Length(d);
    if (len < 1e-5f) return;
    // The box's z runs along the limb. A nearly vertical limb takes Forward as its up hint, since
    // Up would be almost parallel to it and leave the roll undefined.
    Box((a + b) * 0.5f, {t, t, len}, Quat::LookRotation(d, std::fabs(d.y) > 0.99f * len ? Vec3::Forward() : Vec3::Up()),
        color, glow, leaveOut);
}

void MeshBuilder::Disc(Vec3 centre, Vec3 normal, float radius, int segments, Color color, float glow) {
    segments = Sides(segments);
    Vec3 axis = Normalize(normal);
    if (axis == Vec3{}) return;
    Vec3 u, v;
    Perpendiculars(axis, u, v);
    Fan(centre, u, v, radius, segments, axis, color, glow);
}

// The polygon as a fan from its first rim corner: two triangles fewer than
// from the centre. `u` and `v` place the corners as a cone's side does.
void MeshBuilder::Fan(Vec3 centre, Vec3 u, Vec3 v, float radius, int segments, Vec3 outward, Color color, float glow) {
    auto rim = [&](int i) {
        const float t = 2 * kPi * i / segments;
        return centre + (u * std::cos(t) + v * std::sin(t)) * radius;
    };
    // Seven segments give i = 1 to 5, so five triangles.
    for (int i = 1; i + 1 < segments; ++i) Triangle(rim(0), rim(i), rim(i + 1), color, outward, glow);
}

void MeshBuilder::Cone(Vec3 a, Vec3 b, float r0, float r1, int segments, Color color, float glow) {
    segments = Sides(segments);
    Vec3 axis = Normalize(b - a);
    if (axis == Vec3{}) return;
    Vec3 u, v;
    Perpendiculars(axis, u, v);
    for (int i = 0; i < segments; ++i) {
        const float t0 = 2 * kPi * i / segments, t1 = 2 * kPi * (i + 1) / segments;
        Vec3 d0 = u * std::cos(t0) + v * std::sin(t0), d1 = u * std::cos(t1) + v * std::sin(t1);
        // Points through the middle of this side facet.
        Vec3 out = (d0 + d1) * 0.5f;
        // With a tip the facet is a triangle, and its outward leans towards the tip by r0 over the
        // length: radius 2 and length 4 add half the axis.
        if (r1 > 0) Quad(a + d0 * r0, a + d1 * r0, b + d1 * r1, b + d0 * r1, color, out, glow);
        else Triangle(a + d0 * r0, a + d1 * r0, b, color, out + axis * (r0 / Length(b - a)), glow);
    }
    Fan(a, u, v, r0, segments, -axis, color, glow);
    if (r1 > 0) Fan(b, u, v, r1, segments, axis, color, glow);
}

void MeshBuilder::Cylinder(Vec3 a, Vec3 b, float r, int segments, Color color, float glow) {
    Cone(a, b, r, r, segments, color, glow);
}

void MeshBuilder::Sphere(Vec3 c, Vec3 radii, int rings, int segments, Color color, float glow) {
    // Rings are halved rounding up, but at least 3 remain so that a band of quads is left between
    // the two polar caps: 8 become 4, 4 become 3.
    if (detail_ == Detail::Far) rings = std::max(3, (rings + 1) / 2);
    segments = Sides(segments);
    auto point = [&](int ring, int seg) {
        float phi = kPi * ring / rings, theta = 2 * kPi * seg / segments;
        return Vec3{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vec3 p00 = point(r, s), p01 = point(r, s + 1), p10 = point(r + 1, s), p11 = point(r + 1, s + 1);
            Vec3 out = Normalize(p00 + p01 + p10 + p11);
            // The radii stretch the corners only. The outward direction stays that of the unit
            // sphere, which is enough to pick the side.
            auto at = [&](Vec3 p) { return c + Scale(p, radii); };
            // Ring 0 is the +y pole, where p00 and p01 coincide, so one triangle fills the cell;
            // the last ring mirrors this at -y.
            if (r == 0) Triangle(at(p00), at(p10), at(p11), color, out, glow);
            else if (r == rings - 1) Triangle(at(p00), at(p01), at(p10), color, out, glow);
            else Quad(at(p00), at(p01), at(p11), at(p10), color, out, glow);
        }
}

void MeshBuilder::Wheel(Vec3 c, float radius, float width, Color tyre, Color hub) {
    Vec3 half{width * 0.5f, 0, 0};
    Cylinder(c - half, c + half, radius, 14, tyre);
    // The hub is slightly wider than the tyre (0.52 against 0.5 of the width each way), so its end
    // caps stand in front of the tyre's instead of sharing their plane.
    Vec3 rim{width * 0.52f, 0, 0};
    Cylinder(c - rim, c + rim, radius * 0.55f, 10, hub);
}

MeshData MeshBuilder::Finish() {
    constexpr float kBig = std::numeric_limits<float>::max();
    // The limits start inside out so that the first vertex replaces both.
    Vec3 lo{kBig, kBig, kBig}, hi{-kBig, -kBig, -kBig};
    for (const MeshVertex& v : mesh_.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    // Without vertices the inverted limits would remain, so an empty mesh gets zero bounds.
    if (mesh_.vertices.empty()) lo = hi = {};
    mesh_.boundsMin = lo;
    mesh_.boundsMax = hi;
    // The mesh, name included, is moved out, so the builder is spent after this call.
    return std::move(mesh_);
}

}  // namespace engine::content
