// What the shell asks of the level being ridden: which level is live, where
// its bike is, and pausing it.

#include "game_fixture.h"

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/level/level_query.h>

#include <gtest/gtest.h>

namespace {

using game::FindLiveLevel;
using game::GameManager;
using game::IsLevelRunning;
using game::PauseLevel;
using game::ReadRideReport;

using LevelQueryTest = test::GameFixture;

TEST_F(LevelQueryTest, OnlyALevelOfTheActiveSceneCounts) {
    // Before any scene.
    EXPECT_EQ(FindLiveLevel(*world), nullptr);
    EXPECT_FALSE(IsLevelRunning(*world));
    EXPECT_FALSE(ReadRideReport(*world));
    EXPECT_FALSE(PauseLevel(*world));

    GameManager& gm = StartLevel(2);
    EXPECT_EQ(FindLiveLevel(*world), &gm);
    EXPECT_TRUE(IsLevelRunning(*world));
    ASSERT_TRUE(ReadRideReport(*world));

    // The results page replaces the level: nothing of it is reached any more.
    world->LoadScene("Result");
    world->ApplyPendingSceneChange();
    EXPECT_EQ(FindLiveLevel(*world), nullptr);
    EXPECT_FALSE(IsLevelRunning(*world));
    EXPECT_FALSE(ReadRideReport(*world));
    EXPECT_FALSE(PauseLevel(*world));

    // A level loaded beside the active scene is not the one being ridden.
    store.SetInt("SelectedLevel", 2);
    world->LoadScene("Game", engine::LoadMode::Additive);
    world->ApplyPendingSceneChange();
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(FindLiveLevel(*world), nullptr);
    EXPECT_FALSE(ReadRideReport(*world));
    EXPECT_FALSE(PauseLevel(*world));
}

TEST_F(LevelQueryTest, TheReportFollowsTheChosenBike) {
    store.SetInt("popUp", 1);
    GameManager& gm = StartLevel(1);
    ASSERT_TRUE(StepUntil([&] { return gm.HelpPanel->ActiveSelf(); }, 3));
    gm.closeHelp();
    StepSeconds(3);
    const game::BikeControl& bike = *gm.Bike_Control;
    ASSERT_GT(bike.speed, 1) << "the bike is under way";
    auto report = ReadRideReport(*world);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->z, bike.GetObject().Position().z);
    EXPECT_EQ(report->speed, bike.speed);
}

TEST_F(LevelQueryTest, PausingStopsTheClockOnceAndShowsThePausePanel) {
    GameManager& gm = StartLevel(2);
    Step(10);
    EXPECT_TRUE(PauseLevel(*world));
    EXPECT_EQ(world->GetTime().timeScale, 0);
    EXPECT_TRUE(gm.PausePanel->ActiveInHierarchy());
    EXPECT_FALSE(PauseLevel(*world)) << "already paused";
    EXPECT_TRUE(IsLevelRunning(*world)) << "a paused level is still the live one";
    gm.Pause(false);
    EXPECT_TRUE(PauseLevel(*world));
}

}  // namespace
