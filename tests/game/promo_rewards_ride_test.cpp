// The life pop-up's rewarded video as a player meets it, from the kept-alive
// promotion shell of the boot scene through the real game scene: a fall past
// a checkpoint opens the pop-up, WATCH VIDEO puts the house video on screen
// while the game behind it waits, and watching it to its reward lets the
// rider ride on; skipping it grants nothing and the pop-up's countdown goes
// on from where it stood. At any frame rate, pressed at any moment.

#include "game_fixture.h"

#include <game/combat/bike_control.h>
#include <game/core/seams/reward_video.h>
#include <game/level/autoplay.h>
#include <game/level/game_manager.h>
#include <game/level/life_popup.h>
#include <game/promo/ad_manager.h>
#include <game/promo/house_ads_screen.h>

#include <engine/input.h>
#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using game::BikeControl;
using game::GameManager;
using game::SavePopUp;
using game::promo::HouseAdsScreen;

class RewardRideTest : public test::GameFixture {
protected:
    RewardRideTest() { BuildShell(); }

    /// Rides level 1 with the bot past its first checkpoint, then into the
    /// barrier, and waits for the life pop-up; the bot lets go first.
    SavePopUp& CrashPastACheckpoint() {
        store.SetInt("popUp", 1);
        GameManager& gm = StartLevel(1);
        gm_ = &gm;
        const float checkpoint = gm.Checkpoints.at(0)->Position().z;
        bool passed = StepUntil(
            [&] {
                BikeControl* bike = gm.Bike_Control;
                if (bike && bike->GetObject().Position().z > checkpoint + 150) return true;
                bot.Update();
                return false;
            },
            60);
        EXPECT_TRUE(passed) << "the bot rides past the first checkpoint";
        bot.Release();
        world->GetInput().acceleration.x = 1;
        EXPECT_TRUE(StepUntil([&] { return gm.Bike_Control->crash; }, 5));
        world->GetInput().acceleration.x = 0;
        EXPECT_TRUE(StepUntil([&] { return gm.SavePop->ActiveInHierarchy(); }, 3.5f)) << "the pop-up 3 s after the fall";
        return *gm.SavePop->Get<SavePopUp>();
    }
    engine::Object* Part(const char* name) const { return world->Find("AdManager")->FindDescendant(name); }
    bool VideoUp() const { return Part("HouseAdPage")->ActiveInHierarchy(); }
    bool InResults() const { return world->ActiveScene()->name == "Result"; }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) world->Frame(dt);
    }
    /// Frames of `dt` for `seconds` of real time.
    void Seconds(float seconds, float dt) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }
    bool Press(const char* name) {
        engine::Object* o = name == std::string("WatchVideoButton") ? gm_->SavePop->FindDescendant(name) : Part(name);
        return o && o->Get<engine::Button>()->Click();
    }

    game::Autoplay bot{*world};
    GameManager* gm_ = nullptr;
};

struct RateCase {
    const char* name;
    float dt;          // seconds a frame takes
    // Of the pop-up's frames at that rate: its 1.1 s countdown is full on
    // frame 23 at 20 fps, 67 at 60, about 160 at 144 and 267 at 240.
    int pressOnFrame;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class RideOn : public RewardRideTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RideOn, TheVideoWatchedToItsRewardLetsTheRiderRideOn) {
    const RateCase& c = GetParam();
    SavePopUp& save = CrashPastACheckpoint();
    ASSERT_EQ(world->GetTime().timeScale, 0);
    Frames(c.pressOnFrame - 1, c.dt);
    ASSERT_FALSE(InResults());
    engine::LogCapture log;
    ASSERT_TRUE(Press("WatchVideoButton"));
    Frames(1, c.dt);
    ASSERT_TRUE(VideoUp()) << "the house video covers the game";
    EXPECT_TRUE(log.Contains("------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList="));
    const float progress = save.Timer;
    Seconds(HouseAdsScreen::kRewardSeconds + 0.1f, c.dt);
    EXPECT_FALSE(InResults()) << "the countdown does not run out behind the video";
    EXPECT_FLOAT_EQ(save.Timer, progress);
    EXPECT_TRUE(save.GetObject().ActiveInHierarchy()) << "no ride on before the video is closed";
    ASSERT_TRUE(Press("CloseAdButton"));
    Frames(2, c.dt);
    EXPECT_FALSE(VideoUp());
    EXPECT_FALSE(save.GetObject().ActiveInHierarchy());
    EXPECT_TRUE(save.Stop);
    EXPECT_EQ(gm_->prevSavePos, 0);
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_FALSE(game::IsRewardVideoShowing());
    EXPECT_TRUE(StepUntil([&] { return !gm_->Bike_Control->crash; }, 10)) << "the rider is back on the bike";
    EXPECT_FALSE(InResults());
}

