#pragma once
// What the renderer observes in a scene: meshes with materials, the camera,
// the light and the environment. Game code only sets these fields; the window
// layer draws them. Meshes are found by name in the content the game builds.

#include <engine/object.h>

#include <string>

namespace engine {

/// Draws a named mesh at its object's world pose and scale.
class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    /// Name of the mesh in the content library ("box", "road_a", "bike_3" …).
    std::string mesh = "box";
    Color color = Color::White();
    /// Name of a texture in the content library, empty for none.
    std::string texture;
    /// Emitted light colour added to the lit colour (lamps), times emissiveIntensity.
    Color emissive{0, 0, 0, 1};
    float emissiveIntensity = 0;
    /// Light-map values set per renderer (brightness scale and tint offset).
    float lightmapScale = 1;
    int lightmapIndex = -1;
};

/// A particle effect as data: the renderer sprays small quads while it emits.
class ParticleEmitter : public ComponentOf<ParticleEmitter> {
public:
    static constexpr const char* kTypeName = "ParticleEmitter";
    /// Particles per second.
    float emissionRate = 0;
    Color startColor = Color::White();
    bool emitting = false;
};

/// The view the scene is drawn from (the first active one).
class Camera : public ComponentOf<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";
    /// Vertical field of view, degrees.
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    Color background{0.55f, 0.7f, 0.9f, 1};
};

/// A directional light shining along its object's forward axis.
class Light : public ComponentOf<Light> {
public:
    static constexpr const char* kTypeName = "Light";
    Color color = Color::White();
    float intensity = 1;
};

/// Ambient light and distance fog of a scene (the first active one counts).
class Environment : public ComponentOf<Environment> {
public:
    static constexpr const char* kTypeName = "Environment";
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    Color fogColor{0.6f, 0.7f, 0.85f, 1};
    /// Fog starts and is complete at these distances from the camera, world units.
    float fogStart = 60;
    float fogEnd = 400;
};

}  // namespace engine
