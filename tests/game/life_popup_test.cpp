// The life pop-up: it freezes the game, fails the level after 1.1 s of real
// time (its 67th frame at 60 Hz) unless a rewarded video is watched, and a
// granted respawn resumes the ride with the checkpoint cleared (and time back
// on a clock that had run out).
// While a video is on screen the game behind it is suspended: the countdown
// stands still, and goes on when a video ends without its reward. The videos
// here are scripted; the promotion manager's own are ridden in
// promo_rewards_ride_test.cpp.

#include "scene_fixture.h"

#include <game/core/seams/reward_video.h>
#include <game/level/game_manager.h>
#include <game/level/level_timer.h>
#include <game/level/life_popup.h>
#include <game/core/widgets.h>
#include <game/scenes/scenes.h>
#include <game/story/story_boards.h>

#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Object;
using engine::World;
using game::GameManager;
using game::SavePopUp;
using game::TimerScript;

// Rewarded videos as the test scripts them: each request goes to `answer`.
struct ScriptedVideos : game::RewardVideos {
    // Left empty, a request is swallowed without a reply; a test sets it to answer at once, later
    // or not at all.
    std::function<void(Object&, game::RewardVideoCallback)> answer;
    // Notes who withdrew, in order. The pointers serve only for comparison, as the object may be
    // gone by the time a test looks.
    std::vector<Object*> withdrawn;
    void ShowRewardVideoFor(Object& requester, game::RewardVideoCallback callback) override {
        if (answer) answer(requester, std::move(callback));
    }
    void WithdrawRewardVideoRequest(Object& requester) override { withdrawn.push_back(&requester); }
};

class LifePopUpTest : public test::SceneFixture {
protected:
    LifePopUpTest() {
        world->RegisterScene("Result", [](World&, engine::Scene&) {});
        world->OnSceneLoaded([this](engine::Scene& s, engine::LoadMode) { loads.push_back(s.name); });
        game::RegisterRewardVideos(videos);
    }
    // The world goes first: pop-ups torn down with it may still withdraw a request, and that call
    // has to find the scripted videos registered and alive. Left to the base class, the world
    // would outlive this class's members.
    ~LifePopUpTest() override {
        world.reset();
        game::UnregisterRewardVideos(videos);
    }

    // The pop-up with its fill circle and respawn button, a clock, and a level
    // controller that is never set up: only the operations called here run.
    void Build(float clockSeconds = 60) {
        LoadTestScene(
            [=, this](World& w, engine::Scene&) {
            Object& holder = w.CreateObject("Controller");
            holder.SetActive(false);
            gm = &holder.Add<GameManager>();
            auto& boards = holder.Add<game::StoryBoards>();
            boards.level = gm;
            gm->storyBoards = &boards;
            Object& clock = w.CreateObject("Clock");
            timer = &clock.Add<TimerScript>();
            timer->level = gm;
            // The clock is given neither a text nor story boards here, so these tests follow its
            // time and its expiry, not its display.
            timer->TimerTimeInSec = clockSeconds;
            popup = &w.CreateObject("SavePop");
            fill = &w.CreateObject("FillCircle", popup).Add<engine::Image>();
            fill->fillMethod = engine::FillMethod::Radial360;
            save = &popup->Add<SavePopUp>();
            save->level = gm;
            save->FillCircle = fill;
            save->Panel = popup;
            save->levelTimer = timer;
            // The seconds a granted respawn adds to a clock that has run out; a clock still
            // running gets nothing.
            save->respawnTimeBonus = 30;
            button = &w.CreateObject("WatchVideoButton", popup).Add<engine::Button>();
            // Clicks reach the pop-up through this binding by name, so the tests press the button
            // instead of calling the respawn directly.
            button->onClick.push_back(game::Bind(*save, "Respawn"));
            // Switched off only after the links are set, so that showing it later finds the
            // circle, the clock and the controller in place.
            popup->SetActive(false);
            gm->SavePop = popup;
            },
            "PopUp" + std::to_string(++builds));
        GameManager::instance = gm;
        // A checkpoint counts as passed from the start. A run-out therefore leads to the pop-up,
        // and a granted respawn shows as a change from 300 to 0.
        gm->prevSavePos = 300;
        loads.clear();
    }
    // Every video request answered at once with `answer`.
    void AnswerVideos(bool answer) {
        // The reply comes inside the request itself, so its effects are complete when Click()
        // returns. The showing flag is not raised, so no frame of the countdown is suspended.
        videos.answer = [this, answer](Object&, game::RewardVideoCallback callback) {
            ++requests;
            callback(answer);
        };
    }
    bool Failed() const { return !loads.empty() && loads.back() == "Result"; }
    float TimeScale() const { return world->GetTime().timeScale; }

