// The player's keys on the game's level: held keys hold the heads-up
// display's buttons, steering keys tilt as a hand would, the pause and
// weapon keys act once per press, and the settings' bindings replace the
// defaults.

#include <game/combat/bike_control.h>
#include <game/core/settings.h>
#include <game/level/game_manager.h>
#include <game/level/player_keys.h>
#include <game/scenes/data.h>
#include <game/scenes/scenes.h>

#include <engine/input.h>
#include <engine/ui.h>

#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Reads the keys before each frame, where the runner's input step does.
class KeysStep : public engine::FrameIO {
public:
    explicit KeysStep(game::PlayerKeys& keys) : keys_(keys) {}
    void PollInput(engine::World&) override { keys_.Update(test::kFrame); }

private:
    game::PlayerKeys& keys_;
};

class PlayerKeysTest : public test::SceneFixture {
protected:
    /// Loads level 3 of the game and binds keys from `bindings`.
    void LoadLevel(const std::vector<game::KeyBinding>& bindings = game::Settings::DefaultKeys()) {
        game::RegisterGameTypes();
        data = game::LoadGameData(game::DefaultAssetDir());
        game::RegisterScenes(*world, data);
        store.SetInt("SelectedLevel", 3);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        keys = std::make_unique<game::PlayerKeys>(*world, bindings);
        keys->BindScene();
        io = std::make_unique<KeysStep>(*keys);
        Ride(1);
        level = game::GameManager::instance;
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->Bike_Control, nullptr);
    }

    void Ride(int frames) {
        for (int i = 0; i < frames; ++i) world->Frame(test::kFrame, io.get());
    }
    void SetKey(const char* name, bool down) { world->GetInput().SetKey(world->GetInput().KeyId(name), down); }
    /// Holds `name` for `frames` frames, then lets go of it for one.
    void Tap(const char* name, int frames = 3) {
        SetKey(name, true);
        Ride(frames);
        SetKey(name, false);
        Ride(1);
    }
    float Tilt() const { return world->GetInput().acceleration.x; }
    float Horizontal() { return world->GetInput().Axis(world->GetInput().AxisId("Horizontal")); }

    game::GameData data;
    std::unique_ptr<game::PlayerKeys> keys;
    std::unique_ptr<KeysStep> io;
    game::GameManager* level = nullptr;
};

// ---- buttons held with their keys ---------------------------------------------------

struct HoldCase {
    const char* key;
    const char* what;
    std::function<bool(const game::BikeControl&)> pressed;
};

TEST_F(PlayerKeysTest, HeldKeysHoldTheHudButtons) {
    LoadLevel();
    const HoldCase cases[] = {
        {"s", "brake", [](const game::BikeControl& b) { return b.reverse; }},
        {"down", "brake", [](const game::BikeControl& b) { return b.reverse; }},
        {"w", "boost", [](const game::BikeControl& b) { return b.shift; }},
        {"left shift", "boost", [](const game::BikeControl& b) { return b.shift; }},
    };
    const game::BikeControl& bike = *level->Bike_Control;
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.what);
        ASSERT_FALSE(c.pressed(bike));
        SetKey(c.key, true);
        Ride(1);
        EXPECT_TRUE(c.pressed(bike));
        Ride(5);  // held, not pressed again and again
        EXPECT_TRUE(c.pressed(bike));
        SetKey(c.key, false);
        Ride(1);
        EXPECT_FALSE(c.pressed(bike));
    }
}

TEST_F(PlayerKeysTest, StrikeKeyPressesTheStrikeButton) {
    LoadLevel();
    EXPECT_FALSE(level->Bike_Control->CanHit);
    SetKey("space", true);
    Ride(1);
    EXPECT_TRUE(level->Bike_Control->CanHit);
}

// ---- steering --------------------------------------------------------------------

TEST_F(PlayerKeysTest, SteeringKeysTiltAsAHandWould) {
    LoadLevel();
    const float step = game::PlayerKeys::kSteerRate * test::kFrame;
    SetKey("a", true);
    Ride(1);
    EXPECT_FLOAT_EQ(Tilt(), -step);
    EXPECT_FLOAT_EQ(Horizontal(), -step);  // the simple scheme steers with the axis
    Ride(30);  // a quarter second brings the full tilt
    EXPECT_FLOAT_EQ(Tilt(), -1);

    // Turning the other way snaps through zero instead of easing back first.
    SetKey("a", false);
    SetKey("right", true);
    Ride(1);
    EXPECT_FLOAT_EQ(Tilt(), step);

    // Let go, the tilt eases back to zero and is then left to other sources.
    SetKey("right", false);
    Ride(30);
    EXPECT_EQ(Tilt(), 0);
    world->GetInput().acceleration.x = 0.3f;
    Ride(5);
    EXPECT_FLOAT_EQ(Tilt(), 0.3f);
}

// ---- keys that act once per press ---------------------------------------------------------

TEST_F(PlayerKeysTest, PauseKeyOpensAndClosesThePausePanel) {
    LoadLevel();
    ASSERT_NE(level->PausePanel, nullptr);
    Tap("escape", 10);
    EXPECT_TRUE(level->PausePanel->ActiveSelf());
    EXPECT_EQ(world->GetTime().timeScale, 0);
    Tap("escape");
    EXPECT_FALSE(level->PausePanel->ActiveSelf());
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

TEST_F(PlayerKeysTest, WeaponKeyClicksTheSwitchOncePerPress) {
    LoadLevel();
    const bool before = level->isDefWeapon;
    Tap("q", 10);
    EXPECT_NE(level->isDefWeapon, before);
    Tap("q", 10);
    EXPECT_EQ(level->isDefWeapon, before);
}

// ---- bindings ----------------------------------------------------------------------

TEST_F(PlayerKeysTest, BindingsFromTheSettingsReplaceTheDefaults) {
    LoadLevel({{"brake", "j"}, {"steer_right", "l"}});
    const game::BikeControl& bike = *level->Bike_Control;
    SetKey("s", true);
    SetKey("a", true);
    Ride(3);
    EXPECT_FALSE(bike.reverse);
    EXPECT_EQ(Tilt(), 0);
    SetKey("j", true);
    SetKey("l", true);
    Ride(1);
    EXPECT_TRUE(bike.reverse);
    EXPECT_GT(Tilt(), 0);
}

TEST_F(PlayerKeysTest, OutsideALevelOnlySteeringActs) {
    LoadTestScene([](engine::World& w, engine::Scene&) { w.CreateObject("menu"); }, "Menu");
    game::PlayerKeys menuKeys(*world, game::Settings::DefaultKeys());
    menuKeys.BindScene();
    KeysStep step(menuKeys);
    world->GetInput().SetKey(world->GetInput().KeyId("escape"), true);
    world->GetInput().SetKey(world->GetInput().KeyId("s"), true);
    world->GetInput().SetKey(world->GetInput().KeyId("d"), true);
    world->Frame(test::kFrame, &step);
    EXPECT_GT(world->GetInput().acceleration.x, 0);
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

}  // namespace
