#include "game_fixture.h"

namespace test {

GameFixture::GameFixture() : data(game::LoadGameData(game::DefaultAssetDir())) {
    game::RegisterGameTypes();
    game::RegisterScenes(*world, data);
}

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

}  // namespace test