    GameManager* gm = nullptr;
    TimerScript* timer = nullptr;
    Object* popup = nullptr;
    engine::Image* fill = nullptr;
    SavePopUp* save = nullptr;
    engine::Button* button = nullptr;
    std::vector<std::string> loads;
    ScriptedVideos videos;
    int requests = 0;
    int builds = 0;
};

// ---- showing and the countdown --------------------------------------------------------------

TEST_F(LifePopUpTest, ShowingThePopUpFreezesTheGame) {
    Build();
    gm->ShowLifePopup();
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(TimeScale(), 0);
    // One second is 60 frames and fills 0.9 of the circle, so the pop-up is still up when the
    // clock is checked.
    StepSeconds(1);
    EXPECT_FLOAT_EQ(timer->TimerTimeInSec, 60) << "the clock stands still behind the pop-up";
}

TEST_F(LifePopUpTest, WithNoAnswerTheLevelFailsOnTheSixtySeventhFrameAndTimeRunsAgain) {
    Build();
    gm->ShowLifePopup();
    // With 0.015 a frame, 66 frames fill 0.99 of the circle and the 67th brings 1.005, which
    // passes the full mark and fails the level.
    Step(66);
    EXPECT_FALSE(Failed());
    EXPECT_NEAR(fill->fillAmount, 66 * SavePopUp::kStepPerFrame, 1e-4) << "at 60 Hz the circle fills by one step a frame";
    EXPECT_EQ(TimeScale(), 0);
    Step(1);
    EXPECT_TRUE(Failed());
    // The failure has to undo the freeze, or the result scene would open with game time standing
    // still.
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(LifePopUpTest, TheCountdownRunsOnRealTimeAndLastsTheSameAtAnyFrameRate) {
    // The game time stands still under the pop-up; a fast display or an
    // uneven window must not hurry the player: 0.015 per 1/60 s of real time,
    // full after 1/0.9 s however the frames fall.
    struct Case { const char* display; std::vector<float> frames; };
    const Case cases[] = {
        {"60 Hz", {1.0f / 60}},
        {"144 Hz", {1.0f / 144}},
        {"uneven, 30 and 220 fps by turns", {1.0f / 30, 1.0f / 220}},
    };
    // 0.015 per 1/60 s is 0.9 of the circle per second, so it is full after 1/0.9, about 1.11 s.
    constexpr double kFullAfter = 1 / 0.9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        Build();
        gm->ShowLifePopup();
        double shown = 0;
        size_t frames = 0;
        auto frame = [&] {
            // Goes round the case's list: a single entry gives even frames, two entries alternate
            // between a long and a short one.
            const float dt = c.frames[frames++ % c.frames.size()];
            world->Frame(dt);
            shown += dt;
        };
        while (shown < 0.5) frame();
        EXPECT_NEAR(fill->fillAmount, 0.9 * shown, 1e-3) << "the circle after " << shown << " s";
        while (!Failed() && shown < 3) frame();
        // The loop above also gives up after 3 s; this tells a real failure from that limit before
        // the time is judged.
        ASSERT_TRUE(Failed());
        const float longest = *std::max_element(c.frames.begin(), c.frames.end());
        // At 144 Hz exactly 160 frames make up 1/0.9 s, so the sum may fall a hair short of it
        // through rounding; the slack allows for that. The upper limit is one frame more, the
        // longest of the case.
        EXPECT_GE(shown, kFullAfter - 1e-4);
        EXPECT_LT(shown, kFullAfter + longest) << "failed on the frame that filled the circle";
        EXPECT_EQ(TimeScale(), 1);
    }
}

