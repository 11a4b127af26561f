#pragma once
// What the window reads from the world each frame, gathered in one pass over
// the live components. The lists are kept between frames so gathering them
// allocates nothing once they have grown to the scene's size.

#include <engine/audio.h>
#include <engine/render.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <vector>

namespace engine::gfx {

struct SceneView {
    /// The first active camera, light and environment, or null.
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    const Environment* environment = nullptr;
    std::vector<const MeshRenderer*> meshes;
    std::vector<const ParticleEmitter*> emitters;
    std::vector<AudioSource*> sources;
    /// Objects whose RectTransform has no RectTransform above it: the canvases, in creation order.
    std::vector<Object*> canvases;
};

/// Component types compared by address, so sorting components costs no cast.
struct ViewTypes {
    const ComponentType* meshRenderer = &MeshRenderer::StaticType();
    const ComponentType* particleEmitter = &ParticleEmitter::StaticType();
    const ComponentType* camera = &Camera::StaticType();
    const ComponentType* light = &Light::StaticType();
    const ComponentType* environment = &Environment::StaticType();
    const ComponentType* audioSource = &AudioSource::StaticType();
    const ComponentType* rectTransform = &RectTransform::StaticType();
    const ComponentType* image = &Image::StaticType();
    const ComponentType* text = &Text::StaticType();
    const ComponentType* button = &Button::StaticType();
};

/// Refills `view` from the components that are active and enabled now.
void CollectScene(const World& world, const ViewTypes& types, SceneView& view);

}  // namespace engine::gfx
