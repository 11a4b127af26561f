// The level controller on the real "Game" scene: set-up per level, the
// nitro meter, progress bar, help panel, pause, restart, exits and loading.

#include "game_fixture.h"

#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/level/hud_presenter.h>
#include <game/level/level_data.h>

#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::GameManager;

class GameSceneTest : public test::GameFixture {
protected:
    // The handler captures this and appends to the member, so it is meant for the world that
    // exists at construction.
    GameSceneTest() {
        world->OnSceneLoaded([this](engine::Scene& s, engine::LoadMode) { loads.push_back(s.name); });
    }
    // Scene names in load order. Tests clear it just before the stretch they examine, so that
    // loads from the set-up don't count.
    std::vector<std::string> loads;
};

// Covers one level of each kind plus the last one. StartLevel is called again for every case, so
// the controller reference is taken anew inside the loop.
TEST_F(GameSceneTest, ObjectiveDisplaysFollowTheLevelKind) {
    struct Case { int level; bool killTarget, reachLine, healthBars; };
    // Level 1 is won at the line, level 3 by kills, and 5 and 15 are boss levels that show both
    // health bars and neither of the other displays.
    for (Case c : {Case{1, false, true, false}, Case{3, true, false, false}, Case{5, false, false, true},
                   Case{15, false, false, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameManager& gm = StartLevel(c.level);
        EXPECT_EQ(gm.SelLevel, c.level);
        EXPECT_EQ(gm.IsBossLevel, c.healthBars);
        EXPECT_EQ(gm.hud->killTarget->ActiveSelf(), c.killTarget);
        EXPECT_EQ(gm.hud->reachLine->ActiveSelf(), c.reachLine);
        EXPECT_EQ(gm.hud->PlayerHealthBar->ActiveSelf(), c.healthBars);
        EXPECT_EQ(gm.hud->BossHealthBar->ActiveSelf(), c.healthBars);
        // Level numbers start at 1 and the list at 0: for level 3 just Levels[2] may be active.
        for (size_t i = 0; i < gm.Levels.size(); ++i)
            EXPECT_EQ(gm.Levels[i]->ActiveSelf(), static_cast<int>(i) == c.level - 1);
        EXPECT_EQ(gm.TrafficPoolingObj->ActiveSelf(), c.level != 1);
    }
}

TEST_F(GameSceneTest, TheBikeChosenInTheShopIsTheOneRidden) {
    struct Case { int stored; int ridden; };
    // Values outside the ten bikes are pulled to the nearest end: 0 rides bike 1 and 99 rides bike
    // 10, while 4 and 10 pass unchanged.
    for (Case c : {Case{4, 4}, Case{0, 1}, Case{10, 10}, Case{99, 10}}) {
        SCOPED_TRACE("SelectedCar " + std::to_string(c.stored));
        store.SetInt("SelectedCar", c.stored);
        GameManager& gm = StartLevel(2);
        EXPECT_EQ(gm.SelBike, c.ridden);
        for (size_t i = 0; i < gm.PlayerBikes.size(); ++i)
            EXPECT_EQ(gm.PlayerBikes[i]->ActiveSelf(), static_cast<int>(i) == c.ridden - 1);
        // The control and the camera must both belong to the active bike; pointing at a hidden one
        // would leave the player steering or watching the wrong object.
        EXPECT_EQ(gm.Bike_Control, gm.PlayerBikes[c.ridden - 1]->Get<game::BikeControl>());
        EXPECT_EQ(gm.PlayerCam->target, gm.PlayerBikes[c.ridden - 1]);
    }
}

// Both rates are per frame. Boosting takes 0.02, so a full meter of 1 lasts 50 frames; refilling
// adds 0.001, so 100 frames give 0.1.
TEST_F(GameSceneTest, NitroDrainsInFiftyBoostingFramesAndRefillsPerFrameEvenWhilePaused) {
    GameManager& gm = StartLevel(2);
    Step();
    gm.Boost();
    ASSERT_TRUE(gm.Bike_Control->shift);
    // One frame short of empty: 1 - 49 × 0.02 leaves 0.02, and the boost must still be on.
    Step(49);
    EXPECT_NEAR(gm.Nitro, 0.02f, 1e-4);
    EXPECT_TRUE(gm.Bike_Control->shift);
    Step(1);
    EXPECT_FLOAT_EQ(gm.Nitro, 0);
    EXPECT_FALSE(gm.Bike_Control->shift) << "an empty meter stops the boost";
    // No frame runs between the meter reaching zero and this call, so nothing has been refilled
    // yet and the request meets an empty meter.
    gm.Boost();
    EXPECT_FALSE(gm.Bike_Control->shift) << "no boost on an empty meter";
    gm.Pause(true);
    // Counts frames, not game time, so the refill is visible although the time scale is 0.
    Step(100);
    EXPECT_NEAR(gm.Nitro, 0.1f, 1e-4) << "the meter refills while the pause menu is open";
    EXPECT_NEAR(gm.hud->NitroFillImage->fillAmount, gm.Nitro, 1e-6);
    EXPECT_EQ(world->GetTime().timeScale, 0);
    EXPECT_TRUE(gm.PausePanel->ActiveSelf());
    gm.Pause(false);
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_FALSE(gm.PausePanel->ActiveSelf());
}

TEST_F(GameSceneTest, ProgressBarMarkersSitAtTheirShareOfTheTrack) {
    GameManager& gm = StartLevel(3);
    const game::LevelDef& def = data.levels.levels[2];
    ASSERT_EQ(gm.Checkpoints.size(), def.checkpoints.size());
    EXPECT_FLOAT_EQ(gm.TrackLength, def.finish);
    EXPECT_FLOAT_EQ(gm.hud->BarLength, data.hud.statusBarWidth);
    // Walks over the marker images, not the checkpoints: images beyond the level's checkpoints
    // must be hidden, and the used flag also keeps the index into the checkpoint list in range.
    for (size_t i = 0; i < gm.hud->CheckPointImages.size(); ++i) {
        bool used = i < def.checkpoints.size();
        EXPECT_EQ(gm.hud->CheckPointImages[i]->GetObject().ActiveSelf(), used);
        // The position is a share of the bar: a checkpoint at a quarter of the finish distance
        // sits at a quarter of BarLength.
        if (used) EXPECT_FLOAT_EQ(gm.hud->CheckPointImages[i]->anchoredPosition.x, def.checkpoints[i] / def.finish * gm.hud->BarLength);
    }
    gm.PlayerBike->SetPosition({0, 1, def.finish});
    // Called directly so that the marker is computed from the position just set, with no frame in
    // between to move the bike.
    gm.SetStatusBar();
    EXPECT_FLOAT_EQ(gm.hud->bikeImage->anchoredPosition.x, gm.hud->BarLength);
    gm.PlayerBike->SetPosition({0, 1, def.finish * 1.5f});
    gm.SetStatusBar();
    EXPECT_GT(gm.hud->bikeImage->anchoredPosition.x, gm.hud->BarLength) << "the marker is not clamped";
}

TEST_F(GameSceneTest, KillCounterReadsKillsSlashTarget) {
    GameManager& gm = StartLevel(4);
    // The count is set by hand; the following frame has to carry it into the text. Level 4 is
    // entry 3 of the level data, which supplies the number after the slash.
    gm.KillsCount = 3;
    Step();
    EXPECT_EQ(gm.hud->targetText->text, std::to_string(3) + "/" + std::to_string(data.levels.levels[3].killTarget));
}

// The waits bracket the delay: 1.4 seconds is too early and 1.6 in total is past it. After that
// the test goes through the real close button, which must work while the time scale is 0.
TEST_F(GameSceneTest, LevelOneOpensTheHelpAfterOneAndAHalfSecondsAndGivesNoControlUntilClosed) {
    GameManager& gm = StartLevel(1);
    EXPECT_FALSE(gm.Bike_Control->activeControl);
    StepSeconds(1.4f);
    EXPECT_FALSE(gm.HelpPanel->ActiveSelf());
    StepSeconds(0.2f);
    EXPECT_TRUE(gm.HelpPanel->ActiveSelf());
    EXPECT_EQ(world->GetTime().timeScale, 0);
    // Remembered after the help has opened, so any movement during the next two seconds shows up
    // as a difference.
    float z = gm.PlayerBike->Position().z;
    StepSeconds(2);
    EXPECT_FLOAT_EQ(gm.PlayerBike->Position().z, z) << "the game stands still behind the help";
    ASSERT_TRUE(gm.HelpPanel->FindDescendant("CloseHelpButton")->Get<engine::Button>()->Click());
    EXPECT_TRUE(gm.Bike_Control->activeControl);
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_FALSE(gm.HelpPanel->ActiveSelf());
}

// Closing the pause menu may not restart time while another panel still holds the game. The loop
// body runs once per panel: the help is open in the first pass, and the end of that pass replaces
// it with the life pop-up for the second.
TEST_F(GameSceneTest, ResumingFromAPauseOverTheHelpOrTheLifePopUpLeavesTheGameHeld) {
    GameManager& gm = StartLevel(1);
    StepSeconds(1.6f);
    ASSERT_TRUE(gm.HelpPanel->ActiveSelf());
    for (const char* panel : {"help", "life pop-up"}) {
        SCOPED_TRACE(panel);
        // Short waits: the pop-up's own countdown runs on, paused or not.
        gm.Pause(true);
        StepSeconds(0.3f);
        gm.Pause(false);
        EXPECT_EQ(world->GetTime().timeScale, 0);
        // Position and clock are both read after resuming, because the fault to catch is time
        // running again from that moment on.
        const float z = gm.PlayerBike->Position().z;
        const double clock = gm.GetWorld().GetTime().timeSinceLevelLoad;
        StepSeconds(0.3f);
        EXPECT_FLOAT_EQ(gm.PlayerBike->Position().z, z);
        EXPECT_EQ(gm.GetWorld().GetTime().timeSinceLevelLoad, clock) << "game time ran behind the " << panel;
        // True in the first pass only. In the second the help is already closed, so the pop-up
        // stays up until it is hidden after the loop.
        if (gm.HelpPanel->ActiveSelf()) {
            gm.closeHelp();
            gm.ShowLifePopup();
        }
    }
    // With nothing held, resuming gives the ride back.
    gm.SavePop->SetActive(false);
    // Hiding the pop-up directly doesn't count as a resume, so a full pause and resume follows to
    // show that the time scale returns to 1.
    gm.Pause(true);
    gm.Pause(false);
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

TEST_F(GameSceneTest, TheHelpComesAfterTheDelayTheDataGives) {
    for (float delay : {0.5f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "help delay " << delay);
        // The value is changed before the world is reset and the level started, so the new scene
        // is set up with it.
        data.hud.helpDelay = delay;
        ResetWorld();
        GameManager& gm = StartLevel(1);
        // For a delay of 0.5 the checks fall at 0.4 and 0.6 seconds, for 3.0 at 2.9 and 3.1, one
        // on each side of the limit.
        StepSeconds(delay - 0.1f);
        EXPECT_FALSE(gm.HelpPanel->ActiveSelf());
        StepSeconds(0.2f);
        EXPECT_TRUE(gm.HelpPanel->ActiveSelf());
    }
}

TEST_F(GameSceneTest, TheHelpNamesEveryButtonOfTheRideIncludingStrikeAndSwap) {
    GameManager& gm = StartLevel(1);
    std::vector<engine::Text*> texts;
    // The help is still hidden at this point, so the search has to reach texts below an inactive
    // panel.
    gm.HelpPanel->GetAllInChildren(texts);
    std::string all;
    // The line break keeps a word from being formed across the end of one text and the start of
    // the next.
    for (const engine::Text* t : texts) all += t->text + "\n";
    for (const char* word : {"steer", "BRAKE", "BOOST", "HIT", "SWAP"}) EXPECT_NE(all.find(word), std::string::npos) << word;
}

TEST_F(GameSceneTest, TheKillRecordProbeLogsTheLevelBeingPlayed) {
    // The trailing 4 in both keys is the level number. The two values differ, so swapped log lines
    // would be noticed.
    store.SetInt("maxLevelCount4", 7);
    store.SetInt("currentLevelCount4", 5);
    // Must exist before the level starts, so that lines written during set-up are captured too.
    engine::LogCapture log;
    StartLevel(4);
    Step();
    const std::vector<std::string>& lines = log.Lines();
    const auto at = std::find(lines.begin(), lines.end(), "4");
    ASSERT_NE(at, lines.end()) << "the level number";
    // The found line counts as one of the three, which makes at[1] and at[2] valid to read.
    ASSERT_GE(lines.end() - at, 3);
    EXPECT_EQ(at[1], "7") << "its best kill count";
    EXPECT_EQ(at[2], "5") << "its last kill count";
}

TEST_F(GameSceneTest, RestartFromThePauseMenuReopensTheLevelAfterTheLoadingOverlay) {
    GameManager& gm = StartLevel(2);
    Step();
    gm.Pause(true);
    gm.PausePanel->FindDescendant("RestartButton")->Get<engine::Button>()->Click();
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_TRUE(gm.LoadingPanelNew->ActiveSelf());
    // Drops the load made by StartLevel, so that the single "Game" expected below can come from
    // the restart alone.
    loads.clear();
    // The reload falls between 1.25 and 1.35 seconds after the click: the first wait must see no
    // load, the second exactly one.
    StepSeconds(1.25f);
    EXPECT_TRUE(loads.empty());
    StepSeconds(0.1f);
    EXPECT_EQ(loads, (std::vector<std::string>{"Game"}));
    // From here on the controller is read through instance, since gm belongs to the scene that was
    // just replaced.
    ASSERT_NE(GameManager::instance, nullptr) << "a fresh controller set up the level again";
    EXPECT_FALSE(GameManager::instance->LoadingPanelNew->ActiveSelf());
    EXPECT_FALSE(GameManager::instance->PausePanel->ActiveSelf());
}

TEST_F(GameSceneTest, HomeOpensTheMenuAfterTheLoadingOverlay) {
    GameManager& gm = StartLevel(2);
    gm.Home();
    loads.clear();
    // The same 1.35 seconds that cover the overlay of a restart.
    StepSeconds(1.35f);
    EXPECT_EQ(loads, (std::vector<std::string>{"Menu"}));
}

TEST_F(GameSceneTest, BothExitsLandOnTheResultsWhereOnlyLevelCompletedTellsThemApart) {
    for (bool completed : {true, false}) {
        GameManager& gm = StartLevel(3);
        Step();
        if (completed) {
            // Set by hand, standing in for a won ride; the losing branch leaves the flag as the
            // level started with it.
            gm.LevelCompleted = true;
            gm.LevelComplete();
        } else {
            gm.LevelFail();
        }
        loads.clear();
        // One frame is enough here: leaving for the results shows no timed overlay. Afterwards gm
        // must not be used, and lastRun carries what the results need.
        Step();
        EXPECT_EQ(loads, (std::vector<std::string>{"Result"}));
        EXPECT_EQ(GameManager::instance, nullptr) << "the controller went with its scene";
        EXPECT_EQ(GameManager::lastRun.LevelCompleted, completed) << "the finished run stays readable";
        EXPECT_EQ(GameManager::lastRun.SelLevel, 3);
    }
}

TEST_F(GameSceneTest, BrakeAndBoostButtonsDriveTheBike) {
    GameManager& gm = StartLevel(2);
    Step();
    engine::Object* hud = world->Find("HUD");
    // Press and release are sent separately, because both buttons act for as long as they are held
    // rather than on a click.
    hud->FindDescendant("BrakeButton")->Get<engine::Button>()->PointerDown();
    EXPECT_TRUE(gm.Bike_Control->reverse);
    hud->FindDescendant("BrakeButton")->Get<engine::Button>()->PointerUp();
    EXPECT_FALSE(gm.Bike_Control->reverse);
    hud->FindDescendant("BoostButton")->Get<engine::Button>()->PointerDown();
    EXPECT_TRUE(gm.Bike_Control->shift);
    // Forced on so that the last check proves the release clears it, whatever the press did.
    gm.NitroOn = true;
    hud->FindDescendant("BoostButton")->Get<engine::Button>()->PointerUp();
    EXPECT_FALSE(gm.Bike_Control->shift);
    EXPECT_FALSE(gm.NitroOn);
}

TEST_F(GameSceneTest, MoreGamesOpensTheStoreLink) {
    GameManager& gm = StartLevel(2);
    gm.Moregames();
    // Stops the test on an empty list, for which back() would be undefined.
    ASSERT_FALSE(platform.OpenedURLs().empty());
    EXPECT_EQ(platform.OpenedURLs().back(), "market://search?q=pub:Quorvel");
}

TEST_F(GameSceneTest, ALevelThatDoesNotExistStopsWithAMessage) {
    // A value below the level numbers is set aside as invalid and read as no level at all.
    struct Case { int stored, named; };
    // 0 and 16 lie just outside the levels 1 to 15 and are named as stored, while the smallest
    // integer is reported as 0.
    for (Case c : {Case{0, 0}, Case{16, 16}, Case{INT32_MIN, 0}}) {
        store.SetInt("SelectedLevel", c.stored);
        world->LoadScene("Game");
        try {
            // Requesting a scene only queues it; the set-up, and with it the exception, happens
            // when the change is applied. Another exception type would leave the handler and fail
            // the test.
            world->ApplyPendingSceneChange();
            ADD_FAILURE() << "level " << c.stored << " was set up";
        } catch (const game::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("SelectedLevel: level " + std::to_string(c.named) + " does not exist"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(GameSceneTest, TheLoadingBarFillsInTwoSecondsAndLoadsOnce) {
    // The target is a static value read by the loading scene, so it is set before that scene
    // opens.
    game::Loading::LevelToLoad = "Game";
    store.SetInt("SelectedLevel", 2);
    world->LoadScene("Loading");
    world->ApplyPendingSceneChange();
    auto* loading = world->FindComponent<game::Loading>();
    ASSERT_NE(loading, nullptr);
    loads.clear();
    StepSeconds(1.0f);
    EXPECT_NEAR(loading->FillImage->fillAmount, 0.5f, 0.02f);
    // Brings the total to 1.98 seconds, just short of the two the bar needs; the next 0.05 cross
    // the limit. The single entry in the list also shows that a full bar doesn't load again.
    StepSeconds(0.98f);
    EXPECT_TRUE(loads.empty());
    StepSeconds(0.05f);
    EXPECT_EQ(loads, (std::vector<std::string>{"Game"}));
}

}  // namespace