// ---- respawn ----------------------------------------------------------------------------------------

TEST_F(LifePopUpTest, TheVideosAnswerDecidesTheRespawn) {
    struct Case { bool watched; float prevSavePos; bool panelShown; float timeScale; bool stopped; int respawnLines; };
    // A watched video clears the checkpoint, hides the panel, lets time run and sets Stop. A
    // refused one leaves all four as they were. The log shows the same split: one "Respawn" line
    // for a refused press, two for a granted one.
    for (Case c : {Case{true, 0, false, 1, true, 2}, Case{false, 300, true, 0, false, 1}}) {
        SCOPED_TRACE(c.watched ? "video watched" : "video refused");
        Build();
        AnswerVideos(c.watched);
        gm->ShowLifePopup();
        Step(10);
        // Opened just before the click, so the count holds only what the press and its answer log.
        engine::LogCapture log;
        ASSERT_TRUE(button->Click());
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(gm->prevSavePos, c.prevSavePos);
        EXPECT_EQ(popup->ActiveSelf(), c.panelShown);
        EXPECT_EQ(TimeScale(), c.timeScale);
        EXPECT_EQ(save->Stop, c.stopped);
        EXPECT_EQ(log.Count("Respawn"), c.respawnLines);
        // Build() does not reset this counter, so the next case would otherwise see 2.
        requests = 0;
    }
}

TEST_F(LifePopUpTest, ARefusedVideoLeavesTheCountdownRunningToFailure) {
    Build();
    AnswerVideos(false);
    gm->ShowLifePopup();
    Step(30);
    button->Click();
    // 30 frames before the press and 36 after it make 66, one short of failure. The refused press
    // has neither restarted nor delayed the count.
    Step(36);
    EXPECT_FALSE(Failed());
    Step(1);
    EXPECT_TRUE(Failed());
}

// ---- the video on screen -----------------------------------------------------------------------

TEST_F(LifePopUpTest, AVideoOnScreenThatEndsUnrewardedLetsTheCountdownGoOnAndThePlayerPressAgain) {
    Build();
    // A video that plays for 40 frames and then is closed without its reward.
    int framesLeft = -1;
    // Holds the reply while the scripted video plays, so that it can be given long after the
    // request has returned.
    game::RewardVideoCallback answer;
    videos.answer = [&](Object&, game::RewardVideoCallback callback) {
        ++requests;
        // Raising this flag is what suspends the countdown. The request alone does not, as the
        // tests that answer at once show.
        game::SetRewardVideoShowing(true);
        framesLeft = 40;
        answer = std::move(callback);
    };
    auto stepWatching = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            // Counted after the step, so a video requested between two steps covers exactly 40
            // frames. The flag is lowered before the answer is given, so the pop-up hears the
            // refusal with no video on screen.
            if (framesLeft > 0 && --framesLeft == 0) {
                game::SetRewardVideoShowing(false);
                answer(false);
            }
        }
    };
    gm->ShowLifePopup();
    stepWatching(30);
    ASSERT_TRUE(button->Click());
    stepWatching(40);
    // The count is where it stood at the press: 30 frames, or 0.45 of the circle, although 70
    // frames have run.
    EXPECT_NEAR(save->Timer, 30 * SavePopUp::kStepPerFrame, 1e-4) << "no countdown while the video showed";
    EXPECT_TRUE(popup->ActiveSelf());
    stepWatching(20);
    EXPECT_NEAR(save->Timer, 50 * SavePopUp::kStepPerFrame, 1e-4) << "the countdown goes on after a refused video";
    ASSERT_TRUE(button->Click()) << "the player may ask again";
    EXPECT_EQ(requests, 2);
    // The second video takes another 40 frames that do not count. The frames that do are 30 + 20 +
    // 16 = 66, and the next one fails the level.
    stepWatching(40);
    EXPECT_FALSE(Failed());
    stepWatching(16);
    EXPECT_FALSE(Failed());
    stepWatching(1);
    EXPECT_TRUE(Failed()) << "67 frames of countdown seen in all";
}

