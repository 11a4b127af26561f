// Game services: the sign-in on the first and later launches, the
// achievement check by level, the score submission, the local provider's
// screens and state file, and services.json.

#include "services_fixture.h"

#include "data_fixture.h"

#include <game/core/seams/promo_hooks.h>
#include <game/frontend/results.h>
#include <game/promo/menu_ad_page.h>
#include <game/promo/web_view_controller.h>
#include <game/core/json_reader.h>
#include <game/services/services_screens.h>

#include <engine/log.h>

#include <sqlite3.h>

#include <fstream>
#include <limits>

namespace {

using game::seams::PageType;
using game::services::LocalGameServices;
using game::services::PlayServicesController;

// Drives the services through a launched world and checks the traces an action leaves in the
// provider, the key-value store, the log and the objects on screen. The path is mostly the same:
// launch, open the menu, press buttons by object name, step some frames, then look. The controller
// reaches the provider through its `client` pointer, so a test that replaces `games` must set that
// pointer again before the controller is used. The data tests at the end need no world: they
// change services.json in the fixture's directory and compare the start of the loader's error with
// the expected text.
class GameServicesTest : public test::ServicesFixture {
protected:
    // Follows the static instance without a check, so call it only after a Launch has put a
    // controller there.
    PlayServicesController& Controller() { return *PlayServicesController::instance; }
    bool DialogShown() { return world->Find("SignInDialog") != nullptr; }
    // False when the object is missing, has no button, or the click itself reports false. Tests
    // wrap it in ASSERT_TRUE, so a missing button ends the test at the press and not at some later
    // check.
    bool Press(const char* name) {
        engine::Object* o = world->Find(name);
        return o && o->Get<engine::Button>() && o->Get<engine::Button>()->Click();
    }
    /// Launches, opens the menu and answers the sign-in dialog.
    void LaunchSignedIn() {
        Launch();
        OpenMenu();
        Step();
        // A failed ASSERT returns from this helper only; the test that called it carries on with
        // its next line.
        ASSERT_TRUE(Press("SignInButton"));
        Step(2);
        ASSERT_TRUE(games->IsAuthenticated());
    }
    // One flag per achievement in the provider's order, so an index here is the slot number that
    // the tests compare with.
    std::vector<bool> Unlocked() {
        std::vector<bool> unlocked;
        for (const auto& row : games->Achievements()) unlocked.push_back(row.unlocked);
        return unlocked;
    }
};

TEST_F(GameServicesTest, FirstLaunchSignsInFromTheDialogAndLaterLaunchesSilently) {
    engine::LogCapture log;
    Launch();
    // Launching alone shows nothing. The offer comes from the menu's page action, so the dialog is
    // looked for again after OpenMenu and a step.
    EXPECT_FALSE(DialogShown());
    OpenMenu();
    Step();
    ASSERT_TRUE(DialogShown()) << "the menu's first page action offers the sign-in";
    EXPECT_EQ(world->Find("SignInDialog")->FindDescendant("Player")->Get<engine::Text>()->text, "Play as rider");
    ASSERT_TRUE(Press("SignInButton"));
    Step(2);
    EXPECT_FALSE(DialogShown());
    // The flag is stored as the text "true", not as a number, and it has to be there for the
    // second launch below to skip the dialog.
    EXPECT_EQ(store.GetString("IsGoogleAuthenticate"), "true");
    EXPECT_TRUE(log.Contains(" Signed in!"));

    // A new start: the flag and the provider's file make it silent.
    log.Clear();
    Launch();
    // The new run starts signed out in spite of the stored flag. The silent sign-in happens later,
    // once the menu has opened, which is why the log is checked on both sides of OpenMenu.
    EXPECT_TRUE(log.Contains("---------- play services authenticated=false"));
    OpenMenu();
    Step(2);
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(games->IsAuthenticated());
    EXPECT_TRUE(log.Contains(" Signed in!"));
}

// Two memories are told apart here: IsCheckedSignIn, which lasts for one run, and the stored flag,
// which lasts across runs. Declining sets the first and does not write the second.
TEST_F(GameServicesTest, NotNowLeavesTheFlagAndTheMenuDoesNotAskAgainThisRun) {
    engine::LogCapture log;
    Launch();
    OpenMenu();
    Step();
    ASSERT_TRUE(Press("NotNowButton"));
    Step(2);
    // The key is absent, not "false": a refusal writes nothing to the store.
    EXPECT_FALSE(store.HasKey("IsGoogleAuthenticate"));
    EXPECT_TRUE(log.Contains("Sign-in failed"));
    // Set although the sign-in failed, because it records that the automatic attempt was made and
    // not how it ended.
    EXPECT_TRUE(Controller().IsCheckedSignIn);
    OpenMenu();
    Step(2);
    EXPECT_FALSE(DialogShown()) << "the automatic sign-in runs once per run";
    // The next start offers it again.
    Launch();
    OpenMenu();
    Step();
    EXPECT_TRUE(DialogShown());
}

// Each tap of the back key must be taken by exactly one layer. The test stacks the layers and
// watches showExitView to see whether a tap also reached the menu beneath.
TEST_F(GameServicesTest, TheBackKeyClosesThePlatformsScreensBeforeTheMenuOffersToQuit) {
    Launch();
    OpenMenu();
    Step();
    ASSERT_TRUE(DialogShown());
    ASSERT_TRUE(game::promo::WebViewController::instance);
    const game::promo::WebViewController& bridge = *game::promo::WebViewController::instance;
    // Under the menu's advertisement page the dialog is out of reach: the
    // back key is the menu's, as it is over that page.
    ASSERT_TRUE(game::promo::MenuAdPage::instance);
    // With the advertisement page up, the first tap opens the exit view and the second closes it,
    // while the dialog stays where it was. Only after the page is closed does the third tap reach
    // the dialog.
    game::promo::MenuAdPage::instance->showMenuAd();
    TapKey("escape");
    EXPECT_TRUE(DialogShown());
    EXPECT_TRUE(bridge.showExitView);
    TapKey("escape");
    EXPECT_FALSE(bridge.showExitView);
    game::promo::MenuAdPage::instance->Close();

    TapKey("escape");
    EXPECT_FALSE(DialogShown()) << "the back key answers the sign-in NOT NOW";
    EXPECT_FALSE(bridge.showExitView);
    EXPECT_FALSE(store.HasKey("IsGoogleAuthenticate"));

    // The tap above declined the sign-in, so this press cannot open the achievements yet. It
    // brings the sign-in dialog back, and that is where the SignInButton pressed next comes from.
    ASSERT_TRUE(Press("AchievementsButton"));
    Step();
    ASSERT_TRUE(Press("SignInButton"));
    Step(2);
    for (const char* page : {"AchievementsButton", "LeaderboardButton"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(Press(page));
        Step(2);
        // The first letter of the button's name picks both the page to expect and the key to close
        // it with, so the loop covers "escape" on the achievements and "pad b" on the leaderboard.
        const char* shown = page[0] == 'A' ? "AchievementsPage" : "LeaderboardPage";
        ASSERT_TRUE(world->Find(shown));
        TapKey(page[0] == 'A' ? "escape" : "pad b");
        EXPECT_FALSE(world->Find(shown)) << "the back key closes the page";
        EXPECT_FALSE(bridge.showExitView) << "and does not also offer to quit";
    }
    // The control for the checks above: the same key does open the exit view when no services
    // screen is there to take it, so the false results in the loop mean something.
    TapKey("escape");
    EXPECT_TRUE(bridge.showExitView) << "on the main page with nothing over it the back key offers to quit";
}

// Both buttons are tried signed out, and each leaves its own log line. The automatic offer is
// declined first, so a dialog seen afterwards can only come from the button.
TEST_F(GameServicesTest, ScreensWhileSignedOutStartASignInInstead) {
    engine::LogCapture log;
    Launch();
    OpenMenu();
    Step();
    ASSERT_TRUE(Press("NotNowButton"));
    Step();
    ASSERT_TRUE(Press("LeaderboardButton"));
    Step();
    EXPECT_TRUE(DialogShown());
    EXPECT_FALSE(world->Find("LeaderboardPage"));
    EXPECT_TRUE(log.Contains("Cannot show leaderboard: not authenticated"));
    // The dialog that the leaderboard button opened is answered before the next button is tried,
    // so the two attempts do not overlap.
    ASSERT_TRUE(Press("NotNowButton"));
    Step();
    ASSERT_TRUE(Press("AchievementsButton"));
    Step();
    EXPECT_TRUE(log.Contains("Cannot show Achievements, not logged in"));
    ASSERT_TRUE(Press("SignInButton"));
    Step();
    // Pressed again after signing in, the button opens the screen.
    ASSERT_TRUE(Press("AchievementsButton"));
    Step();
    EXPECT_TRUE(world->Find("AchievementsPage"));
    ASSERT_TRUE(Press("ServicesBackButton"));
    Step();
    EXPECT_FALSE(world->Find("AchievementsPage"));
}

// The slot is the index at which the checked level first stands in the list. With {3, 3, 7},
// checking 3 unlocks slot 0 and leaves slot 1 locked. With {9, 4, 4, 4}, checking 4 and then 9
// unlocks slots 1 and 0, so the list need not be sorted. A level that is not listed, such as 16 in
// {2, 5}, unlocks nothing.
TEST_F(GameServicesTest, AchievementSlotsFollowTheFirstPositionOfTheLevel) {
    LaunchSignedIn();
    struct Case {
        std::vector<int> levels;
        std::vector<int> checks;
        std::vector<int> slots;  // unlocked afterwards
    };
    const std::vector<Case> cases = {
        {{2, 5}, {2}, {0}},
        {{2, 5}, {5}, {1}},
        {{2, 5}, {3, 4, 16}, {}},
        {{3, 3, 7}, {3}, {0}},
        {{9, 4, 4, 4}, {4, 9}, {0, 1}},
    };
    for (const Case& c : cases) {
        // A fresh provider file per case.
        games.reset();
        std::filesystem::remove(GamesPath());
        games = std::make_unique<LocalGameServices>(GamesPath(), "rider", data.services);
        Controller().client = games.get();
        // Stands in for the dialog: the sign-in is started and then answered directly, without a
        // button press or a frame. Without it the checks below would be made signed out and unlock
        // nothing.
        games->Authenticate(false, nullptr);
        games->AnswerSignIn(true);
        // Overrides the list that came from services.json. Lists shorter than the ten slots are
        // fine here; the slots past the end simply stay locked.
        Controller().UnlockAchievementsInLvls = c.levels;
        for (int level : c.checks) Controller().Check_UnlockAchievement(level);
        // Starts with all ten slots locked and sets only the listed ones, so the comparison also
        // catches a slot that was unlocked by mistake.
        std::vector<bool> expected(10, false);
        for (int slot : c.slots) expected[slot] = true;
        EXPECT_EQ(Unlocked(), expected) << "levels " << ::testing::PrintToString(c.levels) << " checks "
                                        << ::testing::PrintToString(c.checks);
    }
}

// A report made while signed out must leave no trace in the provider. The achievement is then
// earned by checking the same level again after the sign-in.
TEST_F(GameServicesTest, SignedOutReportsAreDroppedAndMadeAgainLater) {
    Launch();
    Controller().UnlockAchievementsInLvls = {2, 5};
    Controller().Check_UnlockAchievement(2);
    Controller().SubmitScoreToLB(500);
    Step();
    EXPECT_EQ(Unlocked(), std::vector<bool>(10, false));
    EXPECT_TRUE(games->TopScores(10).empty());
    // Signs in the provider directly, with the controller and world still running, so the only
    // thing that changes between the two checks of level 2 is the signed-in state.
    games->Authenticate(false, nullptr);
    games->AnswerSignIn(true);
    Controller().Check_UnlockAchievement(2);
    Step();
    EXPECT_TRUE(Unlocked()[0]);
}

// The zero is filtered by the level-complete page action and not by the submission itself:
// SubmitScoreToLB called by name accepts 0, as the next test shows. Of 0, 120, 0 and 80 only two
// get through, which both the table and the log count confirm.
TEST_F(GameServicesTest, TheLevelCompletePageActionSubmitsOnlyAScoreAboveZero) {
    engine::LogCapture log;
    LaunchSignedIn();
    for (int score : {0, 120, 0, 80}) game::seams::ReportPage(*world, PageType::LC, 1, score);
    Step();
    const auto scores = games->TopScores(10);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].score, 120);
    EXPECT_EQ(scores[1].score, 80);
    EXPECT_EQ(scores[0].name, "rider");
    EXPECT_EQ(log.Count("Score submitted to LB true"), 2);
    // A failed run's page action reports nothing.
    game::seams::ReportPage(*world, PageType::LF, 2, 300);
    EXPECT_EQ(games->TopScores(10).size(), 2u);
}

