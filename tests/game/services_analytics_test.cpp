// Analytics events: their exact names, FirebaseManager's start-up order, the
// events of completed, failed and retried runs through the real scenes, the
// events file (sessions, sequence, bound, a broken file) and a game without
// the component.

#include "services_fixture.h"

#include <game/frontend/results.h>

#include <engine/log.h>

#include <sqlite3.h>

#include <fstream>
#include <limits>

namespace {

using game::services::FirebaseManager;
using game::services::LocalAnalytics;
using game::services::StoredEvent;

// Returns the events of all sessions in the file, where EventNames keeps to the current one by
// default. A failed read is reported but doesn't end the test, so callers assert the size before
// they index.
std::vector<StoredEvent> ReadAll(const std::string& path) {
    std::vector<StoredEvent> events;
    std::string error;
    EXPECT_TRUE(game::services::ReadEvents(path, "", events, error)) << error;
    return events;
}

// Another program's SQL run on the file at `path`, as that program would leave it.
void OpenWithSchema(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // SQLite creates the file if there is none, so this serves both an empty folder and a file
    // that the game has already written.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Only an expectation, so that the connection is closed even when the SQL fails.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(AnalyticsEventNames, LevelNumbersFollowThePrefixInDecimal) {
    struct Case {
        int level;
        const char *start, *complete, *fail;
    };
    // The names must match to the letter, and their case is uneven: "Levelstart_" has a small s,
    // the other two a capital C and F. Level 15 covers two digits.
    for (const Case& c : {Case{1, "Levelstart_1", "LevelCompleted_1", "LevelFailed_1"},
                          Case{7, "Levelstart_7", "LevelCompleted_7", "LevelFailed_7"},
                          Case{15, "Levelstart_15", "LevelCompleted_15", "LevelFailed_15"}}) {
        EXPECT_EQ(game::services::LevelStartEvent(c.level), c.start);
        EXPECT_EQ(game::services::LevelCompleteEvent(c.level), c.complete);
        EXPECT_EQ(game::services::LevelFailEvent(c.level), c.fail);
    }
}

using AnalyticsTest = test::ServicesFixture;

TEST_F(AnalyticsTest, InstanceIsSetAtOnceAndEarlyEventsWaitForCollection) {
    Launch();
    // The boot scene's first frame has run: the component is there, but the
    // dependency check may not have ended.
    ASSERT_NE(FirebaseManager::instance, nullptr);
    // Both calls come before Settle, so they may arrive while collection is still off; they must
    // be kept and written in the order of the calls.
    FirebaseManager::instance->RatePopup(true);
    FirebaseManager::instance->RatePopup(false);
    Settle();
    const std::vector<StoredEvent> events = ReadAll(AnalyticsPath());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "RatePopupClicked");
    EXPECT_EQ(events[1].name, "RatePopupClosed");
    EXPECT_EQ(events[0].seq, 1);
    EXPECT_EQ(events[1].seq, 2);
    EXPECT_EQ(events[0].session, analytics->SessionId());
    // The bound fits only wall time in milliseconds since the Unix epoch; the same time in seconds
    // would be about a thousand times smaller.
    EXPECT_GT(events[0].wallMs, 1'700'000'000'000);
    // Launch was given no upload settings here, so nothing marks the event as sent.
    EXPECT_FALSE(events[0].sent);
}

TEST_F(AnalyticsTest, EventsOfARunThatEndsBeforeTheCheckIsTakenAreWrittenAtTheQuit) {
    Launch();
    FirebaseManager::instance->Levelstart(9);
    FirebaseManager::instance->Levelfail(9);
    // No frame in between: the check's result never reached the main thread.
    world.reset();
    // Destroying the client must write what still waits, so the file is read only after this line.
    analytics.reset();
    const std::vector<StoredEvent> events = ReadAll(AnalyticsPath());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Levelstart_9");
    EXPECT_EQ(events[1].name, "LevelFailed_9");
}

TEST_F(AnalyticsTest, TheKeptObjectSurvivesSceneLoads) {
    Launch();
    FirebaseManager* manager = FirebaseManager::instance;
    ASSERT_NE(manager, nullptr);
    // An object that belongs to no scene isn't destroyed when a scene is unloaded.
    EXPECT_EQ(manager->GetObject().GetScene(), nullptr) << "kept across loads";
    RideLevel(3);
    // The same pointer as before the ride: the component was neither lost nor replaced by a second
    // one.
    EXPECT_EQ(FirebaseManager::instance, manager);
    EXPECT_FALSE(manager->IsDestroyed());
}

