// The platform services as a player meets them, on the real executable in a
// fresh data folder: the sign-in dialog of a first start, the analytics
// events that `motobrawl events` prints, the achievement unlocked by a first
// level, and the services' screens in a real window's screenshots.

#include "binary_run.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = test::RunResult;

struct Event {
    std::string time, session, name;
};

class ServicesSessionTest : public ::testing::Test {
protected:
    ServicesSessionTest() {
        char pattern[] = "/tmp/motobrawl_services_run_XXXXXX";
        root = mkdtemp(pattern);
        dataDir = root / "data";
    }
    ~ServicesSessionTest() override { fs::remove_all(root); }

    Result Run(const std::vector<std::string>& args, bool window = false) {
        std::vector<std::string> all{"--data-dir", dataDir.string()};
        all.insert(all.end(), args.begin(), args.end());
        return test::RunProgram(MOTOBRAWL_BINARY, all, test::GameEnvironment(root, window), root);
    }
    Result RunScript(const std::string& text, bool window = false, const std::vector<std::string>& extra = {}) {
        const fs::path path = root / "script.txt";
        std::ofstream(path) << text;
        // The packaged documents are read, as on a machine with a network.
        std::vector<std::string> args{"--script", path.string(), "--reachability", "on"};
        if (!window) args.insert(args.begin(), "--headless");
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, window);
    }
    std::vector<Event> Events(const std::string& session = "latest") {
        Result r = Run({"events", "--session", session});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Event> events;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            Event e;
            std::istringstream fields(line);
            std::getline(fields, e.time, '\t');
            std::getline(fields, e.session, '\t');
            std::getline(fields, e.name, '\t');
            events.push_back(e);
        }
        return events;
    }
    std::string StoreValue(const std::string& key) {
        Result r = Run({"store", "get", key});
        if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
        return r.out;
    }

    fs::path root;
    fs::path dataDir;
};

// Screenshots of the services' screens in a real window (SDL's window-less driver).
using test::Near;
using test::Picture;

// The pages' rows: the first one's middle, pixels from the top, and the step between rows.
constexpr int kFirstRowY = 360 - 170, kRowStep = 46;

// The README's first level as it stands there: the indented block after its
// introduction, so the README stays a path a player can follow.
std::string ReadmeFirstLevel() {
    std::ifstream in(fs::path(MOTOBRAWL_ASSET_DIR) / ".." / "README.md");
    std::string script;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("A first level from the menu", 0) == 0) inBlock = true;
        else if (inBlock && line.rfind("    ", 0) == 0) script += line.substr(4) + "\n";
        else if (inBlock && !script.empty() && line.empty()) break;
    }
    return script;
}

TEST_F(ServicesSessionTest, TheReadmesFirstLevelSignsInLogsItsEventsAndUnlocksTheFirstAchievement) {
    const std::string script = ReadmeFirstLevel();
    ASSERT_NE(script.find("press SignInButton"), std::string::npos) << script;
    ASSERT_NE(script.find("quit"), std::string::npos) << script;
    Result r = RunScript(script);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err.find("skipped"), std::string::npos) << "every press found its button: " << r.err;
    EXPECT_EQ(StoreValue("IsGoogleAuthenticate"), "true");
    const std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Levelstart_1");
    EXPECT_EQ(events[1].name, "LevelCompleted_1");
    EXPECT_EQ(events[0].session, events[1].session);
    EXPECT_EQ(events[0].session.size(), 16u);
    EXPECT_EQ(events[0].time.size(), std::string("2026-01-01T00:00:00.000Z").size()) << events[0].time;

    EXPECT_EQ(StoreValue("IsGotWelcomeGift"), "true");

    // A restart, in a window: no gift and no dialog (a silent sign-in), the
    // menu at once with its advertisement page over it, which the player
    // closes; the achievements screen shows the first one unlocked, the others locked.
    const fs::path shot = root / "unlocked.png";
    r = RunScript("at 0.5 expect scene Menu\nat 1.5 expect active MenuAdPage\nat 4.5 press CloseBtn\n"
                  "at 5 press AchievementsButton\nat 5.5 expect active AchievementsPage\nat 6 quit\n",
                  true, {"--no-vsync", "--screenshot", shot.string()});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const Picture awards = test::LoadPicture(shot);
    ASSERT_EQ(awards.width, 1280) << r.err;
    EXPECT_TRUE(Near(awards.At(1180, kFirstRowY), 26, 84, 56)) << "row 1 green: unlocked";
    for (int row = 1; row < 10; ++row)
        EXPECT_TRUE(Near(awards.At(1180, kFirstRowY + row * kRowStep), 39, 41, 50, 14)) << "row " << row + 1 << " locked";
}

