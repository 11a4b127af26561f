#pragma once
// Questions the shell asks of whatever level is being ridden: is one live,
// where is its bike, and pausing it when the window loses focus. One home
// for the rule of what counts as the live level.

#include <engine/world.h>

#include <optional>

namespace game {

class GameManager;

/// The level controller of the active scene once its bike is chosen, or null
/// (no level, a controller left over from an unloaded scene, or set-up not done).
GameManager* FindLiveLevel(const engine::World& world);

/// Whether a level is live in the active scene; see FindLiveLevel.
bool IsLevelRunning(const engine::World& world);

/// The ridden bike's place along the road and its speed, as the ride report prints them.
struct RideReport {
    float z = 0;
    float speed = 0;
};

/// The chosen bike's report while it is alive in the active scene, or nothing.
std::optional<RideReport> ReadRideReport(const engine::World& world);

/// Pauses the live level as its pause button does; false with no live level
/// or when its pause panel is already up.
bool PauseLevel(engine::World& world);

}  // namespace game
