// The rider's weapon sets. Filled in with the weapon layer.

#include <game/level/game_manager.h>

namespace game {

void GameManager::SwitchWeapon() {}

}  // namespace game