// Calls the operations by their text names through the type's table, with values a direct caller
// would not normally pass. A refusal has three parts: Call returns false, one log line names the
// operation, and the provider is left unchanged.
TEST_F(GameServicesTest, NumbersCalledByNameOutsideWhatTheOperationsTakeChangeNothing) {
    LaunchSignedIn();
    Controller().UnlockAchievementsInLvls = {2, 16};
    engine::LogCapture log;
    struct Case {
        const char* operation;
        int value;
    };
    // The extremes of int are included because arithmetic on them, such as adding or subtracting
    // one, would overflow.
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const Case refused[] = {
        {"Check_UnlockAchievement", 0},  {"Check_UnlockAchievement", 17},   {"Check_UnlockAchievement", -2},
        {"Check_UnlockAchievement", most}, {"Check_UnlockAchievement", least}, {"SubmitScoreToLB", -5},
        {"SubmitScoreToLB", least},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.value));
        log.Clear();
        // The extra parentheses are needed. The preprocessor does not treat braces as grouping, so
        // the comma inside the initializer would otherwise split the macro's argument in two.
        EXPECT_FALSE((engine::BoundOperation{&Controller(), Controller().Type().Find(c.operation)}.Call(c.value)));
        EXPECT_EQ(log.Count("ignored"), 1);
        EXPECT_NE(log.Lines().at(0).find(std::string("PlayServicesController.") + c.operation), std::string::npos);
    }
    Step();
    EXPECT_EQ(Unlocked(), std::vector<bool>(10, false));
    EXPECT_TRUE(games->TopScores(10).empty());

    // The ends of what they take: one past the last level unlocks the last listed slot; a balance of 0 is a score.
    EXPECT_TRUE((engine::BoundOperation{&Controller(), Controller().Type().Find("Check_UnlockAchievement")}.Call(16)));
    EXPECT_TRUE((engine::BoundOperation{&Controller(), Controller().Type().Find("SubmitScoreToLB")}.Call(0)));
    EXPECT_TRUE((engine::BoundOperation{&Controller(), Controller().Type().Find("SubmitScoreToLB")}.Call(most)));
    Step();
    // The list is {2, 16}, so 16 stands at index 1 and unlocks the second slot.
    EXPECT_TRUE(Unlocked()[1]);
    // Exactly two rows: the 0 and the largest int. None of the refused values above got in, and
    // the largest int still sorts first.
    ASSERT_EQ(games->TopScores(10).size(), 2u);
    EXPECT_EQ(games->TopScores(10)[0].score, most);
}

