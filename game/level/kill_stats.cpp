#include <game/level/kill_stats.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <string>

namespace game {

void CurrentLevelKillStats::OnStart() {
    const engine::Store& store = GetWorld().GetStore();
    const std::string level = std::to_string(currentLevel);
    engine::LogDebug("{}", currentLevel);
    engine::LogDebug("{}", store.GetInt("maxLevelCount" + level));
    engine::LogDebug("{}", store.GetInt("currentLevelCount" + level));
}

}  // namespace game
