// The desktop's web views as a player meets them, on the real executable in
// a fresh data folder and a real window (SDL's window-less driver): a toast
// over the menu, and the exit view that Escape on the main page opens and a
// second Escape closes, read from the screenshots the runs end with; and the
// more-games view drawn in a window of this process.

#include "binary_run.h"
#include "game_fixture.h"
#include "screenshot.h"

#include <game/promo/ad_manager.h>
#include <game/promo/web_view_controller.h>

#include <engine/window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test::Near;
using test::Picture;
using test::Rgb;

// The title's gold.
constexpr Rgb kGold{255, 217, 51};

bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

/// Pixels of `p`'s rectangle near `colour`.
int CountIn(const Picture& p, int x0, int y0, int x1, int y1, Rgb colour) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) count += Near(p.At(x, y), colour.r, colour.g, colour.b, 30);
    return count;
}
/// Pixels of `p`'s rectangle that are near white there and not in `other`.
int WhiteNotIn(const Picture& p, const Picture& other, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) count += White(p.At(x, y)) && !White(other.At(x, y));
    return count;
}
/// Pixels of `p`'s rectangle that are near white.
int WhiteIn(const Picture& p, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) count += White(p.At(x, y));
    return count;
}

class WebViewWindowTest : public ::testing::Test {
protected:
    WebViewWindowTest() {
        char pattern[] = "/tmp/motobrawl_web_view_XXXXXX";
        root = mkdtemp(pattern);
    }
    ~WebViewWindowTest() override { fs::remove_all(root); }

    /// Runs `script` in a window of a fresh start and loads the screenshot of its last frame.
    Picture RunAndShoot(const std::string& script, const std::vector<std::string>& extra = {}) {
        const fs::path scriptPath = root / "script.txt";
        const fs::path shot = root / "shot.png";
        std::ofstream(scriptPath) << script;
        fs::remove_all(root / "data");
        // A fullscreen the player wrote keeps the first start's switch to full screen away.
        fs::create_directories(root / "data");
        std::ofstream(root / "data" / "settings.json") << "{\"fullscreen\": false}";
        std::vector<std::string> args{"--data-dir", (root / "data").string(), "--script", scriptPath.string(),
                                      "--no-vsync", "--screenshot", shot.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const test::RunResult r = test::RunProgram(MOTOBRAWL_BINARY, args, test::GameEnvironment(root, true), root);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::LoadPicture(shot);
    }

    fs::path root;
};

// A first start as a player makes it, online: CLAIM the welcome gift, close
// the menu advertisement page once its close button shows, NOT NOW to the
// sign-in dialog; then only the menu's main page is up.
constexpr const char* kMenuUp =
    "at 0.5 press ClaimBtn\n"
    "at 4.5 press CloseBtn\n"
    "at 5 press NotNowButton\n";
const std::vector<std::string> kOnline{"--reachability", "on"};
// The menu alone, the way a run started in it has it: no boot flow, so no
// gift or advertisement page; the sign-in dialog is put away.
constexpr const char* kMenuAlone = "at 0.5 press NotNowButton\n";
const std::vector<std::string> kInMenu{"--scene", "Menu"};

TEST_F(WebViewWindowTest, AToastShowsLowOverTheMenuAndGoesAfterItsTime) {
    const Picture toast = RunAndShoot(std::string(kMenuAlone) +
                                          "at 0.8 call WebViewController.ShowToastMsg Video not ready to display\n"
                                          "at 1.4 quit\n",
                                      kInMenu);
    ASSERT_EQ(toast.width, 1280);
    // The panel fits its 26 letters (about 460 px) around the middle, 632…696 px from the top.
    EXPECT_TRUE(Near(toast.At(425, 639), 13, 13, 15, 14)) << toast.At(425, 639);
    EXPECT_TRUE(Near(toast.At(855, 689), 13, 13, 15, 14)) << toast.At(855, 689);
    // Its letters, white over the dark panel that hides the menu's own labels there.
    EXPECT_GT(WhiteIn(toast, 430, 649, 850, 679), 600);
    EXPECT_LT(WhiteIn(toast, 430, 649, 850, 679), 4000);

    const Picture gone = RunAndShoot(std::string(kMenuAlone) +
                                         "at 0.8 call WebViewController.ShowToastMsg Video not ready to display\n"
                                         "at 3.6 quit\n",
                                     kInMenu);
    ASSERT_EQ(gone.width, 1280);
    // Most of its letters are gone: the toast stays about 2.5 s.
    EXPECT_GT(WhiteNotIn(toast, gone, 430, 649, 850, 679), WhiteIn(toast, 430, 649, 850, 679) / 2);
}

TEST_F(WebViewWindowTest, EscapeOnTheMainPageOpensTheExitViewAndASecondEscapeClosesIt) {
    const std::string firstEscape = std::string(kMenuUp) +
                                    "at 5.5 key escape down\n"
                                    "at 5.55 key escape up\n"
                                    "at 5.7 expect active ExitView\n";
    const Picture open = RunAndShoot(firstEscape + "at 6 quit\n", kOnline);
    ASSERT_EQ(open.width, 1280);
    // The panel (760×400 in the middle) with YES green on its left, NO grey on its right, over a dimmed menu.
    EXPECT_TRUE(Near(open.At(300, 200), 26, 28, 38, 6)) << open.At(300, 200);
    EXPECT_GT(CountIn(open, 440, 190, 840, 250, kGold), 800) << "LEAVE THE GAME?";
    EXPECT_TRUE(Near(open.At(420, 480), 25, 178, 76)) << open.At(420, 480);
    EXPECT_TRUE(Near(open.At(860, 480), 89, 94, 107)) << open.At(860, 480);
    // The exit page the category document names, offered to the browser.
    EXPECT_TRUE(Near(open.At(520, 395), 51, 89, 204)) << "OPEN IN BROWSER: " << open.At(520, 395);
    const Rgb dimmed = open.At(100, 600);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 3 * 60) << dimmed;

