// Quaternion and damping helpers. The conversion to Euler angles works in
// double: near the poles its angles come from matrix entries close to zero,
// and float rounding would be a large part of them.

#include <engine/math.h>

namespace engine {
namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;

float WrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    float f = static_cast<float>(d);
    // A tiny negative angle wraps to just under 360, which rounds to 360 in float.
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = Normalize(axis);
    if (n == Vec3{}) return Identity();
    double half = degrees * kDegToRadD * 0.5;
    float s = static_cast<float>(std::sin(half));
    return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

Quat Quat::Euler(Vec3 degrees) {
    // z is applied first, so it stands rightmost in the product.
    return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
           AngleAxis(degrees.z, Vec3::Forward());
}

Vec3 Quat::EulerAngles() const {
    // Normalised in double so the matrix below is a rotation to double
    // precision: near the poles the angles come from entries close to zero,
    // where float rounding would be most of their value.
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n < 1e-12) return {};
    double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    // Entries of the rotation matrix R = Ry * Rx * Rz that the angles are read from.
    double r00 = 1 - 2 * (qy * qy + qz * qz);
    double r02 = 2 * (qx * qz + qw * qy);
    double r10 = 2 * (qx * qy + qw * qz);
    double r11 = 1 - 2 * (qx * qx + qz * qz);
    double r12 = 2 * (qy * qz - qw * qx);
    double r20 = 2 * (qx * qz - qw * qy);
    double r22 = 1 - 2 * (qx * qx + qy * qy);

    // atan2 rather than asin(-r12): asin is flat near the poles.
    double cosX = std::hypot(r10, r11);
    double ax = std::atan2(-r12, cosX), ay, az;
    if (cosX > 1e-5) {
        ay = std::atan2(r02, r22);
        az = std::atan2(r10, r11);
    } else {
        // Looking straight up or down, y and z turn about the same axis; all of
        // the turn is given to y.
        ay = std::atan2(-r20, r00);
        az = 0;
    }
    return {WrapDegrees(ax / kDegToRadD), WrapDegrees(ay / kDegToRadD), WrapDegrees(az / kDegToRadD)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalize(forward);
    if (f == Vec3{}) return Identity();
    Vec3 r = Normalize(Cross(up, f));
    if (r == Vec3{}) {
        // `up` is parallel to `forward` (or zero): any perpendicular will do,
        // picked from the axis least aligned with forward so it is stable.
        Vec3 other = std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Up();
        r = Normalize(Cross(Cross(f, other), f));
    }
    Vec3 u = Cross(f, r);

    // The rotation matrix has columns right, up, forward.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalize(q);
}

Quat Normalize(Quat q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < 1e-6f) return Quat::Identity();
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; go the short way round.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa, wb;
    if (cosTheta > 0.9995f) {
        // Nearly equal: sin(theta) is too small to divide by, and a straight
        // blend is as good.
        wa = 1 - t;
        wb = t;
    } else {
        float theta = std::acos(cosTheta);
        float sinTheta = std::sin(theta);
        wa = std::sin((1 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

float Angle(Quat a, Quat b) {
    // From the relative rotation rather than acos(dot): acos is flat near 1,
    // so small angles would come out as noise.
    Quat r = a.Inverse() * b;
    double v = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return static_cast<float>(2.0 * std::atan2(v, std::fabs(double(r.w))) / kDegToRadD);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // A Taylor approximation of exp(-x), good for the frame times games use.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // The approximation can step past the target; stop there instead.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, dt);
}

}  // namespace engine