// Exactly one row carries the `newest` mark: the latest submission that reached the best score.
// For 500, 90, 500 the table reads 500, 500, 90, and the mark is on index 1, because the older 500
// keeps the higher place.
TEST_F(GameServicesTest, TheLeaderboardHighlightsTheNewestBest) {
    LaunchSignedIn();
    struct Case {
        std::vector<int> submitted;  // in order
        std::vector<int> shown;      // best first
        int highlighted;             // row index
    };
    const std::vector<Case> cases = {
        {{120, 80}, {120, 80}, 0},            // a lower balance later is no best
        {{100, 200, 300}, {300, 200, 100}, 0},
        {{500, 90, 500}, {500, 500, 90}, 1},  // a tie: the first to make it ranks higher, the newer one is highlighted
        {{7}, {7}, 0},
    };
    for (const Case& c : cases) {
        games.reset();
        std::filesystem::remove(GamesPath());
        games = std::make_unique<LocalGameServices>(GamesPath(), "rider", data.services);
        Controller().client = games.get();
        // The replacement provider has to be told its leaderboard before scores are submitted. The
        // slot test above rebuilds the provider without this step because it submits none.
        games->SetDefaultLeaderboard(data.services.leaderboardId);
        games->Authenticate(false, nullptr);
        games->AnswerSignIn(true);
        for (int score : c.submitted) Controller().SubmitScoreToLB(score);
        std::vector<int> shown;
        // The start value of -1 matches no row, so a table without a mark fails. Counting the
        // marks as well catches a second one that the index alone would hide.
        int highlighted = -1, marks = 0;
        for (const auto& row : games->TopScores(10)) {
            // The size is read before the row is appended, so it is the index of the current row.
            if (row.newest) highlighted = static_cast<int>(shown.size()), ++marks;
            shown.push_back(static_cast<int>(row.score));
        }
        SCOPED_TRACE(::testing::PrintToString(c.submitted));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_EQ(marks, 1);
    }
}

