/*
 * Puts the game's real scenes on the fixture's world, with levels and the promotion shell started
 * on request.
 */
#include "game_fixture.h"

#include <game/scenes/scene_builders.h>

namespace test {

GameFixture::GameFixture() : data(game::LoadGameData(game::DefaultAssetDir())) {
    game::RegisterGameTypes();
    game::RegisterScenes(*world, data);
}

// Members here are destroyed before the base's `world`, so without this reset the world would
// outlive `houseAds` and `data`.
GameFixture::~GameFixture() { world.reset(); }

game::GameManager& GameFixture::StartLevel(int level) {
    store.SetInt("SelectedLevel", level);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    return *game::GameManager::instance;
}

void GameFixture::ResetWorld() {
    world = std::make_unique<engine::World>(store, platform);
    game::RegisterScenes(*world, data);
}

void GameFixture::BuildShell(game::AdSettings ads) {
    // The clock looks up `world` at each call, so it follows the pointer when ResetWorld replaces
    // the world.
    houseAds = std::make_unique<game::promo::HouseAdNetworks>(ads, data, [this] { return world->GetTime().unscaledTime; });
    world->RegisterScene("ShellBoot", [this](engine::World& w, engine::Scene&) {
        game::BuildShellObject(w, data, {}, houseAds.get(), false);
    });
    world->LoadScene("ShellBoot");
    world->ApplyPendingSceneChange();
    Step();
}

}  // namespace test
