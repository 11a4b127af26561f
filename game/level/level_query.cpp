/*
 * Answers questions about the ride in progress from two shared instances, each checked against the
 * active scene before its data is used. IsLevelRunning and PauseLevel both rest on FindLiveLevel.
 * ReadRideReport checks the bike by itself, so it can report even when FindLiveLevel returns null.
 */
#include <game/level/level_query.h>

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>

namespace game {

GameManager* FindLiveLevel(const engine::World& world) {
    GameManager* level = GameManager::instance;
    const engine::Scene* scene = world.ActiveScene();
    if (!level || !scene || level->IsDestroyed() || level->GetObject().GetScene() != scene || !level->Bike_Control)
        return nullptr;
    return level;
}

bool IsLevelRunning(const engine::World& world) { return FindLiveLevel(world) != nullptr; }

std::optional<RideReport> ReadRideReport(const engine::World& world) {
    // The shared instance may outlive its scene; it is used only once it is
    // found among the live components, in the active scene.
    const BikeControl* wanted = BikeControl::instance;
    if (!wanted) return std::nullopt;
    const engine::ComponentType* bikeType = &BikeControl::StaticType();
    for (engine::Component* c : world.LiveComponents()) {
        // Only addresses are compared here, so a stale wanted matches nothing and is never
        // dereferenced.
        if (&c->Type() != bikeType || c != wanted) continue;
        if (c->IsDestroyed() || c->GetObject().GetScene() != world.ActiveScene()) return std::nullopt;
        return RideReport{wanted->GetObject().Position().z, wanted->speed};
    }
    return std::nullopt;
}

bool PauseLevel(engine::World& world) {
    GameManager* level = FindLiveLevel(world);
    // A level without a PausePanel is still paused; an open panel makes a repeated call return
    // false.
    if (!level || (level->PausePanel && level->PausePanel->ActiveInHierarchy())) return false;
    level->Pause(true);
    return true;
}

}  // namespace game
