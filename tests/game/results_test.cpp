// The results page on the real "Result" scene after a finished run: paying
// and unlocking on completion (once), nothing on failure, and the retry,
// next and home buttons with their 1.2 s delay and the menu page they choose.

#include "frontend_fixture.h"

#include <game/frontend/menu_manager.h>
#include <game/frontend/results.h>

#include <game/combat/bike_control.h>

#include <engine/physics.h>
#include <engine/store.h>

#include <algorithm>
#include <optional>

namespace {

using game::GameManager;
using game::frontend::Menu;
using game::frontend::MenuManager;
using game::frontend::Results;

// Most tests start straight from a finished run through `OpenResults`; a few play the "Game" scene
// to its end to check that the two scenes fit together.
class ResultsTest : public test::FrontendFixture {
protected:
    // The finished run as the level controller leaves it for the results page.
    Results& OpenResults(bool completed, int level) {
        // Set before the scene loads, because the page works from this static record. The reason
        // for a failure is left at its default here, so the test about reasons fills in the record
        // itself.
        GameManager::lastRun = {level, completed};
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Result");
        world->ApplyPendingSceneChange();
        // One frame lets the page start, so the outcome has already been paid by the time the
        // reference is returned.
        Step();
        return *world->FindComponent<Results>();
    }
    // Levels count from 1 and the table from 0, so level 3 reads entry 2. Level 0 is not valid
    // here.
    int Reward(int level) const { return data.frontend.levels[level - 1].reward; }
    void SetStoryFlags(int value) {
        // The first flag's key carries no number; the others run from "popUp2" to "popUp20",
        // twenty keys in all.
        store.SetInt("popUp", value);
        for (int board = 2; board <= 20; ++board) store.SetInt("popUp" + std::to_string(board), value);
    }
};

TEST_F(ResultsTest, CompletionPaysTheLevelsRewardAndUnlocksOnlyFromTheHighestLevel) {
    struct Case { int level; int unlockedBefore; int unlockedAfter; };
    // Only finishing the highest unlocked level unlocks another: 3 of 3 gives 4. Replaying 3 with
    // 7 unlocked changes nothing, and neither does level 6 with only 5 unlocked. The reward is
    // paid in all of them.
    const Case cases[] = {{3, 3, 4}, {3, 7, 7}, {1, 1, 2}, {15, 15, 16}, {6, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + std::to_string(c.unlockedBefore) + " unlocked");
        // Balance and progress are reset for each case, so the expected total is 100 plus a single
        // reward.
        store.SetInt("TotalMoney", 100);
        store.SetInt("LevelsUnlocked", c.unlockedBefore);
        Results& page = OpenResults(true, c.level);
        EXPECT_TRUE(page.LCPanel->ActiveSelf());
        EXPECT_FALSE(page.LFPanel->ActiveSelf());
        EXPECT_EQ(store.GetInt("TotalMoney"), 100 + Reward(c.level));
        EXPECT_EQ(store.GetInt("LevelsUnlocked"), c.unlockedAfter);
        EXPECT_EQ(page.RewardText->text, std::to_string(Reward(c.level)));
        EXPECT_EQ(page.ScoreText->text, std::to_string(data.frontend.levels[c.level - 1].score));
        EXPECT_EQ(page.TotalText->text, std::to_string(100 + Reward(c.level)));
    }
}

TEST_F(ResultsTest, TheRewardIsAddedToWhatTheBalanceReallyHolds) {
    using Value = engine::Store::Value;
    using namespace std::string_literals;
    const int reward = Reward(2);
    struct Case {
        const char* what;
        Value stored;
        int32_t balanceAfter;
        /// What is kept under "TotalMoney.invalid"; absent when nothing is set aside.
        std::optional<Value> setAside;
    };
    // Decimal text counts as its number, and a sum past the 32-bit limit stops at `INT32_MAX`
    // instead of wrapping. An unusable balance counts as zero, so the reward alone remains.
    // Unusable text is also kept under the second key, but a negative number is not.
    const Case cases[] = {
        {"a balance held as a decimal text", "5000"s, 5000 + reward, std::nullopt},
        {"a balance at the 32-bit limit", INT32_MAX, INT32_MAX, std::nullopt},
        {"a balance just under the limit", INT32_MAX - 1, INT32_MAX, std::nullopt},
        {"a balance that is no number", "lots"s, reward, "lots"s},
        {"a text past 32 bits", "9999999999"s, reward, "9999999999"s},
        {"a negative balance", -500, reward, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwritten for each case, so a value set aside by an earlier one cannot be mistaken for
        // this one's.
        store.SetString("TotalMoney.invalid", "");
        // Stored with the case's own type, since reading a balance held as text is part of what is
        // tested.
        if (const int32_t* i = std::get_if<int32_t>(&c.stored)) store.SetInt("TotalMoney", *i);
        else store.SetString("TotalMoney", std::get<std::string>(c.stored));
        store.SetInt("LevelsUnlocked", 2);
        Results& page = OpenResults(true, 2);
        // Written back as an integer, whatever it was read from.
        EXPECT_EQ(store.GetInt("TotalMoney", -1), c.balanceAfter);
        EXPECT_EQ(page.TotalText->text, std::to_string(c.balanceAfter));
        // A damaged balance does not hold back the unlock.
        EXPECT_EQ(store.GetInt("LevelsUnlocked"), 3);
        // Entries are compared as typed values, which also shows that the text was set aside as
        // text.
        const auto entries = store.Entries();
        auto aside = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& e) { return e.first == "TotalMoney.invalid"; });
        ASSERT_NE(aside, entries.end());
        EXPECT_EQ(aside->second, c.setAside.value_or(Value{""s}));
    }
}

