/*
 * Sorts the world's live components into the lists of a SceneView by comparing type addresses.
 * Each call empties the view first, so nothing from the last frame stays, while the vectors keep
 * their capacity. Canvases alone get a second step, a stable sort by draw order.
 */
#include "scene_view.h"

#include <utility>

namespace engine::gfx {

void CollectScene(const World& world, const ViewTypes& types, SceneView& view) {
    view.camera = nullptr;
    view.light = nullptr;
    view.environment = nullptr;
    view.meshes.clear();
    view.emitters.clear();
    view.sources.clear();
    view.canvases.clear();
    for (Component* c : world.LiveComponents()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        const ComponentType* type = &c->Type();
        if (type == types.meshRenderer) {
            view.meshes.push_back(static_cast<const MeshRenderer*>(c));
        } else if (type == types.particleEmitter) {
            view.emitters.push_back(static_cast<const ParticleEmitter*>(c));
        } else if (type == types.audioSource) {
            view.sources.push_back(static_cast<AudioSource*>(c));
        } else if (type == types.camera) {
            // The first one met wins; later active cameras are ignored, as are later lights and
            // environments below.
            if (!view.camera) view.camera = static_cast<const Camera*>(c);
        } else if (type == types.light) {
            if (!view.light) view.light = static_cast<const Light*>(c);
        } else if (type == types.environment) {
            if (!view.environment) view.environment = static_cast<const Environment*>(c);
        } else if (type == types.rectTransform) {
            Object* parent = c->GetObject().Parent();
            // The search begins at the parent, since the object's own RectTransform would always
            // be found.
            if (!parent || !parent->GetInParent<RectTransform>()) view.canvases.push_back(&c->GetObject());
        }
    }
    // Canvases draw by their draw order, then in creation order. Insertion
    // sort: the list is short, nearly always in order, and must not allocate.
    auto order = [](const Object* o) { return o->Get<RectTransform>()->drawOrder; };
    // The strict comparison keeps equal canvases in order: 2, 0, 0 becomes 0, 0, 2 with the zeros
    // unswapped.
    for (size_t i = 1; i < view.canvases.size(); ++i)
        for (size_t j = i; j > 0 && order(view.canvases[j - 1]) > order(view.canvases[j]); --j)
            std::swap(view.canvases[j - 1], view.canvases[j]);
}

}  // namespace engine::gfx