TEST_F(GameServicesTest, FinishingLevelOneAndPressingNextUnlocksWithABannerThatOutlivesARestart) {
    LaunchSignedIn();
    // The rest of the test depends on the shipped data: level 1 can only unlock slot 0 while the
    // list begins with 2. If that entry is changed, the test stops here with the reason.
    ASSERT_EQ(data.services.UnlockAchievementsInLvls.front(), 2) << "finishing level 1 checks level 2";
    // Starts with only level 1 open, so that finishing it raises the count to 2, the number that
    // the check is then made with.
    store.SetInt("LevelsUnlocked", 1);
    RideLevel(1);
    EndLevel(true);
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 2);
    // The unlock is expected after NEXT is pressed and not at the end of the ride, so the banner
    // is looked for only after this press.
    ASSERT_TRUE(Press("NextButton"));
    Step(2);
    engine::Object* banner = world->Find("AchievementBanner");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->FindChild("Text")->Get<engine::Text>()->text,
              "Achievement unlocked: " + data.services.achievements[0].title);
    // The coin balance after the reward went to the leaderboard.
    ASSERT_EQ(games->TopScores(1).size(), 1u);
    EXPECT_EQ(games->TopScores(1)[0].score, store.GetInt("TotalMoney"));
    // Half a second past the banner's own duration, so the check does not sit on the exact frame
    // at which it goes.
    StepSeconds(game::services::GameServicesScreens::kBannerSeconds + 0.5f);
    EXPECT_FALSE(world->Find("AchievementBanner"));

    // Completing level 1 again passes the unchanged 2: no second banner.
    RideLevel(1);
    EndLevel(true);
    ASSERT_TRUE(Press("NextButton"));
    Step(2);
    EXPECT_FALSE(world->Find("AchievementBanner"));

    // A new start signs in silently from the stored flag, so the achievements button opens its
    // page at once. The unlocked state must now come from the provider's file.
    Launch();
    OpenMenu();
    Step(2);
    ASSERT_TRUE(Press("AchievementsButton"));
    Step();
    engine::Object* page = world->Find("AchievementsPage");
    ASSERT_TRUE(page);
    const std::string state = page->FindDescendant("Row1")->FindChild("Column3")->Get<engine::Text>()->text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Whatever follows "UNLOCKED " is not checked. Row1 is slot 0, and Row2, the next slot, must
    // still be locked.
    EXPECT_EQ(state.rfind("UNLOCKED ", 0), 0u) << state;
    EXPECT_EQ(page->FindDescendant("Row2")->FindChild("Column3")->Get<engine::Text>()->text, "LOCKED");
}

