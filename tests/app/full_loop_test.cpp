// A first session as a player has it, on the real executable in a fresh data
// folder: the menu's buttons to level 1, the ride, the results page, back to
// the menu's bike page; then what the progress store kept. And the same way
// taken by the riding bot alone.

#include "binary_run.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = test::RunResult;

/// The "scene <Name>" lines of a run's output, in order.
std::vector<std::string> SceneLines(const std::string& out) {
    std::vector<std::string> scenes;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("scene ", 0) == 0) scenes.push_back(line.substr(6));
    return scenes;
}

class FullLoopTest : public ::testing::Test {
protected:
    FullLoopTest() {
        char pattern[] = "/tmp/motobrawl_loop_XXXXXX";
        root = mkdtemp(pattern);
        dataDir = root / "data";
    }
    ~FullLoopTest() override { fs::remove_all(root); }

    /// Runs the binary with --data-dir and `args`; stdout and stderr caught.
    Result Run(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--data-dir", dataDir.string()};
        all.insert(all.end(), args.begin(), args.end());
        // The child never sees the real home.
        return test::RunProgram(MOTOBRAWL_BINARY, all, {{"HOME", (root / "home").string()}, {"PATH", "/usr/bin:/bin"}},
                                root);
    }

    /// What `motobrawl store get key` prints, without its line end.
    std::string StoreValue(const std::string& key) {
        Result r = Run({"store", "get", key});
        EXPECT_EQ(r.status, 0) << key << ": " << r.err;
        if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
        return r.out;
    }

    fs::path WriteScript(const std::string& text) {
        const fs::path path = root / "session.txt";
        std::ofstream(path) << text;
        return path;
    }

    fs::path root;
    fs::path dataDir;
};

// Times are real seconds since the start. Headless the loads always take the
// same frames: the packaged documents and their picture are in by the third
// frame, so the claim of the welcome gift opens the menu at once; the menu
// advertisement page comes a second after the menu and its close button 2.5 s
// later. The level loads by about 12 s and the bot finishes level 1 in under
// 40 s of riding. The results page waits for its button, so the check of it
// can wait long, up to 200 s, at no cost in time.
constexpr const char* kSession = R"(# a first session on a fresh store
at 0.5 expect active WelcomeGiftPage
at 0.5 press ClaimBtn
at 1 expect scene Menu
at 1 expect active MainPage
at 4.5 expect active MenuAdPage
at 4.5 press CloseBtn
at 5 press PlayButton
at 6 expect active CarSelectionPage
# the bike page's go-on (RIDE) leads to the missions briefing
at 6 press PlayButton
at 7 expect active BriefingPage
at 7 press LevelsButton
at 8 expect active LevelSelectionPage
at 8 press Select_1
at 9 expect active WeaponSelectionPage
at 9 press SelectButton
at 10 expect scene Loading
# the bot closes level 1's help panel and story board and rides to the finish
at 10 autoplay on
at 200 expect scene Result
at 200 expect active LCPanel
at 200 press NextButton
# the level-complete interstitial comes half a second later; the bot closes
# it once its close button shows, and the menu follows
at 201 expect active HouseAdPage
at 206 expect scene Menu
at 206 expect active CarSelectionPage
at 206.5 quit
)";

// What a fresh start holds once level 1 is won, from the packaged data:
// the welcome gift (more than nothing, so that a lost gift shows) and level
// 1's reward.
void ReadFirstLevelMoney(int& money) {
    std::ifstream frontend(fs::path(MOTOBRAWL_ASSET_DIR) / "frontend.json");
    ASSERT_TRUE(frontend) << MOTOBRAWL_ASSET_DIR;
    const int levelOneReward = nlohmann::json::parse(frontend).at("levels").at(0).at("reward").get<int>();
    std::ifstream promo(fs::path(MOTOBRAWL_ASSET_DIR) / "promo.json");
    ASSERT_TRUE(promo);
    const int gift = nlohmann::json::parse(promo).at("WelcomeGiftReward").get<int>();
    ASSERT_GT(gift, 0);
    money = levelOneReward + gift;
}

TEST_F(FullLoopTest, FirstSessionRidesLevelOneAndComesBackToTheBikePage) {
    int firstLevelMoney = 0;
    ASSERT_NO_FATAL_FAILURE(ReadFirstLevelMoney(firstLevelMoney));

    Result r = Run({"--headless", "--reachability", "on", "--script", WriteScript(kSession).string()});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(SceneLines(r.out), (std::vector<std::string>{"Boot", "Menu", "Loading", "Game", "Result", "Menu"}))
        << r.out;

    // The gift on top of what level 1 paid.
    EXPECT_EQ(StoreValue("TotalMoney"), std::to_string(firstLevelMoney));
    EXPECT_EQ(StoreValue("LevelsUnlocked"), "2");
    EXPECT_EQ(StoreValue("SelectedLevel"), "1");
    EXPECT_EQ(StoreValue("IsGotWelcomeGift"), "true");
}

TEST_F(FullLoopTest, TheBotAloneGetsFromAFreshStartThroughLevelOne) {
    // No script: the bot claims the gift, closes the menu advertisement once
    // its close button is there, answers NOT NOW on the sign-in dialog, goes
    // through the menu's pages to level 1,
    // rides it and goes on from the results page; online (the packaged
    // documents) and offline (the boot's wait for the menu) alike.
    int firstLevelMoney = 0;
    ASSERT_NO_FATAL_FAILURE(ReadFirstLevelMoney(firstLevelMoney));

    for (const char* reachability : {"on", "off"}) {
        SCOPED_TRACE(reachability);
        fs::remove_all(dataDir);
        Result r = Run(
            {"--headless", "--reachability", reachability, "--autoplay", "--seconds", "120", "--log-level", "debug"});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        std::vector<std::string> scenes = SceneLines(r.out);
        ASSERT_GE(scenes.size(), 6u) << r.out;
        scenes.resize(6);
        EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "Menu", "Loading", "Game", "Result", "Menu"})) << r.out;

        EXPECT_EQ(StoreValue("IsGotWelcomeGift"), "true");
        EXPECT_GE(std::stoi(StoreValue("TotalMoney")), firstLevelMoney);
        EXPECT_GE(std::stoi(StoreValue("LevelsUnlocked")), 2);
        // NOT NOW on the sign-in dialog.
        std::ifstream logFile(dataDir / "game.log");
        const std::string log{std::istreambuf_iterator<char>(logFile), {}};
        EXPECT_NE(log.find("Sign-in failed"), std::string::npos) << log;
        EXPECT_EQ(log.find("Signed in!"), std::string::npos) << log;
    }
}

TEST_F(FullLoopTest, PageCheckFailsWhileThePageIsHidden) {
    // A fresh menu opens on its main page: the bike page is built but hidden.
    Result r = Run({"--headless", "--scene", "Menu", "--script",
                    WriteScript("at 0.5 expect active MainPage\nat 0.5 expect active CarSelectionPage\nat 1 quit\n")
                        .string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("session.txt:2: expected an active object named CarSelectionPage, but none is active"),
              std::string::npos)
        << r.err;
}

}  // namespace
