#pragma once
// The endless road: a fixed number of copies of one road piece laid end to
// end along z; every frame, each copy the camera has left far enough behind
// jumps to the front of the chain (and back behind it when the camera goes
// back along the road). Three road sets take turns by level.

#include <engine/object.h>
#include <engine/render.h>

#include <vector>

namespace game {

/// One road type of the pool.
struct RoadObjects {
    /// Template of the road type; the first type's is replaced by the level's road set.
    engine::Object* roadObject = nullptr;
};

class VX_RoadPooling : public engine::ComponentOf<VX_RoadPooling> {
public:
    static constexpr const char* kTypeName = "VX_RoadPooling";
    static void RegisterOperations(engine::ComponentType& type);

    /// The main camera's object, found at creation; its z decides when a piece moves.
    engine::Object* reference = nullptr;
    /// While true, the frame step moves pieces forward.
    bool animateNow = true;
    /// Length along z of each road set, world units; entries 0 … 2 are used.
    std::vector<float> RoadLengths;
    /// Copies made of each road type.
    int roadAmountInPool = 10;
    /// Length of each road type, one per roadObjects entry, set at creation.
    std::vector<float> roadLength;
    /// Road types; at least one.
    std::vector<RoadObjects> roadObjects;
    /// Every copy, in creation order; they live as long as the scene.
    std::vector<engine::Object*> roads;
    /// Cursor over the road types, 0 … roadObjects.size() − 1, wrapping.
    int index = 0;
    /// Level number read from "SelectedLevel" at creation.
    int SelLevel = 0;
    /// The road sets; entries 0 … 2 are used, the one for the level is kept.
    std::vector<engine::Object*> AllRoads;

    /// Length of road type `roadIndex`: the level's road set length, the same for every type.
    float GetRoadLength(int roadIndex) const;
    /// Builds the pool under a new object "All Roads".
    void CreateRoads();
    /// Moves each copy left 2 lengths behind the camera to the front of the
    /// chain, and each copy more than (copies − ½) lengths ahead of it back
    /// behind the chain (after the camera went back to a checkpoint).
    void AnimateRoads();

    /// Road set used by level `level` (1-based): 0, 1, 2, 0, 1, 2, …
    static int RoadSetOfLevel(int level);

    void OnCreate() override;
    void OnFrameStep(float dt) override;
};

/// Gives copies of an object the baked lighting of the object they were copied from.
class VX_SetLightmapsManually : public engine::ComponentOf<VX_SetLightmapsManually> {
public:
    static constexpr const char* kTypeName = "VX_SetLightmapsManually";

    /// The one Instance() found or made last; cleared when it is destroyed.
    static inline VX_SetLightmapsManually* _instance = nullptr;
    /// The existing component in the world, or a new object "SetLightmaps" carrying one.
    static VX_SetLightmapsManually& Instance(engine::World& world);

    /// For each renderer i under `targetObject` (hierarchy order), takes the light-map
    /// index and scale of renderer i under `referenceObject`; extra target renderers keep theirs.
    void AlignLightmaps(const engine::Object& referenceObject, const engine::Object& targetObject);

    void OnCreate() override;
    void OnDestroy() override;

private:
    // Kept between calls so aligning a pool of copies allocates once.
    std::vector<engine::MeshRenderer*> referenceRenderers_, targetRenderers_;
};

}  // namespace game
