/*
 * Reads one level's best and latest kill counts from the store and writes them to the debug log.
 */
#include <game/core/store_values.h>
#include <game/level/kill_stats.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <string>

namespace game {

void CurrentLevelKillStats::OnStart() {
    engine::Store& store = GetWorld().GetStore();
    const std::string level = std::to_string(currentLevel);
    engine::LogDebug("{}", currentLevel);
    // Keys must match those GameManager::Handle writes at a won finish: level 3 reads
    // "maxLevelCount3".
    engine::LogDebug("{}", store.ReadInt("maxLevelCount" + level, 0, kCountRange));
    engine::LogDebug("{}", store.ReadInt("currentLevelCount" + level, 0, kCountRange));
}

}  // namespace game
