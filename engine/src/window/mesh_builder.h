#pragma once
// Builds library meshes out of simple solids: boxes, free hexahedra, limbs,
// cylinders, spheres and flat quads, flat-shaded with per-face colours.

#include <engine/content.h>

#include <algorithm>
#include <string>

namespace engine::content {

/// Faces of a box in its own frame (a limb's z runs along it), for leaving
/// out those that are never seen: inside another part or against the ground.
enum BoxFace : unsigned {
    kFaceMinusX = 1u << 0,
    kFacePlusX = 1u << 1,
    kFaceMinusY = 1u << 2,
    kFacePlusY = 1u << 3,
    kFaceMinusZ = 1u << 4,
    kFacePlusZ = 1u << 5,
};

/// How finely round parts are cut: a stand-in seen from afar has about half the sides.
enum class Detail { Full, Far };

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name, Detail detail = Detail::Full) : detail_(detail) {
        mesh_.name = std::move(name);
    }

    /// Places the following parts: rotated by `rotation`, then moved by `offset`.
    void SetPlacement(Vec3 offset, Quat rotation = {}) { offset_ = offset, rotation_ = rotation; }
    void ResetPlacement() { SetPlacement({}, {}); }

    /// A quad a-b-c-d (in order around its edge); faces the side `outward` points to.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 outward, float glow = 0);
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 outward, float glow = 0);
    /// Eight corners indexed x | y << 1 | z << 2 (bit clear: the −x/−y/−z side);
    /// `leaveOut` names BoxFace faces not to build.
    void Hexahedron(const Vec3 (&corners)[8], Color color, float glow = 0, unsigned leaveOut = 0);
    /// An axis-aligned box around `centre` (before placement).
    void Box(Vec3 centre, Vec3 size, Color color, float glow = 0, unsigned leaveOut = 0);
    /// A box turned by `rotation` about its centre.
    void Box(Vec3 centre, Vec3 size, Quat rotation, Color color, float glow = 0, unsigned leaveOut = 0);
    /// A box whose top face is `topScale` times the bottom one (x and z), for roofs and tapers.
    void TaperedBox(Vec3 centre, Vec3 size, float topScaleX, float topScaleZ, Color color, float glow = 0);
    /// A square-section bar from `a` to `b`; `leaveOut` as for Box, kFaceMinusZ being the end at `a`.
    void Limb(Vec3 a, Vec3 b, float thickness, Color color, float glow = 0, unsigned leaveOut = 0);
    /// A capped cylinder from `a` to `b`.
    void Cylinder(Vec3 a, Vec3 b, float radius, int segments, Color color, float glow = 0);
    /// A flat regular polygon around `centre` facing along `normal`.
    void Disc(Vec3 centre, Vec3 normal, float radius, int segments, Color color, float glow = 0);
    /// A cone (or truncated cone, `topRadius` > 0) from base `a` to tip `b`.
    void Cone(Vec3 a, Vec3 b, float baseRadius, float topRadius, int segments, Color color, float glow = 0);
    void Sphere(Vec3 centre, Vec3 radii, int rings, int segments, Color color, float glow = 0);
    /// A tyre with a lighter hub, turning about x, centred on `centre`.
    void Wheel(Vec3 centre, float radius, float width, Color tyre, Color hub);

    /// The finished mesh with its bounds.
    MeshData Finish();

private:
    Vec3 Place(Vec3 p) const { return offset_ + rotation_ * p; }
    void Emit(Vec3 p, Vec3 n, Color color, Vec2 uv, float glow);
    int Sides(int segments) const { return detail_ == Detail::Far ? std::max(6, (segments + 1) / 2) : segments; }
    void Fan(Vec3 centre, Vec3 u, Vec3 v, float radius, int segments, Vec3 outward, Color color, float glow);

    MeshData mesh_;
    Detail detail_;
    Vec3 offset_{};
    Quat rotation_{};
};

/// Multiplies the colour's red, green and blue by `k`.
inline Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

/// A small deterministic random sequence for scenery placement.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) {
        state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
        return lo + (hi - lo) * static_cast<float>(state_ & 0xFFFFFF) / 16777216.0f;
    }

private:
    uint32_t state_;
};

}  // namespace engine::content