// Goes through the real level, so it checks that the level controller leaves a record the results
// page can pay from.
TEST_F(ResultsTest, ALevelWonInTheGameSceneIsPaidOnTheResultsPage) {
    store.SetInt("SelectedLevel", 3);
    store.SetInt("LevelsUnlocked", 3);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    Step();
    GameManager& level = *GameManager::instance;
    // The flag is set by hand in place of riding the level, then the controller's own completion
    // runs.
    level.LevelCompleted = true;
    level.LevelComplete();
    Step();
    ASSERT_EQ(loads.back(), "Result");
    // The first step brought the scene in; this one lets the page run before its panel and payment
    // are read.
    Step();
    Results& page = *world->FindComponent<Results>();
    EXPECT_TRUE(page.LCPanel->ActiveSelf());
    // No balance was stored beforehand, so the total is the reward alone.
    EXPECT_EQ(store.GetInt("TotalMoney"), Reward(3));
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 4);
}

TEST_F(ResultsTest, ALevelFailedInTheGameSceneShowsTheFailurePanel) {
    store.SetInt("SelectedLevel", 2);
    store.SetInt("LevelsUnlocked", 2);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    Step();
    // Called directly; the wait below covers the change to the results scene.
    GameManager::instance->LevelFail();
    StepSeconds(0.1f);
    Results& page = *world->FindComponent<Results>();
    EXPECT_TRUE(page.LFPanel->ActiveSelf());
    EXPECT_EQ(store.GetInt("TotalMoney"), 0);
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 2);
}

TEST_F(ResultsTest, TheFailurePanelSaysWhyTheLevelWasLost) {
    using game::FailReason;
    struct Case { FailReason reason; const char* says; };
    // Fragments are enough, since the check below searches the panel's text for them and the rest
    // of the sentence may change.
    for (Case c : {Case{FailReason::CrashedBeforeCheckpoint, "crashed before reaching a checkpoint"},
                   Case{FailReason::TimeRanOut, "time ran out"}, Case{FailReason::TooFewKills, "Too few riders"},
                   Case{FailReason::HealthExhausted, "health ran out"},
                   Case{FailReason::SecondChanceUnused, "second chance ran out"},
                   Case{FailReason::BossNotBeaten, "The boss got away"}}) {
        SCOPED_TRACE(c.says);
        GameManager::lastRun = {4, false, c.reason};
        store.SetInt("SelectedLevel", 4);
        world->LoadScene("Result");
        world->ApplyPendingSceneChange();
        Step();
        Results& page = *world->FindComponent<Results>();
        // Must hold before the text is dereferenced below.
        ASSERT_NE(page.FailReasonText, nullptr);
        EXPECT_TRUE(page.FailReasonText->GetObject().ActiveInHierarchy());
        EXPECT_NE(page.FailReasonText->text.find(c.says), std::string::npos) << page.FailReasonText->text;
    }
}

