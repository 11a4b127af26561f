// The life pop-up. Filled in with the level clock.

#include <game/level/game_manager.h>

namespace game {

void GameManager::ShowLifePopup() {}

}  // namespace game
