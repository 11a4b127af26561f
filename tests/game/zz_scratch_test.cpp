/*
 * Lets an autoplay bot ride levels 2, 3 and 4 in the "Game" scene and prints its progress for
 * reading by hand, with no expectations set. Each frame the bot updates first, the hit button is
 * tapped if an enemy is active, and then the world steps. A level ends when its controller or
 * scene is gone, or after 7200 frames.
 */
#include "scene_fixture.h"
#include <game/combat/bike_control.h>
#include <game/combat/bike_animation.h>
#include <game/combat/traffic_car.h>
#include <game/level/autoplay.h>
#include <game/level/game_manager.h>
#include <game/scenes/scenes.h>
#include <engine/physics.h>
#include <engine/log.h>
#include <engine/ui.h>
#include <gtest/gtest.h>
#include <cstdio>
namespace {
using game::GameManager;
class Scratch : public test::SceneFixture {};
TEST_F(Scratch, Bot) {
    game::RegisterGameTypes();
    auto data = game::LoadGameData(game::DefaultAssetDir());
    game::RegisterScenes(*world, data);
    for (int level : {2, 3, 4}) {
    store.SetInt("SelectedLevel", level);
    world->LoadScene("Game");
    // Applies the requested load now, so that the bot and the button lookup find the new scene.
    world->ApplyPendingSceneChange();
    game::Autoplay bot(*world);
    engine::Button* hit = world->Find("HitButton")->Get<engine::Button>();
    // Starting at -1 makes the first frame report even zero kills; `wasCrash` lets a crash lasting
    // many frames count as one fall.
    int lastKills = -1; int falls = 0; bool wasCrash = false;
    for (int i = 0; i < 60 * 120; ++i) {
        bot.Update();
        GameManager* gm = GameManager::instance;
        if (!gm) { std::printf("L%d gm gone at %d\n", level, i); break; }
        if (gm->Bike_Control->EnemyActive) { hit->PointerDown(); hit->PointerUp(); }
        Step();
        // Read again because the step may have left the level, making the earlier pointer stale.
        gm = GameManager::instance;
        if (!gm || world->ActiveScene()->name != "Game") { std::printf("L%d left at %d to %s completed=%d kills=%d\n", level, i, world->ActiveScene()->name.c_str(), game::GameManager::lastRun.LevelCompleted, lastKills); break; }
        auto& b = *gm->Bike_Control;
        if (b.crash && !wasCrash) { ++falls; std::printf("L%d fall at z=%.0f speed=%.0f hp=%d\n", level, b.GetObject().Position().z, b.speed, b.PlayerHealth); }
        wasCrash = b.crash;
        if (gm->KillsCount != lastKills) { lastKills = gm->KillsCount; std::printf("L%d kills=%d at z=%.0f t=%.1f hp=%d\n", level, lastKills, b.GetObject().Position().z, world->GetTime().timeSinceLevelLoad, b.PlayerHealth); }
        if (i % 600 == 0) std::printf("L%d t=%.0f z=%.0f x=%.1f speed=%.0f hp=%d ts=%.0f\n", level, world->GetTime().timeSinceLevelLoad, b.GetObject().Position().z, b.GetObject().Position().x, b.speed, b.PlayerHealth, world->GetTime().timeScale);
    }
    }
}
}
