// The player's keys on the game's level: held keys hold the heads-up
// display's buttons, steering keys tilt as a hand would, the pause and
// weapon keys act once per press, and the settings' bindings replace the
// defaults; and a player's run of the first two levels on the keys alone.

#include <game/combat/bike_control.h>
#include <game/core/seams/full_screen_ad.h>
#include <game/core/settings.h>
#include <game/level/game_manager.h>
#include <game/level/player_keys.h>
#include <game/core/game_data.h>
#include <game/scenes/scenes.h>

#include <engine/input.h>
#include <engine/physics.h>
#include <engine/ui.h>

#include "binary_run.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Reads `keys` at the start of each frame, in the stage where the runner reads them.
void UseKeysStage(engine::World& world, game::PlayerKeys& keys) {
    world.SetInputStage(engine::InputStage::PlayerKeys, [&keys](engine::World&) {
        keys.Update(test::kFrame);
        return true;
    });
}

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
        UseKeysStage(*world, *keys);
        Ride(1);
        level = game::GameManager::instance;
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->Bike_Control, nullptr);
    }

    void Ride(int frames) {
        for (int i = 0; i < frames; ++i) world->Frame(test::kFrame);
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

/// Level 1 has an empty road: the keys are ridden there at any speed, with
/// the help panel and the story boards answered as a player would.
class OpenRoadTest : public KeyRideTest {
protected:
    /// Level 1 at `sensitivity`, ridden straight until the speed readout is `speed`.
    void RideUpTo(float speed, float sensitivity = 1) {
        LoadLevel(game::Settings::DefaultKeys(), 1, sensitivity);
        const char* answers[] = {"CloseHelpButton", "okBtn1", "continue1"};
        for (int i = 0; i < 60 * 60 && level->Bike_Control->speed < speed; ++i) {
            for (const char* name : answers)
                if (engine::Object* o = world->Find(name))
                    if (auto* button = o->Get<engine::Button>(); button && button->IsPressable()) button->Click();
            Ride(1);
        }
        ASSERT_GE(level->Bike_Control->speed, speed);
        ASSERT_NEAR(Bike().Position().x, 0, 0.05f);
        startX = Bike().Position().x;
    }
    float Across() const { return level->Bike_Control->Body()->Velocity().x; }
};

struct SteerCase {
    float speed;    ///< speed readout when the key goes down
    float seconds;  ///< how long it is held
    float least, most;  ///< how far across the bike ends up
};

TEST_F(OpenRoadTest, ATapNudgesAndASecondChangesLaneThenTheBikeRidesStraightAtAnySpeed) {
    const SteerCase cases[] = {
        // Slow, a tap used to slide the bike most of a lane across.
        {35, 0.25f, 0.3f, 1.5f},
        {35, 1.0f, 3, 6},
        {100, 0.25f, 0.2f, 1.5f},
        {100, 1.0f, 3, 6},
        {150, 0.25f, 0.2f, 1.5f},
        {150, 1.0f, 3, 6},
    };
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at speed " << c.speed);
        world = std::make_unique<engine::World>(store, platform);
        RideUpTo(c.speed);
        const Line line = Hold("d", c.seconds, 1.5f);
        EXPECT_GT(line.x, c.least);
        EXPECT_LT(line.x, c.most);
        // A second and a half after letting go the bike rides straight and no longer slides.
        EXPECT_NEAR(line.heading, 0, 0.03f);
        EXPECT_NEAR(Across(), 0, 0.3f);
        EXPECT_FALSE(level->Bike_Control->crash);
    }
}

TEST_F(OpenRoadTest, ABumpBeforeAnySteeringKeyIsCaughtByTheHand) {
    RideUpTo(100);
    // A car's bump: the bike slides off sideways, turned a little, and no key was ever pressed.
    engine::RigidBody& body = *level->Bike_Control->Body();
    body.SetVelocity(body.Velocity() + engine::Vec3{3, 0, 0});
    body.SetAngularVelocity({0, 0.4f, 0});
    Ride(120);
    // Left alone, it used to ride on across the road at the bump's speed.
    EXPECT_LT(Bike().Position().x - startX, 2.5f);
    EXPECT_NEAR(Across(), 0, 0.3f);
    EXPECT_NEAR(Heading(), 0, 0.03f);
}

TEST_F(OpenRoadTest, SensitivityScalesHowFarALaneChangeGoes) {
    float across[2] = {};
    const float sensitivities[] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        world = std::make_unique<engine::World>(store, platform);
        RideUpTo(100, sensitivities[i]);
        across[i] = Hold("a", 0.6f, 1.5f).x;
    }
    EXPECT_LT(across[0], -1);
    EXPECT_GT(across[1], 2.5f * across[0]);
    EXPECT_LT(across[1], 1.5f * across[0]);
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

// A full-screen advertisement over the level takes Escape: the level does not pause under it.
TEST_F(PlayerKeysTest, PauseKeyBelongsToAnAdvertisementWhileOneIsUp) {
    struct Ad : game::seams::FullScreenAd {
        bool AdUp() const override { return true; }
        bool AdClosable() const override { return true; }
    } ad;
    LoadLevel();
    game::seams::RegisterFullScreenAd(ad);
    Tap("escape", 10);
    EXPECT_FALSE(level->PausePanel->ActiveSelf());
    game::seams::UnregisterFullScreenAd(ad);
    Tap("escape", 10);
    EXPECT_TRUE(level->PausePanel->ActiveSelf());
}