// Three files the provider cannot use: plain text, a SQLite file whose `scores` table has other
// columns, and a valid SQLite file with only an unrelated table. In each case the game must still
// start, sign in and keep a score.
TEST_F(GameServicesTest, ABrokenOrForeignStateFileIsMovedAsideAndTheGameGoesOn) {
    struct Case {
        const char* what;
        const char* text;  // written as the file, when set
        const char* sql;   // run on a fresh SQLite file otherwise
    };
    const Case cases[] = {
        {"text", "not a database at all, just some text that fills more than a header", nullptr},
        {"another program's table of the same name", nullptr, "CREATE TABLE scores(player TEXT, points REAL)"},
        {"another program's file", nullptr, "CREATE TABLE notes(body TEXT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The world goes first, then analytics and the provider, so nothing still uses the files
        // when the directory is emptied.
        world.reset();
        analytics.reset();
        games.reset();
        for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
        if (c.text) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the launch reads it.
            std::ofstream(GamesPath()) << c.text;
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(GamesPath().c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Each case is a first start: the menu asks for the sign-in.
        store.SetString("IsGoogleAuthenticate", "false");
        engine::LogCapture log;
        LaunchSignedIn();
        Controller().SubmitScoreToLB(42);
        Step();
        EXPECT_EQ(games->TopScores(10).size(), 1u);
        EXPECT_EQ(log.Count("moved aside"), 1);
        // Counting the message with the path in it, next to the "moved aside" count, makes sure
        // that the problem is reported once and not again for the new file.
        EXPECT_EQ(log.Count("game services: " + GamesPath()), 1) << "one line says so, and the file works after it";
        EXPECT_TRUE(std::filesystem::exists(GamesPath()));
    }
}

// services.json, checked like the other scene data.
class ServicesDataTest : public test::DataFixture {};

TEST_F(ServicesDataTest, TheShippedFileLoadsAndGivesASensibleProgression) {
    ASSERT_EQ(LoadError(), "");
    const game::services::ServicesData d = game::services::LoadServicesData(dir.string());
    ASSERT_EQ(d.achievements.size(), 10u);
    // A slot is identified by its position, so the constants must stand in exactly the order of
    // the fixed table in the code.
    for (size_t i = 0; i < d.achievements.size(); ++i)
        EXPECT_EQ(d.achievements[i].constant, game::services::ServicesData::kAchievementConstants[i]);
    ASSERT_EQ(d.UnlockAchievementsInLvls.size(), 10u);
    EXPECT_TRUE(std::is_sorted(d.UnlockAchievementsInLvls.begin(), d.UnlockAchievementsInLvls.end()));
    EXPECT_EQ(d.UnlockAchievementsInLvls.back(), 16) << "the last one comes with finishing level 15";
}

TEST_F(ServicesDataTest, BadValuesNameTheFileTheFieldAndTheProblem) {
    using nlohmann::json;
    struct Case {
        std::function<void(json&)> change;
        const char* message;
    };
    // Each change breaks one rule. The level bounds 2 … 16 follow from finishing level n checking
    // n + 1 for levels 1 to 15. The value 4294967298 is 2^32 + 2 and would become a valid 2 if it
    // were cut to 32 bits before the range check. The title of 201 bytes is one over its limit,
    // and the swap moves whole entries, so slot 0 holds the wrong constant.
    const std::vector<Case> cases = {
        {[](json& j) { j["UnlockAchievementsInLvls"][0] = 1; }, "services.json: UnlockAchievementsInLvls[0]: 1 is outside 2 … 16"},
        {[](json& j) { j["UnlockAchievementsInLvls"][3] = 17; }, "services.json: UnlockAchievementsInLvls[3]: 17 is outside 2 … 16"},
        {[](json& j) { j["UnlockAchievementsInLvls"][1] = 2.5; }, "services.json: UnlockAchievementsInLvls[1]: must be a whole number, found 2.5"},
        {[](json& j) { j["UnlockAchievementsInLvls"][1] = "3"; }, "services.json: UnlockAchievementsInLvls[1]: must be a whole number"},
        {[](json& j) { j["UnlockAchievementsInLvls"].push_back(5); }, "services.json: UnlockAchievementsInLvls: one entry per achievement slot"},
        {[](json& j) { j["achievements"].erase(9); }, "services.json: achievements: must list the 10 achievements, found 9"},
        {[](json& j) { std::swap(j["achievements"][0], j["achievements"][1]); }, "services.json: achievements[0].constant: slot 0 is achievement_amazing_tyro"},
        {[](json& j) { j["achievements"][4]["id"] = j["achievements"][3]["id"]; }, "services.json: achievements[4].id: \"mb_achievement_bike_master\" is used twice"},
        {[](json& j) { j["achievements"][2]["title"] = ""; }, "services.json: achievements[2].title: must not be empty"},
        {[](json& j) { j["achievements"][2].erase("description"); }, "services.json: achievements[2].description: missing"},
        {[](json& j) { j["leaderboard_best_score"]["id"] = 7; }, "services.json: leaderboard_best_score.id: must be a text"},
        {[](json& j) { j["leaderboards"] = json::array(); }, "services.json: leaderboards: unknown field"},
        {[](json& j) { j["achievements"][1]["title"] = std::string(201, 'x'); }, "services.json: achievements[1].title: must have at most 200 bytes"},
        {[](json& j) { j["achievements"][6]["title"] = "Ruling\nSpeedster"; }, "services.json: achievements[6].title: holds a control character"},
        {[](json& j) { j["UnlockAchievementsInLvls"][2] = 1e300; }, "services.json: UnlockAchievementsInLvls[2]: must be a whole number"},
        {[](json& j) { j["UnlockAchievementsInLvls"][2] = 4294967298u; }, "services.json: UnlockAchievementsInLvls[2]: 4294967298 is outside 2 … 16"},
    };
    for (const Case& c : cases) {
        // Puts the file back before every change, so an error can only come from the case at hand.
        Reset("services.json");
        Edit("services.json", c.change);
        const std::string error = LoadError();
        // Only the start is compared, so the expected texts may stop before the end of the
        // message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nwanted: " << c.message;
    }
}

// Read within the bounds of every data file, as the text itself is written.
TEST_F(ServicesDataTest, AFileOutsideTheDataBoundsIsRefused) {
    struct Case {
        std::string text;
        const char* message;
    };
    std::string deep = "{\"leaderboard_best_score\": ";
    // Forty arrays are opened and never closed. The expected message gives just the field, since
    // that is the part a reader of the error needs.
    for (int i = 0; i < 40; ++i) deep += "[";
    // These cases are raw text because a parsed JSON object cannot hold the same key twice. The
    // file of spaces is one byte over the limit and is not valid JSON either, so the size error
    // has to come first.
    const std::vector<Case> cases = {
        {R"({"UnlockAchievementsInLvls": [2], "UnlockAchievementsInLvls": [3]})",
         "services.json: UnlockAchievementsInLvls: given twice"},
        {deep, "services.json: leaderboard_best_score"},
        {std::string(game::kMaxJsonFileBytes + 1, ' '), "services.json: (top level): larger than"},
        {"[]", "services.json: (top level): must be an object"},
    };
    for (const Case& c : cases) {
        Reset("services.json");
        std::ofstream(dir / "services.json", std::ios::trunc) << c.text;
        const std::string error = LoadError();
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error.substr(0, 200) << "\nwanted: " << c.message;
    }
}

}  // namespace
