#pragma once
// The real game scenes on a test world: the shipped scene data, every
// component type registered, and a level started as the level selection
// would start it; on request with the boot scene's kept-alive promotion
// shell over house advertisements, as a run of the game has it.

#include "scene_fixture.h"

#include <game/core/settings.h>
#include <game/level/game_manager.h>
#include <game/promo/house_ads.h>
#include <game/scenes/scenes.h>

#include <memory>

namespace test {

class GameFixture : public SceneFixture {
protected:
    GameFixture();
    /// The world goes before the networks its shell draws for.
    ~GameFixture() override;
    /// Stores "SelectedLevel" = `level`, opens "Game" and returns its level controller.
    game::GameManager& StartLevel(int level);
    /// A fresh world with the game's scenes (same store and platform).
    void ResetWorld();
    /// Builds the boot scene's kept-alive object (the promotion shell over
    /// house advertisements that answer as `ads` says) in a scene of its own,
    /// as the boot scene does; once a world.
    void BuildShell(game::AdSettings ads = {});

    game::GameData data;
    /// The house networks of BuildShell; they outlive the world.
    std::unique_ptr<game::promo::HouseAdNetworks> houseAds;
};

}  // namespace test