TEST_F(PlayerKeysTest, WeaponKeyClicksTheSwitchOncePerPress) {
    LoadLevel();
    const bool before = level->isDefWeapon;
    Tap("q", 10);
    EXPECT_NE(level->isDefWeapon, before);
    Tap("q", 10);
    EXPECT_EQ(level->isDefWeapon, before);
}

TEST_F(PlayerKeysTest, AKeyTappedQuickerThanAFrameActsOnce) {
    LoadLevel();
    const game::BikeControl& bike = *level->Bike_Control;
    // Down and up between two frames, as a quick tap on a window's keyboard arrives.
    auto tapWithinAFrame = [&](const char* key) {
        SetKey(key, true);
        SetKey(key, false);
        Ride(1);
    };
    tapWithinAFrame("s");
    EXPECT_TRUE(bike.reverse) << "the brake is held for the frame of the tap";
    Ride(1);
    EXPECT_FALSE(bike.reverse);

    tapWithinAFrame("space");
    EXPECT_TRUE(bike.CanHit);

    const bool weapon = level->isDefWeapon;
    tapWithinAFrame("q");
    EXPECT_NE(level->isDefWeapon, weapon);
    Ride(5);
    EXPECT_NE(level->isDefWeapon, weapon);

    tapWithinAFrame("escape");
    EXPECT_TRUE(level->PausePanel->ActiveSelf());
    Ride(5);
    EXPECT_TRUE(level->PausePanel->ActiveSelf());
    tapWithinAFrame("escape");
    EXPECT_FALSE(level->PausePanel->ActiveSelf());

    // Let go and pressed again between two frames is a second press.
    SetKey("escape", true);
    Ride(1);
    EXPECT_TRUE(level->PausePanel->ActiveSelf());
    SetKey("escape", false);
    SetKey("escape", true);
    Ride(1);
    EXPECT_FALSE(level->PausePanel->ActiveSelf());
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
    UseKeysStage(*world, menuKeys);
    world->GetInput().SetKey(world->GetInput().KeyId("escape"), true);
    world->GetInput().SetKey(world->GetInput().KeyId("s"), true);
    world->GetInput().SetKey(world->GetInput().KeyId("d"), true);
    world->Frame(test::kFrame);
    EXPECT_GT(world->GetInput().acceleration.x, 0);
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

// ---- a player's run on the keyboard ------------------------------------------------

namespace fs = std::filesystem;

/// Each line of `text` split at its tabs or spaces.
std::vector<std::vector<std::string>> Words(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        lines.push_back(std::move(w));
    }
    return lines;
}

TEST(KeyboardRun, LevelOneIsWonAndLevelTwoFinishedOnTheKeysAlone) {
    const fs::path script = fs::path(MOTOBRAWL_TEST_DATA_DIR) / "keyboard_ride.txt";
    // The ride is the keys': menu pages and panels are clicked as a player
    // does, the heads-up display's buttons never, and nothing tilts the
    // device, moves an axis, calls an operation or lets the bot ride.
    const std::set<std::string> playerActions{"key", "press", "expect", "quit"};
    const std::set<std::string> rideButtons{"HitButton", "BoostButton", "BrakeButton", "WeaponSwitchButton"};
    int keys = 0;
    for (const std::vector<std::string>& w : Words(test::ReadFile(script))) {
        if (w.empty() || w[0][0] == '#') continue;
        ASSERT_GE(w.size(), 3u);
        EXPECT_TRUE(playerActions.count(w[2])) << w[2];
        if (w[2] == "press") EXPECT_FALSE(rideButtons.count(w[3])) << w[3];
        keys += w[2] == "key";
    }
    EXPECT_GT(keys, 50);

    char pattern[] = "/tmp/motobrawl_keys_XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path data = root / "data";
    const std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"}, {"HOME", (root / "home").string()}};
    const test::RunResult run = test::RunProgram(
        MOTOBRAWL_BINARY, {"--headless", "--data-dir", data.string(), "--script", script.string(), "--log-level", "debug",
                          "--reachability", "on"},
        env, root);
    // The script's own checks held: the results after level 1, level 2 unlocked, the results after level 2.
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> scenes;
    for (const std::vector<std::string>& w : Words(run.out))
        if (w.size() == 2 && w[0] == "scene") scenes.push_back(w[1]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "Menu", "Loading", "Game", "Result", "Menu", "Loading", "Game",
                                                "Result"}));

    const test::RunResult events = test::RunProgram(MOTOBRAWL_BINARY, {"--data-dir", data.string(), "events"}, env, root);
    ASSERT_EQ(events.status, 0) << events.err;
    std::vector<std::string> names;
    for (const std::vector<std::string>& w : Words(events.out))
        if (w.size() == 3) names.push_back(w[2]);
    // Level 2 is finished with its five riders taken down by the strike key.
    EXPECT_EQ(names, (std::vector<std::string>{"Levelstart_1", "LevelCompleted_1", "Levelstart_2", "LevelCompleted_2"}));
    const std::string log = test::ReadFile(data / "game.log");
    int takenDown = 0;
    for (size_t at = log.find("Enemy killed total count="); at != std::string::npos;
         at = log.find("Enemy killed total count=", at + 1))
        ++takenDown;
    EXPECT_GE(takenDown, 5);
    fs::remove_all(root);
}

}  // namespace