TEST_F(ResultsTest, AFinishCrossedShortOfTheTargetSaysWhatWasMissing) {
    // A boss level's target is its boss: the panel says he got away, not
    // that too few riders fell, which its HUD never counted.
    struct Case { int level; const char* says; };
    // Levels 5, 10 and 15 have a boss as their target and 3 and 12 a number of riders, so both
    // messages are covered.
    for (Case c : {Case{3, "Too few riders taken down at the finish"}, Case{12, "Too few riders taken down at the finish"},
                   Case{5, "The boss got away"}, Case{10, "The boss got away"}, Case{15, "The boss got away"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        store.SetInt("SelectedLevel", c.level);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        Step();
        GameManager& gm = *GameManager::instance;
        // With no kills the target is certainly missed, for either kind of level.
        ASSERT_EQ(gm.KillsCount, 0);
        // Hands the finish line's collider straight to the handler, which stands for the bike
        // touching it without a ride.
        gm.Bike_Control->OnTriggerStay(*gm.FinishPoint->Get<engine::BoxCollider>());
        ASSERT_FALSE(gm.LevelCompleted);
        // The failure does not change scenes at once, so frames are stepped until it does, for at
        // most 1.5 s.
        ASSERT_TRUE(StepUntil([&] { return world->ActiveScene()->name == "Result"; }, 1.5f));
        Step();
        Results& page = *world->FindComponent<Results>();
        EXPECT_TRUE(page.LFPanel->ActiveSelf());
        EXPECT_EQ(page.FailReasonText->text, c.says);
    }
}

TEST_F(ResultsTest, TheOutcomeIsPaidOnceHoweverLongThePageStays) {
    store.SetInt("LevelsUnlocked", 2);
    OpenResults(true, 2);
    // Three seconds of frames would show a payment or unlock that is repeated while the page
    // updates.
    StepSeconds(3);
    EXPECT_EQ(store.GetInt("TotalMoney"), Reward(2));
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 3);
}

TEST_F(ResultsTest, FailurePaysNothingAndUnlocksNothing) {
    store.SetInt("TotalMoney", 40);
    // Level 4 is the highest unlocked here, so a wrongly granted unlock would show up as 5.
    store.SetInt("LevelsUnlocked", 4);
    Results& page = OpenResults(false, 4);
    EXPECT_TRUE(page.LFPanel->ActiveSelf());
    EXPECT_FALSE(page.LCPanel->ActiveSelf());
    EXPECT_EQ(store.GetInt("TotalMoney"), 40);
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 4);
}

TEST_F(ResultsTest, NextOpensTheMenuOnTheBikePageOnePointTwoSecondsLater) {
    store.SetInt("LevelsUnlocked", 1);
    Results& page = OpenResults(true, 1);
    // Opening the page loaded a scene itself, so the list is emptied to leave only what the button
    // causes.
    loads.clear();
    ASSERT_TRUE(Click(*page.LCPanel, "NextButton"));
    // The menu page is chosen at the press, well before the menu loads and reads it.
    EXPECT_EQ(MenuManager::DefaultMenu, Menu::CarSelection);
    EXPECT_TRUE(page.LoadingPanel->ActiveSelf());
    // 1.15 s is just short of the delay, and the further 0.1 s reaches 1.25 s, just past it.
    StepSeconds(1.15f);
    EXPECT_TRUE(loads.empty()) << "not before 1.2 s";
    StepSeconds(0.1f);
    ASSERT_EQ(loads, (std::vector<std::string>{"Menu"}));
    Step();
    EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), static_cast<int>(Menu::CarSelection));
    EXPECT_EQ(store.GetInt("TotalMoney"), Reward(1)) << "the menu does not pay again";
}

