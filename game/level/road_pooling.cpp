#include <game/core/store_values.h>
#include <game/level/road_pooling.h>

#include <game/core/data_error.h>

#include <engine/store.h>
#include <engine/world.h>

#include <string>

namespace game {

namespace {

// The camera tagged "MainCamera", else the first camera of `scene`, else any camera.
engine::Object* FindMainCamera(const engine::World& world, const engine::Scene* scene) {
    engine::Object* inScene = nullptr;
    engine::Object* any = nullptr;
    for (engine::Component* c : world.LiveComponents()) {
        if (c->IsDestroyed() || !dynamic_cast<engine::Camera*>(c)) continue;
        engine::Object& o = c->GetObject();
        if (o.Tag() == "MainCamera") return &o;
        if (!inScene && o.GetScene() == scene) inScene = &o;
        if (!any) any = &o;
    }
    return inScene ? inScene : any;
}

}  // namespace

void VX_RoadPooling::RegisterOperations(engine::ComponentType& type) {
    type.Add("CreateRoads", &VX_RoadPooling::CreateRoads);
    type.Add("AnimateRoads", &VX_RoadPooling::AnimateRoads);
}

int VX_RoadPooling::RoadSetOfLevel(int level) {
    // A level number below 1 never reaches a level (the level controller
    // refuses it); wrap it the same way rather than index out of the sets.
    const int s = (level - 1) % 3;
    return s < 0 ? s + 3 : s;
}

float VX_RoadPooling::GetRoadLength(int) const { return RoadLengths[RoadSetOfLevel(SelLevel)]; }

void VX_RoadPooling::OnCreate() {
    const std::string where = "scene " + GetObject().Name() + ": VX_RoadPooling";
    if (AllRoads.size() < 3 || RoadLengths.size() < 3)
        throw DataError(where + ": AllRoads and RoadLengths need 3 road sets, found " + std::to_string(AllRoads.size()) +
                        " and " + std::to_string(RoadLengths.size()));
    if (roadObjects.empty()) throw DataError(where + ": roadObjects: needs at least one road type");

    SelLevel = GetWorld().GetStore().ReadInt("SelectedLevel", 0, kLevelNumberRange);
    const int s = RoadSetOfLevel(SelLevel);
    for (engine::Object* set : AllRoads) set->SetActive(false);
    AllRoads[s]->SetActive(true);
    roadObjects[0].roadObject = AllRoads[s];

    reference = FindMainCamera(GetWorld(), GetObject().GetScene());
    if (!reference) throw DataError(where + ": reference: the scene has no camera");

    roadLength.clear();
    for (size_t i = 0; i < roadObjects.size(); ++i) roadLength.push_back(GetRoadLength(static_cast<int>(i)));
    CreateRoads();
}

void VX_RoadPooling::CreateRoads() {
    engine::World& world = GetWorld();
    engine::Object& allRoads = world.CreateObject("All Roads");
    allRoads.SetPosition({});
    allRoads.SetRotation({});

    VX_SetLightmapsManually& lightmaps = VX_SetLightmapsManually::Instance(world);
    const int types = static_cast<int>(roadObjects.size());
    roads.reserve(roads.size() + static_cast<size_t>(roadAmountInPool) * types);
    for (int n = 0; n < roadAmountInPool; ++n)
        for (const RoadObjects& type : roadObjects) {
            const engine::Object& road = *type.roadObject;
            // Copies are moved for the whole level; nothing in this engine
            // batches objects as static, so there is no flag to clear.
            engine::Object& copy = world.Instantiate(road, road.Position(), road.Rotation());
            roads.push_back(&copy);
            lightmaps.AlignLightmaps(road, copy);
            copy.SetParent(&allRoads);
        }

    for (size_t j = 0; j < roads.size(); ++j) {
        if (j > 0) {
            const float previousLength = roadLength[index == 0 ? types - 1 : index - 1];
            const engine::Vec3 p = roads[j]->Position();
            roads[j]->SetPosition({0, p.y, roads[j - 1]->Position().z + previousLength});
        }
        index = (index + 1) % types;
    }

    for (const RoadObjects& type : roadObjects)
        if (type.roadObject->ActiveSelf()) type.roadObject->SetActive(false);
    index = 0;
}

void VX_RoadPooling::OnFrameStep(float) {
    if (animateNow) AnimateRoads();
}

void VX_RoadPooling::AnimateRoads() {
    const float cameraZ = reference->Position().z;
    const float count = static_cast<float>(roads.size());
    const int types = static_cast<int>(roadLength.size());
    for (engine::Object* road : roads) {
        const float length = roadLength[index];
        const engine::Vec3 p = road->Position();
        if (cameraZ > p.z + 2 * length) {
            road->SetPosition({0, p.y, p.z + length * count});
        } else if (cameraZ < p.z - length * (count - 0.5f)) {
            // The camera went back along the road: a rider put back on the
            // bike at a checkpoint long passed. The road follows it there, all
            // the way in one frame, or the bike would be set down where no
            // road is left and fall through. Only a copy further ahead than
            // the pool ever lays one moves back, so the chain as laid and the
            // moves forward never set it off, and a copy moved back is never
            // far enough behind to move forward again.
            float z = p.z;
            while (cameraZ < z - length * (count - 0.5f)) z -= length * count;
            road->SetPosition({0, p.y, z});
        }
        index = (index + 1) % types;
    }
}

// ---- light maps ---------------------------------------------------------------------------

VX_SetLightmapsManually& VX_SetLightmapsManually::Instance(engine::World& world) {
    // Looked up in `world` each time rather than trusted from the shared
    // field, which may name a component of a world that is gone.
    if (auto* existing = world.FindComponent<VX_SetLightmapsManually>()) {
        _instance = existing;
        return *existing;
    }
    engine::Object& holder = world.CreateObject("SetLightmaps");
    auto& made = holder.Add<VX_SetLightmapsManually>();
    _instance = &made;
    return made;
}

void VX_SetLightmapsManually::OnCreate() {
    if (!_instance) _instance = this;
}

void VX_SetLightmapsManually::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void VX_SetLightmapsManually::AlignLightmaps(const engine::Object& referenceObject,
                                             const engine::Object& targetObject) {
    referenceRenderers_.clear();
    targetRenderers_.clear();
    referenceObject.GetAllInChildren(referenceRenderers_);
    targetObject.GetAllInChildren(targetRenderers_);
    for (size_t i = 0; i < targetRenderers_.size() && i < referenceRenderers_.size(); ++i) {
        targetRenderers_[i]->lightmapIndex = referenceRenderers_[i]->lightmapIndex;
        targetRenderers_[i]->lightmapScale = referenceRenderers_[i]->lightmapScale;
    }
}

}  // namespace game
