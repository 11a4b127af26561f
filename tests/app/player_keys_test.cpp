// The player's keys on the game's level: held keys hold the heads-up
// display's buttons, steering keys tilt as a hand would, the pause and
// weapon keys act once per press, and the settings' bindings replace the
// defaults.

#include <game/combat/bike_control.h>
#include <game/core/settings.h>
#include <game/level/game_manager.h>
#include <game/level/player_keys.h>
#include <game/core/game_data.h>
#include <game/scenes/scenes.h>

#include <engine/input.h>
#include <engine/ui.h>

#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    /// Loads level `number` of the game and binds keys from `bindings`.
    void LoadLevel(const std::vector<game::KeyBinding>& bindings = game::Settings::DefaultKeys(), int number = 3,
                   float sensitivity = 1) {
        game::RegisterGameTypes();
        data = game::LoadGameData(game::DefaultAssetDir());
        game::RegisterScenes(*world, data);
        store.SetInt("SelectedLevel", number);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        keys = std::make_unique<game::PlayerKeys>(*world, bindings, sensitivity);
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
    const engine::Object& Bike() const { return level->Bike_Control->GetObject(); }
    float Heading() const { return Bike().Forward().x; }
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

TEST_F(PlayerKeysTest, SteeringKeysAskAsAHandWould) {
    LoadLevel();
    const float rise = game::PlayerKeys::kSteerRise * test::kFrame;
    const float fall = game::PlayerKeys::kSteerFall * test::kFrame;
    SetKey("a", true);
    Ride(1);
    EXPECT_FLOAT_EQ(keys->Steer(), -rise);
    EXPECT_LT(Tilt(), 0);
    EXPECT_FLOAT_EQ(Horizontal(), Tilt());  // the simple scheme steers with the axis
    Ride(11);  // a fifth of a second brings the full ask
    EXPECT_FLOAT_EQ(keys->Steer(), -1);

    // Turning the other way snaps through zero instead of easing back first.
    SetKey("a", false);
    SetKey("right", true);
    Ride(1);
    EXPECT_FLOAT_EQ(keys->Steer(), rise);

    // Let go, the ask falls back quicker than it rose.
    SetKey("right", false);
    Ride(1);
    EXPECT_FLOAT_EQ(keys->Steer(), std::max(0.0f, rise - fall));
    Ride(10);
    EXPECT_EQ(keys->Steer(), 0);

    // Another source that tilts has the tilt until the keys ask again.
    world->GetInput().acceleration.x = 0.3f;
    Ride(5);
    EXPECT_FLOAT_EQ(Tilt(), 0.3f);
}

/// Where the bike rides across the road, from where it started, and how straight.
struct Line {
    float x = 0, heading = 0;
};

class KeyRideTest : public PlayerKeysTest {
protected:
    /// Level 3 at `sensitivity`, ridden straight up to the speed readout `speed`.
    void RideUpTo(float speed, float sensitivity = 1) {
        LoadLevel(game::Settings::DefaultKeys(), 3, sensitivity);
        for (int i = 0; i < 600 && level->Bike_Control->speed < speed; ++i) Ride(1);
        ASSERT_GE(level->Bike_Control->speed, speed);
        startX = Bike().Position().x;
    }
    /// Holds `key` for `seconds`, lets go and rides on for `after` seconds.
    Line Hold(const char* key, float seconds, float after) {
        SetKey(key, true);
        Ride(static_cast<int>(std::lround(seconds * 60)));
        SetKey(key, false);
        Ride(static_cast<int>(std::lround(after * 60)));
        return {Bike().Position().x - startX, Heading()};
    }
    float startX = 0;
};

TEST_F(KeyRideTest, ATapAtFiftyFiveNudgesTheBikeAndItRidesStraightAgain) {
    RideUpTo(55);
    const Line line = Hold("d", 0.2f, 1.5f);
    // Such a tap used to turn the bike for good, into the barrier.
    EXPECT_GT(line.x, 0.5f);
    EXPECT_LT(line.x, 2.5f);
    EXPECT_NEAR(line.heading, 0, 0.02f);
    EXPECT_FALSE(level->Bike_Control->crash);
}

TEST_F(KeyRideTest, WithNoKeyHeldTheBikeHoldsItsLane) {
    RideUpTo(55);
    Hold("a", 0.15f, 1.0f);
    const float settled = Bike().Position().x;
    float most = 0;
    for (int i = 0; i < 120; ++i) {
        Ride(1);
        most = std::max(most, std::fabs(Bike().Position().x - settled));
    }
    EXPECT_LT(most, 0.3f);
}

TEST_F(KeyRideTest, HoldingAKeyForASecondChangesLane) {
    RideUpTo(55);
    const Line line = Hold("left", 1.0f, 1.0f);
    // Lanes are 4 units apart.
    EXPECT_LT(line.x, -3);
    EXPECT_GT(line.x, -6);
    EXPECT_NEAR(line.heading, 0, 0.03f);
}

TEST_F(KeyRideTest, SensitivityScalesHowFarATapGoes) {
    RideUpTo(55, 2);
    const Line twice = Hold("d", 0.2f, 1.5f);
    world = std::make_unique<engine::World>(store, platform);
    RideUpTo(55, 1);
    const Line once = Hold("d", 0.2f, 1.5f);
    EXPECT_GT(twice.x, 1.5f * once.x);
    EXPECT_LT(twice.x, 2.5f * once.x);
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
