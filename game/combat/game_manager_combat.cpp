// The level controller's strike button. Filled in with the combat layer.

#include <game/level/game_manager.h>

namespace game {

void GameManager::HitAction(bool) {}
void GameManager::enableIK() {}

}  // namespace game