    const Picture closed = RunAndShoot(firstEscape +
                                           "at 6.1 key escape down\n"
                                           "at 6.15 key escape up\n"
                                           "at 6.3 expect hidden ExitView\n"
                                           "at 6.5 quit\n",
                                       kOnline);
    ASSERT_EQ(closed.width, 1280);
    EXPECT_FALSE(Near(closed.At(420, 480), 25, 178, 76)) << closed.At(420, 480);
    EXPECT_LT(CountIn(closed, 440, 190, 840, 250, kGold), 50) << "LEAVE THE GAME? is gone";
}

// The more-games view drawn in a window of this process, with the games a
// common document lists.
class MoreGamesWindowTest : public test::GameFixture {
protected:
    void SetUp() override {
        std::string error;
        window = test::OpenTestWindow(error);
        ASSERT_TRUE(window) << error;
    }
    void TearDown() override { window.reset(); }
    Picture Draw() {
        return test::DrawPicture(*window, *world, testing::TempDir() + "more_games_" + std::to_string(::getpid()) + ".png");
    }
    std::unique_ptr<engine::Window> window;
};

TEST_F(MoreGamesWindowTest, EachListedGameIsATileNamedUnderItInsideThePanel) {
    world->LoadScene("Boot");
    world->ApplyPendingSceneChange();
    for (int i = 0; i < 10; ++i) world->Frame(test::kFrame, window.get());
    game::promo::AdManager& manager = *game::promo::AdManager::instance;
    manager.config.MgLink = "https://quorvel.example/games";
    manager.config.MgLinkToList = {"market://details?id=com.quorvel.nitro", "https://quorvel.example/drift",
                                   "market://details?id=com.quorvel.tow"};
    game::promo::WebViewController::instance->ShowMoreGames();
    world->Frame(test::kFrame, window.get());
    const Picture p = Draw();
    ASSERT_EQ(p.width, 1280);
    // Square tiles of 130 px in one row centred on the panel, 186 px apart, their middle 340 px from the top.
    constexpr Rgb kBlankTile{64, 69, 84}, kPanel{26, 28, 38};
    for (int tile = -2; tile <= 2; ++tile) {
        SCOPED_TRACE(tile);
        const int x = 640 + tile * 186;
        const bool game = tile >= -1 && tile <= 1;
        const Rgb want = game ? kBlankTile : kPanel;
        EXPECT_TRUE(Near(p.At(x, 340), want.r, want.g, want.b, 8)) << p.At(x, 340);
        // Its name just under it, inside its column.
        const int letters = WhiteIn(p, x - 92, 413, x + 92, 433);
        if (game) EXPECT_GT(letters, 60);
        else EXPECT_EQ(letters, 0);
        EXPECT_EQ(WhiteIn(p, x - 94, 413, x - 93, 433), 0) << "a name runs out of its column";
    }
    EXPECT_EQ(CountIn(p, 440, 90, 840, 150, kGold) > 500, true) << "MORE GAMES";
}

}  // namespace
