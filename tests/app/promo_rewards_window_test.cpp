// The house rewarded video in a real window (SDL's window-less driver), on
// the real executable: its countdown to the reward with the skip button,
// then, once the count is over and the player closes it, the coins paid and
// the confirmation pop-up with its offer of another video (its OK comes later).

#include "binary_run.h"
#include "screenshot.h"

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

class RewardWindowTest : public ::testing::Test {
protected:
    RewardWindowTest() {
        char pattern[] = "/tmp/motobrawl_reward_run_XXXXXX";
        root = mkdtemp(pattern);
        dataDir = root / "data";
    }
    ~RewardWindowTest() override { fs::remove_all(root); }

    test::RunResult Run(const std::vector<std::string>& args, bool window) {
        std::vector<std::string> all{"--data-dir", dataDir.string()};
        all.insert(all.end(), args.begin(), args.end());
        return test::RunProgram(MOTOBRAWL_BINARY, all, test::GameEnvironment(root, window), root);
    }
    /// Runs `script` in a window and returns its last frame.
    Picture Shot(const std::string& script, const char* name) {
        const fs::path path = root / "script.txt";
        std::ofstream(path) << script;
        const fs::path shot = root / name;
        test::RunResult r = Run({"--script", path.string(), "--no-vsync", "--screenshot", shot.string()}, true);
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        Picture picture = test::LoadPicture(shot);
        EXPECT_EQ(picture.width, 1280) << r.err;
        return picture;
    }
    /// A start after the first: the gift taken, the window left as it is.
    void LaterStart() {
        ASSERT_EQ(Run({"store", "set", "IsGotWelcomeGift", "text", "true"}, false).status, 0);
        ASSERT_EQ(Run({"store", "set", "EnableFullScreen", "int", "1"}, false).status, 0);
    }
    std::string StoreValue(const std::string& key) {
        test::RunResult r = Run({"store", "get", key}, false);
        if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
        return r.out;
    }

    fs::path root;
    fs::path dataDir;
};

// Where the page's parts are drawn, pixels from the top left.
constexpr int kBarY = 535, kBarLeft = 290, kBarRight = 990;
constexpr int kButtonX = 1030, kButtonY = 135;

TEST_F(RewardWindowTest, TheVideoCountsDownToItsRewardAndClosedPaysTheCoinsWithTheConfirmation) {
    LaterStart();
    // Two and a half seconds into the five: the bar half full, the skip button up.
    const Picture counting = Shot(
        "at 0.5 press NotNowButton\nat 1 call AdManager.ShowCoinsRewardVideo 100\n"
        "at 3.5 expect active SkipAdButton\nat 3.5 expect active RewardLine\nat 3.5 quit\n",
        "counting.png");
    ASSERT_EQ(counting.width, 1280);
    EXPECT_TRUE(Near(counting.At(640, 200), 18, 20, 31)) << "the page's panel " << counting.At(640, 200);
    EXPECT_TRUE(Near(counting.At(kBarLeft + 20, kBarY), 255, 217, 51)) << "filled " << counting.At(kBarLeft + 20, kBarY);
    EXPECT_TRUE(Near(counting.At(kBarLeft + 300, kBarY), 255, 217, 51)) << "filled " << counting.At(kBarLeft + 300, kBarY);
    EXPECT_FALSE(Near(counting.At(kBarRight - 250, kBarY), 255, 217, 51)) << "not yet " << counting.At(kBarRight - 250, kBarY);
    EXPECT_TRUE(Near(counting.At(kButtonX - 60, kButtonY), 89, 94, 107)) << "the skip button " << counting.At(kButtonX - 60, kButtonY);
    EXPECT_EQ(StoreValue("TotalMoney"), "") << "nothing paid before the end";

    // Watched to the end and closed: 100 coins and the confirmation pop-up.
    const Picture paid = Shot(
        "at 0.5 press NotNowButton\nat 1 call AdManager.ShowCoinsRewardVideo 100\n"
        "at 6.5 expect active CloseAdButton\nat 6.6 press CloseAdButton\n"
        "at 8 expect active CoinsAddedPopUp\nat 8 expect active WatchVideoBtn\nat 8 quit\n",
        "paid.png");
    ASSERT_EQ(paid.width, 1280);
    EXPECT_EQ(StoreValue("TotalMoney"), "100");
    EXPECT_TRUE(Near(paid.At(330, 200), 26, 28, 38)) << "the pop-up's panel " << paid.At(330, 200);
    EXPECT_TRUE(Near(paid.At(630, 455), 255, 217, 51)) << "WATCH VIDEO +100 " << paid.At(630, 455);
    EXPECT_TRUE(Near(paid.At(400, 480), 26, 28, 38)) << "no OK yet: it grows in 2.5 s after the pop-up " << paid.At(400, 480);
}

TEST_F(RewardWindowTest, AVideoSkippedPaysNothing) {
    LaterStart();
    const Picture skipped = Shot(
        "at 0.5 press NotNowButton\nat 1 call AdManager.ShowCoinsRewardVideo 100\n"
        "at 3 key escape down\nat 3.1 key escape up\nat 4 quit\n",
        "skipped.png");
    ASSERT_EQ(skipped.width, 1280);
    EXPECT_FALSE(Near(skipped.At(kBarLeft + 20, kBarY), 255, 217, 51)) << "the page is gone";
    EXPECT_EQ(StoreValue("TotalMoney"), "");
}

}  // namespace