TEST_F(ResultsTest, OnlyTheFirstButtonPressedLeavesThePage) {
    store.SetInt("LevelsUnlocked", 1);
    Results& page = OpenResults(true, 1);
    loads.clear();
    ASSERT_TRUE(Click(*page.LCPanel, "NextButton"));
    // A double tap, then a change of mind while the page is leaving.
    Click(*page.LCPanel, "NextButton");
    // Results of these clicks are not checked: whether a button takes the click is open, as long
    // as it changes nothing.
    Click(*page.LCPanel, "HomeButton");
    Click(*page.LCPanel, "RetryButton");
    // Home would have chosen the main page, so this shows that the first press still stands.
    EXPECT_EQ(MenuManager::DefaultMenu, Menu::CarSelection);
    // Goes well beyond 1.2 s, so a second load started by a later press would be in the list too.
    StepSeconds(1.5f);
    EXPECT_EQ(loads, (std::vector<std::string>{"Menu"}));
}

TEST_F(ResultsTest, HomeOpensTheMenuOnTheMainPageEvenAfterAnEarlierNext) {
    for (bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "after a completion" : "after a failure");
        // The value is static and outlives a page, so it is set to what an earlier Next leaves
        // behind. Home must overwrite it rather than count on a default.
        MenuManager::DefaultMenu = Menu::CarSelection;
        Results& page = OpenResults(completed, 2);
        // Each panel has its own "HomeButton", so the one on the visible panel is pressed.
        engine::Object& panel = completed ? *page.LCPanel : *page.LFPanel;
        loads.clear();
        ASSERT_TRUE(Click(panel, "HomeButton"));
        EXPECT_EQ(MenuManager::DefaultMenu, Menu::MainMenu);
        EXPECT_TRUE(page.LoadingPanel->ActiveSelf());
        StepSeconds(1.25f);
        ASSERT_EQ(loads, (std::vector<std::string>{"Menu"}));
        Step();
        EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), static_cast<int>(Menu::MainMenu));
    }
}

TEST_F(ResultsTest, RetryGoesThroughLoadingBackToTheGameAndKeepsTheStoryFlags) {
    SetStoryFlags(1);
    Results& page = OpenResults(false, 5);
    loads.clear();
    ASSERT_TRUE(Click(*page.LFPanel, "RetryButton"));
    EXPECT_TRUE(page.LoadingPanel->ActiveSelf());
    StepSeconds(1.25f);
    ASSERT_EQ(loads, (std::vector<std::string>{"Loading"}));
    // Retry loads the "Loading" scene and names the game as the scene to follow, while the
    // selected level stays as it was.
    EXPECT_EQ(game::Loading::LevelToLoad, "Game");
    EXPECT_EQ(store.GetInt("SelectedLevel"), 5);
    EXPECT_EQ(store.GetInt("popUp"), 1);
    // The first and last keys are checked as samples of the whole set.
    EXPECT_EQ(store.GetInt("popUp20"), 1);
}

TEST_F(ResultsTest, HomeGoesThroughTheMenuWhichClearsTheStoryFlags) {
    SetStoryFlags(1);
    Results& page = OpenResults(true, 2);
    ASSERT_TRUE(Click(*page.LCPanel, "HomeButton"));
    // Long enough for the 1.2 s delay and for the menu to start, which is where the flags are
    // cleared.
    StepSeconds(1.3f);
    EXPECT_EQ(store.GetInt("popUp"), 0);
    EXPECT_EQ(store.GetInt("popUp20"), 0);
}

TEST_F(ResultsTest, MoreGamesOpensTheStoreLink) {
    Results& page = OpenResults(false, 1);
    ASSERT_TRUE(Click(*page.LFPanel, "MoreGamesButton"));
    // The link opens within the click, with no delay or frame needed, unlike the buttons that
    // leave the page.
    EXPECT_EQ(platform.OpenedURLs(), (std::vector<std::string>{"market://search?q=pub:Quorvel"}));
}

}  // namespace