TEST_F(LifePopUpTest, APopUpLeftWithItsAnswerOwedWithdrawsItsRequest) {
    Build();
    // Takes the request and drops the callback, so the pop-up is still waiting for an answer when
    // its scene is left.
    videos.answer = [&](Object&, game::RewardVideoCallback) { ++requests; };
    gm->ShowLifePopup();
    ASSERT_TRUE(button->Click());
    ASSERT_EQ(requests, 1);
    world->LoadScene("Result");
    Step(2);
    // The list must hold this one entry: the request is withdrawn exactly once, in the name of the
    // pop-up's own object, the same one that asked.
    EXPECT_EQ(videos.withdrawn, std::vector<Object*>{popup}) << "the answer would reach a pop-up that is gone";
}

TEST_F(LifePopUpTest, WithNoPromotionManagerTheRequestIsSkippedAndTheCountdownGoesOn) {
    Build();
    // Takes the fixture's videos away after the build, so the press finds nobody to ask.
    game::UnregisterRewardVideos(videos);
    gm->ShowLifePopup();
    Step(10);
    engine::LogCapture log;
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(log.Count("rewarded video: no promotion manager to show one for \"SavePop\"; nothing is shown"), 1);
    EXPECT_FALSE(game::IsRewardVideoShowing());
    // 10 frames before the press and 56 after it are 66 again, so the skipped request costs the
    // countdown nothing.
    Step(56);
    EXPECT_FALSE(Failed());
    Step(1);
    EXPECT_TRUE(Failed());
    // Puts the fixture's registration back, so that its destructor unregisters something that is
    // registered.
    game::RegisterRewardVideos(videos);
}

TEST_F(LifePopUpTest, APopUpShownAgainAfterARespawnWaitsWithoutACountdown) {
    Build();
    AnswerVideos(true);
    gm->ShowLifePopup();
    Step(20);
    button->Click();
    // Twenty frames stand for 0.3 of the circle. The value is kept through the respawn, and Stop
    // stays set, so showing the pop-up again neither resets the count nor resumes it.
    const float progress = save->Timer;
    gm->prevSavePos = 600;  // a later checkpoint
    gm->ShowLifePopup();
    // Three times the 67 frames a running countdown would need.
    Step(200);
    EXPECT_FALSE(Failed());
    EXPECT_FLOAT_EQ(save->Timer, progress);
    EXPECT_TRUE(popup->ActiveSelf());
}

TEST_F(LifePopUpTest, ARespawnForARunOutClockGivesTheClockTimeBack) {
    struct Case { float clockSeconds; bool expired; float after; };
    for (Case c : {Case{0.01f, true, 30}, Case{60, false, 60}}) {
        SCOPED_TRACE(c.expired ? "clock ran out" : "clock still running");
        Build(c.clockSeconds);
        AnswerVideos(true);
        Step(2);
        ASSERT_EQ(timer->HasExpired(), c.expired);
        world->GetTime().timeScale = 0;
        // The pop-up is shown by hand with time frozen, so a clock that has not run out can be
        // tried as well, without waiting for the scheduled call.
        popup->SetActive(true);
        // Read before the click because the bonus is added to what the clock holds, not put in its
        // place. After two frames that is 0.01 - 2/60, about -0.02, which becomes about 29.98; the
        // running clock stays near 59.97.
        const float before = timer->TimerTimeInSec;
        button->Click();
        EXPECT_FALSE(timer->HasExpired());
        EXPECT_NEAR(timer->TimerTimeInSec, c.expired ? before + 30 : before, 1e-4);
        EXPECT_NEAR(timer->TimerTimeInSec, c.after, 0.1f);
    }
}

TEST_F(LifePopUpTest, AClockRunOutAfterACheckpointIsWonBackByAVideoAndTheRideGoesOn) {
    Build(0.01f);
    AnswerVideos(true);
    // Two frames to run out and decide, then the 3 s delay: about 3.03 s, inside the limit of 3.2
    // s.
    EXPECT_TRUE(StepUntil([&] { return popup->ActiveSelf(); }, 3.2f)) << "run out, pop-up 3 s later";
    button->Click();
    StepSeconds(20);
    EXPECT_FALSE(Failed()) << "the clock has 30 s again";
    // Of the 30 s about 10 are left, and the failure follows 1 s after the run-out, so the result
    // scene is due after about 11 s.
    EXPECT_TRUE(StepUntil([&] { return Failed(); }, 11.5f))
        << "no checkpoint since the respawn: the next run-out fails the level";
}

// ---- the game scene ----------------------------------------------------------------------------------

class LifePopUpGameSceneTest : public test::SceneFixture {
protected:
    // The scenes are registered with this data. The destructor therefore resets the world while
    // the data member still exists.
    LifePopUpGameSceneTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
    }
    ~LifePopUpGameSceneTest() override {
        world.reset();
        game::UnregisterRewardVideos(videos);
    }
    /// The level, with the scripted videos in place of the promotion
    /// manager's (the scene builds the shell when the run has none).
    GameManager& StartLevel(int level) {
        // The choice of level goes through the store, so it has to be there before the scene is
        // built.
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Game");
        // Builds the scene without running a frame, so the scripted videos are in place before the
        // level takes its first step. Registering them any earlier would come before the scene's
        // own shell.
        world->ApplyPendingSceneChange();
        game::RegisterRewardVideos(videos);
        return *GameManager::instance;
    }
    game::GameData data;
    ScriptedVideos videos;
};

TEST_F(LifePopUpGameSceneTest, ThePopUpAndTheClockAreWiredToTheLevelController) {
    GameManager& gm = StartLevel(3);
    Step();
    ASSERT_NE(gm.SavePop, nullptr);
    EXPECT_FALSE(gm.SavePop->ActiveSelf());
    auto* save = gm.SavePop->Get<SavePopUp>();
    ASSERT_NE(save, nullptr) << "the countdown sits on the pop-up itself";
    ASSERT_NE(save->FillCircle, nullptr);
    EXPECT_EQ(save->FillCircle->fillMethod, engine::FillMethod::Radial360);
    EXPECT_EQ(save->Panel, gm.SavePop);
    ASSERT_NE(save->levelTimer, nullptr);
    EXPECT_FLOAT_EQ(save->respawnTimeBonus, data.extras.clock.respawnBonusSeconds);
    // Level 3 is entry 2 of a list counted from zero. The tolerance covers the one frame that has
    // already run.
    EXPECT_NEAR(save->levelTimer->TimerTimeInSec, data.extras.clock.levelSeconds[2], 0.1f);
    EXPECT_FALSE(save->levelTimer->Is_Stop);

    gm.prevSavePos = 250;
    gm.ShowLifePopup();
    Step(5);
    EXPECT_EQ(world->GetTime().timeScale, 0);
    Object* watch = gm.SavePop->FindChild("WatchVideoButton");
    ASSERT_NE(watch, nullptr);
    // Grants the reward within the click, so the checks that follow need no further step.
    videos.answer = [](Object&, game::RewardVideoCallback callback) { callback(true); };
    EXPECT_TRUE(watch->Get<engine::Button>()->Click());
    EXPECT_FALSE(gm.SavePop->ActiveSelf());
    EXPECT_EQ(gm.prevSavePos, 0);
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

TEST_F(LifePopUpGameSceneTest, UnansweredThePopUpOpensTheResultScene) {
    GameManager& gm = StartLevel(2);
    Step();
    gm.prevSavePos = 250;
    gm.ShowLifePopup();
    Step(66);
    // After 66 frames the level is still open. From the next step on the controller belongs to a
    // scene that has been left, so the reason is read from the static lastRun.
    ASSERT_EQ(world->ActiveScene()->name, "Game");
    Step(1);
    EXPECT_EQ(world->ActiveScene()->name, "Result");
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_EQ(GameManager::lastRun.failReason, game::FailReason::SecondChanceUnused);
}

}  // namespace