TEST_F(AnalyticsTest, CompletedFailedAndRetriedRunsLogTheirEvents) {
    Launch();
    Settle();
    store.SetInt("LevelsUnlocked", 4);
    RideLevel(4);
    EndLevel(true);
    RideLevel(2);
    EndLevel(false);
    // RETRY on the failed results page reopens the level through "Loading".
    ASSERT_TRUE(game::frontend::Results::StaticType().Find("Retry"));
    world->FindComponent<game::frontend::Results>()->Retry();
    // The wait is for the scene's name because "Loading" comes first and takes a number of frames.
    ASSERT_TRUE(StepUntil([this] { return world->ActiveScene()->name == "Game"; }, 10));
    // The reopened level gets its first frame here, as RideLevel gives it, before the events are
    // counted.
    Step();
    Settle();
    // The last Levelstart_2 comes from the retry, which shows up only as another start of the same
    // level.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Levelstart_4", "LevelCompleted_4", "Levelstart_2",
                                                      "LevelFailed_2", "Levelstart_2"}));
}

TEST_F(AnalyticsTest, EventsOfEarlierRunsStayAndEachRunHasItsSession) {
    Launch();
    Settle();
    FirebaseManager::instance->Levelstart(1);
    Settle();
    // A copy of the id, because the next Launch destroys this client and makes another.
    const std::string first = analytics->SessionId();
    Launch();
    Settle();
    FirebaseManager::instance->Levelstart(2);
    Settle();
    ASSERT_NE(analytics->SessionId(), first);
    const std::vector<StoredEvent> all = ReadAll(AnalyticsPath());
    // Both runs share one file, so the second start must add to it rather than begin it anew.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].session, first);
    EXPECT_EQ(all[1].session, analytics->SessionId());
    EXPECT_EQ(all[1].seq, 1) << "sequence numbers count per session";
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Levelstart_2"}));
}

TEST_F(AnalyticsTest, TheOldestEventsGoFirstWithOneLogLine) {
    engine::LogCapture log;
    // No upload, and room for three events: of the five logged below, levels 1 and 2 must go.
    Launch(std::nullopt, 3);
    Settle();
    for (int level = 1; level <= 5; ++level) FirebaseManager::instance->Levelstart(level);
    Settle();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Levelstart_3", "Levelstart_4", "Levelstart_5"}));
    // Two events are dropped but the line appears once, so a full file doesn't flood the log.
    EXPECT_EQ(log.Count("the oldest go first"), 1);
}