TEST_F(ServicesSessionTest, AFailedRunLogsStartThenFailAndSessionsStayApart) {
    // The gift (a second start has none: that press is skipped) and the menu's advertisement page first.
    const char* script = R"(at 0.5 press ClaimBtn
at 4.5 press CloseBtn
at 5.5 press NotNowButton
at 6 press PlayButton
at 7 press PlayButton
at 8 press LevelsButton
at 9 press Select_1
at 10 press SelectButton
at 17 expect scene Game
at 17 call GameManager.LevelFail
at 25 expect scene Result
at 25 quit
)";
    Result r = RunScript(script);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Levelstart_1");
    EXPECT_EQ(events[1].name, "LevelFailed_1");
    EXPECT_FALSE(fs::exists(dataDir / "progress.db") && StoreValue("IsGoogleAuthenticate") == "true");

    r = RunScript(script);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(Events().size(), 2u) << "latest session only";
    const std::vector<Event> all = Events("all");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_NE(all[0].session, all[2].session);
}

TEST_F(ServicesSessionTest, EventsOfAMissingDataDirSaySoAndCreateNothing) {
    Result r = Run({"events"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "events: no data folder " + dataDir.string() + "\n");
    EXPECT_FALSE(fs::exists(dataDir));
    r = Run({"events", "--session", "some"});
    EXPECT_EQ(r.status, 2);
}

TEST_F(ServicesSessionTest, ABadAnalyticsEndpointStopsTheGameBeforeItStarts) {
    fs::create_directories(dataDir);
    for (const char* url : {"http://example.com/events", "ftp://127.0.0.1/x", "http://localhost.example.com/"}) {
        std::ofstream(dataDir / "settings.json") << "{\"analyticsEndpoint\": \"" << url << "\"}";
        Result r = Run({"--headless", "--frames", "1"});
        EXPECT_EQ(r.status, 2) << url;
        EXPECT_NE(r.err.find("settings.json: analyticsEndpoint: must be an https:// address"), std::string::npos)
            << r.err;
    }
}

TEST_F(ServicesSessionTest, WindowShowsTheSignInDialogTheLeaderboardAndTheAchievements) {
    // The dialog of a first start, over the dimmed menu, once the gift is
    // claimed and before the menu advertisement page comes up a second later.
    // The player chose a window, so the first start's switch to full screen
    // leaves it alone and the pictures keep the window's size.
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "settings.json") << R"({"fullscreen": false})";
    const fs::path dialogShot = root / "dialog.png";
    Result r = RunScript("at 0.3 press ClaimBtn\nat 1 expect active SignInDialog\nat 1.1 quit\n", true,
                         {"--no-vsync", "--screenshot", dialogShot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture dialog = test::LoadPicture(dialogShot);
    ASSERT_EQ(dialog.width, 1280) << r.err;
    // The panel (660×330 in the middle), SIGN IN green on its left, NOT NOW grey on its right.
    EXPECT_TRUE(Near(dialog.At(640, 300), 26, 28, 38)) << dialog.At(640, 300).r;
    EXPECT_TRUE(Near(dialog.At(395, 460), 25, 178, 76)) << dialog.At(395, 460).g;
    EXPECT_TRUE(Near(dialog.At(885, 460), 89, 94, 107)) << dialog.At(885, 460).r;

    // Signed in with two scores on the leaderboard, the best first (a headless run), then the leaderboard screen.
    // The later window runs start in the menu (the shell is there, its start
    // is not), so no advertisement page covers the screens.
    r = RunScript("at 0.5 press SignInButton\nat 1 call PlayServicesController.SubmitScoreToLB 1234\n"
                  "at 1.5 call PlayServicesController.SubmitScoreToLB 800\nat 2 quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path boardShot = root / "board.png";
    r = RunScript("at 0.6 press LeaderboardButton\nat 0.9 expect active LeaderboardPage\nat 1 quit\n", true,
                  {"--no-vsync", "--scene", "Menu", "--screenshot", boardShot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture board = test::LoadPicture(boardShot);
    ASSERT_EQ(board.width, 1280) << r.err;
    // The page covers the menu; the newest best score's row (row 1) is highlighted gold.
    EXPECT_TRUE(Near(board.At(30, 700), 26, 28, 38));
    const test::Rgb row1 = board.At(1180, kFirstRowY);
    EXPECT_GT(row1.r, 110) << row1.r << "," << row1.g << "," << row1.b;
    EXPECT_LT(row1.b, 60);
    // The later, lower balance is listed second, not highlighted; there is no third row.
    EXPECT_TRUE(Near(board.At(1180, kFirstRowY + kRowStep), 39, 41, 50, 14));
    EXPECT_TRUE(Near(board.At(1180, kFirstRowY + 2 * kRowStep), 26, 28, 38)) << "two scores, so row 3 is empty";

    // The achievements screen: ten rows, all locked.
    const fs::path awardsShot = root / "awards.png";
    r = RunScript("at 0.6 press AchievementsButton\nat 0.9 expect active AchievementsPage\nat 1 quit\n", true,
                  {"--no-vsync", "--scene", "Menu", "--screenshot", awardsShot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture awards = test::LoadPicture(awardsShot);
    ASSERT_EQ(awards.width, 1280) << r.err;
    for (int row = 0; row < 10; ++row) {
        const test::Rgb c = awards.At(1180, kFirstRowY + row * kRowStep);
        EXPECT_TRUE(Near(c, 39, 41, 50, 14)) << "row " << row + 1 << ": " << c.r << "," << c.g << "," << c.b;
    }

    // An unlock over the menu: the banner across the top (760×72, 24 px down), dark green.
    const fs::path bannerShot = root / "banner.png";
    r = RunScript("at 0.6 call PlayServicesController.Check_UnlockAchievement 3\n"
                  "at 0.9 expect active AchievementBanner\nat 1 quit\n",
                  true, {"--no-vsync", "--scene", "Menu", "--screenshot", bannerShot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture banner = test::LoadPicture(bannerShot);
    ASSERT_EQ(banner.width, 1280) << r.err;
    EXPECT_TRUE(Near(banner.At(280, 30), 20, 85, 49)) << banner.At(280, 30).g;
    EXPECT_TRUE(Near(banner.At(1000, 90), 20, 85, 49)) << banner.At(1000, 90).g;
    EXPECT_FALSE(Near(dialog.At(280, 30), 20, 85, 49)) << "no banner without an unlock";

    // Level 3 is the second entry of the progression: row 2 is unlocked now, the rest still locked.
    r = RunScript("at 0.6 press AchievementsButton\nat 0.9 expect active AchievementsPage\nat 1 quit\n", true,
                  {"--no-vsync", "--scene", "Menu", "--screenshot", awardsShot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    awards = test::LoadPicture(awardsShot);
    ASSERT_EQ(awards.width, 1280) << r.err;
    for (int row = 0; row < 10; ++row) {
        const test::Rgb c = awards.At(1180, kFirstRowY + row * kRowStep);
        if (row == 1) EXPECT_TRUE(Near(c, 26, 84, 56)) << "row 2 unlocked: " << c.r << "," << c.g << "," << c.b;
        else EXPECT_TRUE(Near(c, 39, 41, 50, 14)) << "row " << row + 1 << ": " << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace
