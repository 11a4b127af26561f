// The level clock: what it shows, when it turns red, that it stands still
// while a story board holds the rider, and the one decision it takes when it
// runs out (fail, or the life pop-up once a checkpoint is passed).

#include "scene_fixture.h"

#include <game/level/game_manager.h>
#include <game/level/level_timer.h>
#include <game/story/story_boards.h>

#include <engine/ui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Object;
using engine::World;
using game::GameManager;
using game::TimerScript;

// A clock and a level controller that is never set up (its object stays
// off), so only the operations the clock calls run.
class ClockTest : public test::SceneFixture {
protected:
    // The empty "Result" scene gives the failing level somewhere to go, and the load callback
    // turns that scene change into something Failed() can read.
    ClockTest() {
        world->RegisterScene("Result", [](World&, engine::Scene&) {});
        world->OnSceneLoaded([this](engine::Scene& s, engine::LoadMode) { loads.push_back(s.name); });
    }
    // Each call loads a fresh scene with its own controller, boards and clock, so a test can run
    // several cases in one body. The pointers from an earlier call must not be used after the next
    // one.
    void Build(float seconds, bool stopped = false) {
        LoadTestScene(
            [=, this](World& w, engine::Scene&) {
                Object& holder = w.CreateObject("Controller");
                // Switched off before the components are added, so they join an object that is
                // already inactive. Their scheduled calls still run, which the expiry tests rely
                // on.
                holder.SetActive(false);
                gm = &holder.Add<GameManager>();
                auto& boards = holder.Add<game::StoryBoards>();
                boards.level = gm;
                gm->storyBoards = &boards;
                // One board's panel and story card, hidden until a test shows them.
                boardPanel = &w.CreateObject("storyBoard3");
                boardPanel->SetActive(false);
                // The panel and the story card are separate objects, so a test can show either one
                // alone and check that each holds the clock.
                boards.Of(3).panel = boardPanel;
                boardCard = &w.CreateObject("story3");
                boardCard->SetActive(false);
                boards.Of(3).storyObject = boardCard;
                popup = &w.CreateObject("SavePop");
                popup->SetActive(false);
                gm->SavePop = popup;
                Object& clock = w.CreateObject("Clock");
                text = &clock.Add<engine::Text>();
                timer = &clock.Add<TimerScript>();
                timer->level = gm;
                timer->Text_Time = text;
                timer->TimerTimeInSec = seconds;
                timer->Is_Stop = stopped;
                timer->storyBoards = &boards;
            },
            "Clock" + std::to_string(++builds));
        // The static pointer has to follow every build, or it would go on naming the controller of
        // the scene before.
        GameManager::instance = gm;
        // Cleared last, so that only scene changes made after the build count for Failed().
        loads.clear();
    }
    bool Failed() const { return !loads.empty() && loads.back() == "Result"; }

    GameManager* gm = nullptr;
    Object* popup = nullptr;
    Object* boardPanel = nullptr;
    Object* boardCard = nullptr;
    engine::Text* text = nullptr;
    TimerScript* timer = nullptr;
    std::vector<std::string> loads;
    // Numbers the scene names, "Clock1", "Clock2" and so on, so that repeated builds in one test
    // do not share a name.
    int builds = 0;
};

// ---- display ------------------------------------------------------------------------------------

TEST_F(ClockTest, ShowsTheRemainingTimeRoundedUpAndTurnsRedUnderFiveSeconds) {
    struct Case { float start, frame; const char* shown; int min, sec; bool red; };
    // The value left after the frame is rounded up, then split into minutes and seconds: 125.55 -
    // 0.25 = 125.3, up to 126, shown as 02:06. Colour follows the unrounded value and the limit
    // itself is still white: 5.25 leaves exactly 5.0 and stays white, while 5.0 leaves 4.75 and is
    // red, though both show 00:05. Minutes run on past the hour (60:00), and 0.1 ends below zero
    // but shows 00:00.
    const Case cases[] = {
        {125.55f, 0.25f, "02:06", 2, 6, false}, {4.45f, 0.25f, "00:05", 0, 5, true},
        {5.75f, 0.25f, "00:06", 0, 6, false},   {5.25f, 0.25f, "00:05", 0, 5, false},
        {5.0f, 0.25f, "00:05", 0, 5, true},     {59.75f, 0.25f, "01:00", 1, 0, false},
        {60.5f, 0.25f, "01:01", 1, 1, false},   {3599.75f, 0.25f, "60:00", 60, 0, false},
        {0.75f, 0.25f, "00:01", 0, 1, true},    {0.1f, 0.25f, "00:00", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " s, then a frame of " << c.frame << " s");
        Build(c.start);
        world->Frame(c.frame);
        EXPECT_EQ(text->text, c.shown);
        EXPECT_EQ(timer->min, c.min);
        EXPECT_EQ(timer->sec, c.sec);
        EXPECT_EQ(text->color, c.red ? engine::Color::Red() : engine::Color::White());
    }
}

TEST_F(ClockTest, CountsDownInGameTimeAndStandsStillWhilePaused) {
    Build(10);
    // Many small frame times are subtracted here, hence the tolerance below. 7.5 lies far from a
    // whole second, so rounding errors cannot tip the text away from 00:08.
    StepSeconds(2.5f);
    EXPECT_NEAR(timer->TimerTimeInSec, 7.5f, 1e-3);
    EXPECT_EQ(text->text, "00:08");
    // With a time scale of 0 the frames still run but carry no game time, so five more seconds of
    // stepping must take nothing off the clock.
    world->GetTime().timeScale = 0;
    StepSeconds(5);
    EXPECT_NEAR(timer->TimerTimeInSec, 7.5f, 1e-3);
    EXPECT_EQ(world->PendingInvokeCount(), 0);
}

TEST_F(ClockTest, StandsStillWhileAStoryBoardIsUpAndRunsOnOnceItHasGone) {
    // A board runs game time (the traffic moves on) but holds the rider, from
    // its panel through its story card.
    struct Case { const char* up; bool panel, card; };
    for (Case c : {Case{"its panel", true, false}, Case{"its story card", false, true}}) {
        SCOPED_TRACE(c.up);
        Build(10);
        StepSeconds(1.5f);
        boardPanel->SetActive(c.panel);
        boardCard->SetActive(c.card);
        // Thirty seconds is far more than the 8.5 s left, so a clock that ran on behind the board
        // would expire and leave a scheduled call for the check below to find.
        StepSeconds(30);
        EXPECT_NEAR(timer->TimerTimeInSec, 8.5f, 1e-3);
        EXPECT_EQ(text->text, "00:09");
        EXPECT_EQ(world->PendingInvokeCount(), 0);
        boardPanel->SetActive(false);
        boardCard->SetActive(false);
        // With both objects hidden again the clock goes on from the held value: 8.5 - 1 = 7.5.
        StepSeconds(1);
        EXPECT_NEAR(timer->TimerTimeInSec, 7.5f, 1e-3);
    }
}

// ---- expiry -------------------------------------------------------------------------------------

TEST_F(ClockTest, RunningOutWithoutACheckpointFailsTheLevelOneSecondLater) {
    // 0.01 s is less than one frame of 1/60 s, so the first step already takes the clock below
    // zero.
    Build(0.01f);
    Step(2);  // crosses zero, then decides
    EXPECT_TRUE(gm->IsInvoking("LevelFail"));
    EXPECT_FALSE(gm->IsInvoking("ShowLifePopup"));
    EXPECT_EQ(gm->failReason, game::FailReason::TimeRanOut);
    // The two waits bracket the delay: nothing at 0.9 s, and the result scene by 1.1 s at the
    // latest.
    StepSeconds(0.9f);
    EXPECT_FALSE(Failed());
    EXPECT_TRUE(StepUntil([&] { return Failed(); }, 0.2f)) << "the result scene opens 1 s after the decision";
}

TEST_F(ClockTest, RunningOutAfterACheckpointOpensTheLifePopUpThreeSecondsLater) {
    Build(0.01f);
    // A checkpoint position other than 0 is what turns the decision towards the pop-up. It must be
    // set before the second step, on which the decision falls.
    gm->prevSavePos = 300;
    Step(2);
    EXPECT_TRUE(gm->IsInvoking("ShowLifePopup"));
    EXPECT_FALSE(gm->IsInvoking("LevelFail"));
    // Brackets the three seconds in the same way: still hidden at 2.9 s, shown by 3.1 s.
    StepSeconds(2.9f);
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_TRUE(StepUntil([&] { return popup->ActiveSelf(); }, 0.2f));
    EXPECT_EQ(world->GetTime().timeScale, 0) << "the pop-up freezes the game";
    EXPECT_FALSE(Failed());
}

TEST_F(ClockTest, TheExpiryDecisionIsTakenOnceNotOnEveryFrameAfterZero) {
    // Both outcomes are tried, since each schedules a call of its own: 0 leads to the failure, 300
    // to the pop-up.
    for (float checkpoint : {0.0f, 300.0f}) {
        SCOPED_TRACE(testing::Message() << "prevSavePos " << checkpoint);
        Build(0.01f);
        gm->prevSavePos = checkpoint;
        Step(2);
        EXPECT_EQ(world->PendingInvokeCount(), 1);
        // Twenty frames are a third of a second, shorter than either delay, so the first call is
        // still pending and a second one would raise the count to 2.
        Step(20);
        EXPECT_EQ(world->PendingInvokeCount(), 1) << "frames after zero schedule nothing more";
        EXPECT_TRUE(timer->HasExpired());
    }
}

TEST_F(ClockTest, ATimeBonusRunsTheClockAgainAndItDecidesAgainWhenItRunsOut) {
    Build(0.01f);
    gm->prevSavePos = 300;
    Step(2);
    ASSERT_TRUE(timer->HasExpired());
    // Removes the pop-up call of the first expiry. Otherwise it would still be counted below, and
    // it would freeze the game if it came due.
    gm->CancelAllInvokes();

    // The clock stands slightly below zero here, so two more seconds leave just under 2, which
    // rounds up to 00:02. After a further 1.9 s less than a tenth of a second remains, and the
    // last wait of 0.2 s covers both the run-out and the decision.
    timer->AddTime(2);
    EXPECT_FALSE(timer->HasExpired());
    Step();
    EXPECT_EQ(text->text, "00:02");
    StepSeconds(1.9f);
    EXPECT_EQ(world->PendingInvokeCount(), 0);
    gm->prevSavePos = 0;  // the respawn cleared the checkpoint
    EXPECT_TRUE(StepUntil([&] { return gm->IsInvoking("LevelFail"); }, 0.2f));
}

TEST_F(ClockTest, AStoppedClockNeverFailsTheLevel) {
    // The three starts cover a clock already at zero, one that would cross zero within the three
    // seconds, and one with plenty left.
    for (float start : {0.0f, 0.5f, 30.0f}) {
        SCOPED_TRACE(testing::Message() << start << " s on a stopped clock");
        Build(start, true);
        // A marker the clock would not write itself, so any refresh of the text shows up even if
        // the time stayed the same.
        text->text = "--";
        StepSeconds(3);
        EXPECT_EQ(world->PendingInvokeCount(), 0);
        EXPECT_FLOAT_EQ(timer->TimerTimeInSec, start);
        EXPECT_EQ(text->text, "--") << "a stopped clock does nothing at all";
    }
}

}  // namespace