INSTANTIATE_TEST_SUITE_P(Rates, RideOn,
                         ::testing::Values(RateCase{"At30FpsAtOnce", 1 / 30.0f, 1},
                                           RateCase{"At60FpsHalfway", 1 / 60.0f, 33},
                                           RateCase{"At144FpsOnTheLastFrame", 1 / 144.0f, 159},
                                           RateCase{"At240FpsLate", 1 / 240.0f, 240},
                                           RateCase{"At20FpsOnTheLastFrame", 1 / 20.0f, 22}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardRideTest, AVideoSkippedGrantsNothingAndTheCountdownGoesOnUntilThePlayerAsksAgain) {
    SavePopUp& save = CrashPastACheckpoint();
    Frames(40, test::kFrame);
    ASSERT_TRUE(Press("WatchVideoButton"));
    Seconds(2, test::kFrame);
    ASSERT_TRUE(VideoUp());
    const float progress = save.Timer;
    ASSERT_TRUE(Press("SkipAdButton"));
    Frames(2, test::kFrame);
    EXPECT_FALSE(VideoUp());
    EXPECT_TRUE(save.GetObject().ActiveInHierarchy()) << "no ride on";
    EXPECT_NE(gm_->prevSavePos, 0);
    EXPECT_EQ(world->GetTime().timeScale, 0);
    EXPECT_GT(save.Timer, progress) << "the countdown goes on";
    EXPECT_LT(save.Timer, progress + 3 * SavePopUp::kStepPerFrame);

    // The player asks again, and this time watches it to the end.
    Frames(10, test::kFrame);
    ASSERT_FALSE(InResults());
    ASSERT_TRUE(Press("WatchVideoButton"));
    Frames(1, test::kFrame);
    ASSERT_TRUE(VideoUp()) << "the next network of the rotation, or the same one's next video";
    Seconds(HouseAdsScreen::kRewardSeconds + 0.1f, test::kFrame);
    ASSERT_TRUE(Press("CloseAdButton"));
    Frames(2, test::kFrame);
    EXPECT_FALSE(save.GetObject().ActiveInHierarchy());
    EXPECT_EQ(gm_->prevSavePos, 0);
    EXPECT_FALSE(InResults());
}

TEST_F(RewardRideTest, AVideoSkippedWithEscapeAndNoSecondTryFailsTheLevelWhenTheCircleIsFull) {
    SavePopUp& save = CrashPastACheckpoint();
    Frames(20, test::kFrame);
    ASSERT_TRUE(Press("WatchVideoButton"));
    Seconds(1, test::kFrame);
    engine::Input& input = world->GetInput();
    input.SetKey(input.KeyId("escape"), true);
    Frames(1, test::kFrame);
    input.SetKey(input.KeyId("escape"), false);
    Frames(1, test::kFrame);
    EXPECT_FALSE(VideoUp());
    const int framesLeft = static_cast<int>((1 - save.Timer) / SavePopUp::kStepPerFrame + 0.999f);
    ASSERT_GT(framesLeft, 40) << "only the frames seen before the video counted";
    EXPECT_TRUE(StepUntil([&] { return InResults(); }, (framesLeft + 2) * test::kFrame));
    EXPECT_EQ(GameManager::lastRun.failReason, game::FailReason::SecondChanceUnused);
}

}  // namespace