TEST_F(AnalyticsTest, ABrokenOrForeignEventsFileIsMovedAsideAndTheGameGoesOn) {
    // A real events file of an earlier run, for the damaged-page case.
    Launch();
    Settle();
    FirebaseManager::instance->Levelstart(2);
    Settle();
    // The client is closed before the file is read, so that the bytes copied are those of a
    // finished database with nothing left in a side file.
    world.reset();
    analytics.reset();
    std::string earlier;
    {
        std::ifstream in(AnalyticsPath(), std::ios::binary);
        earlier.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure that the twelve bytes overwritten from offset 4096 lie inside the file; past the
    // end, fill_n would write out of bounds.
    ASSERT_GT(earlier.size(), 8192u);

    struct Case {
        const char* what;
        // Runs in an emptied folder with no client open, and leaves the file that the next Launch
        // will find.
        std::function<void()> make;
    };
    const Case cases[] = {
        {"text", [&] { std::ofstream(AnalyticsPath()) << "this is not a database, only text long enough for a header"; }},
        {"a damaged page",
         [&] {
             // Damages a copy, which leaves the bytes of the earlier run as they were.
             std::string damaged = earlier;
             std::fill_n(damaged.begin() + 4096, 12, '\xff');  // the header of the events table's page
             std::ofstream(AnalyticsPath(), std::ios::binary) << damaged;
         }},
        {"another program's table of the same name",
         [&] { OpenWithSchema(AnalyticsPath(), "CREATE TABLE events(id INTEGER PRIMARY KEY, payload BLOB)"); }},
        {"our table with another program's beside it",
         [&] {
             // A launch makes a proper events file first; the client is then closed before the
             // foreign table is added. A valid events table alone doesn't save the file from being
             // moved.
             Launch();
             Settle();
             world.reset();
             analytics.reset();
             OpenWithSchema(AnalyticsPath(), "CREATE TABLE settings(key TEXT, value TEXT)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        analytics.reset();
        // Clears what the case before left, its moved file included, so that the count below
        // covers this case alone.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
        c.make();
        // Capturing starts after make, since the last case launches the game itself and its log
        // lines must not be counted.
        engine::LogCapture log;
        Launch();
        Settle();
        FirebaseManager::instance->Levelfail(6);
        Settle();
        EXPECT_EQ(EventNames(), (std::vector<std::string>{"LevelFailed_6"}));
        EXPECT_EQ(log.Count("moved aside"), 1);
        EXPECT_EQ(log.Count("analytics:"), 1) << "one line says so";
        // Counts names that begin with the prefix, as rfind at position 0 matches only there. A
        // "-wal" file moved along with its database is left out, so one moved database counts as
        // one.
        int movedFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            movedFiles += entry.path().filename().string().rfind("analytics.db.corrupt-", 0) == 0 &&
                          entry.path().filename().string().find("-wal") == std::string::npos;
        EXPECT_EQ(movedFiles, 1);
    }
}

TEST_F(AnalyticsTest, NumbersThatAreNoLevelOfTheGameLogNoEvent) {
    Launch();
    Settle();
    FirebaseManager& manager = *FirebaseManager::instance;
    engine::LogCapture log;
    // By name, as a script or a button calls them: refused before they run.
    int refused = 0;
    // Three operations with five bad numbers each make fifteen refusals, and the log must hold one
    // "ignored" line for each.
    for (const char* operation : {"Levelstart", "Levelcomplete", "Levelfail"})
        for (int bad : {0, -3, 16, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
            SCOPED_TRACE(std::string(operation) + " " + std::to_string(bad));
            // Call returns false when the bound operation refuses its argument.
            EXPECT_FALSE((engine::BoundOperation{&manager, manager.Type().Find(operation)}.Call(bad)));
            ++refused;
        }
    EXPECT_EQ(log.Count("ignored"), refused);
    // In code, as a results page opened with "SelectedLevel" unset calls them.
    manager.Levelcomplete(0);
    // A direct call doesn't pass through BoundOperation, so the method must check the range
    // itself; these two calls give the two lines expected next.
    manager.Levelstart(16);
    EXPECT_EQ(log.Count("is not a level of the game; no event"), 2);
    Settle();
    EXPECT_TRUE(EventNames().empty());

    // The first and the last level go through.
    EXPECT_TRUE((engine::BoundOperation{&manager, manager.Type().Find("Levelstart")}.Call(1)));
    // Both ends of the range are allowed, 1 as well as 15.
    EXPECT_TRUE((engine::BoundOperation{&manager, manager.Type().Find("Levelfail")}.Call(15)));
    Settle();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Levelstart_1", "LevelFailed_15"}));
}

// The game without the analytics component: every call site skips.
using NoAnalyticsTest = test::FrontendFixture;

// This fixture passes no service clients, so the game's own calls meet a null
// FirebaseManager::instance and have to check for it.
TEST_F(NoAnalyticsTest, LevelsAndResultsRunAndNothingIsLogged) {
    world->LoadScene("Boot");
    world->ApplyPendingSceneChange();
    Step(2);
    // The pointer is static and outlives a world, so this also needs any earlier test's manager to
    // have cleared it.
    EXPECT_EQ(FirebaseManager::instance, nullptr);
    // The kept object carries the promotion shell alone.
    ASSERT_NE(world->Find("AdManager"), nullptr);
    EXPECT_EQ(world->Find("AdManager")->Get<FirebaseManager>(), nullptr);
    store.SetInt("SelectedLevel", 1);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    Step();
    // Set before LevelComplete is called, in the same order as EndLevel does it.
    game::GameManager::instance->LevelCompleted = true;
    game::GameManager::instance->LevelComplete();
    ASSERT_TRUE(StepUntil([this] { return world->ActiveScene()->name == "Result"; }, 10));
    Step();
    // The completed panel is there, so the run got through its start, its end and the results page
    // without the component.
    EXPECT_TRUE(world->Find("LCPanel"));
}

}  // namespace
