#include "scene_fixture.h"
#include <game/combat/bike_control.h>
#include <game/combat/bike_animation.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>
#include <game/scenes/scenes.h>
#include <engine/physics.h>
#include <gtest/gtest.h>
#include <cstdio>
namespace {
using game::GameManager;
class Scratch : public test::SceneFixture {};
TEST_F(Scratch, Ride) {
    game::RegisterGameTypes();
    auto data = game::LoadGameData(game::DefaultAssetDir());
    game::RegisterScenes(*world, data);
    store.SetInt("SelectedLevel", 3);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    GameManager& gm = *GameManager::instance;
    for (int i = 0; i < 600; ++i) {
        Step();
        auto& b = *gm.Bike_Control;
        if (i % 30 == 0) {
            auto p = b.GetObject().Position();
            auto* a = gm.Bike_Animation;
            std::printf("f%d z=%.2f y=%.2f speed=%.1f crash=%d hp=%d ts=%.1f timer=%.2f attached=%d gear=%d\n", i, p.z, p.y, b.speed, b.crash, b.PlayerHealth,
                        world->GetTime().timeScale, a ? a->timer : -1, a ? a->IsAttached() : -1, b.currentGear);
        }
    }
}
}
