#pragma once
// The real game scenes on a test world: the shipped scene data, every
// component type registered, and a level started as the level selection
// would start it.

#include "scene_fixture.h"

#include <game/level/game_manager.h>
#include <game/scenes/scenes.h>

namespace test {

class GameFixture : public SceneFixture {
protected:
    GameFixture();
    /// Stores "SelectedLevel" = `level`, opens "Game" and returns its level controller.
    game::GameManager& StartLevel(int level);
    /// A fresh world with the game's scenes (same store and platform).
    void ResetWorld();

    game::GameData data;
};

}  // namespace test
