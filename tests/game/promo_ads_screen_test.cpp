// The house advertisements as the player meets them, through the ad
// controller over the real house networks and the built screen: a
// full-screen page that suspends the game, a close button after its wait
// (Escape, the pad's B, or the bot), a rewarded video that counts down to its
// reward and may be skipped before, and the banners at their places.

#include "scene_fixture.h"

#include <game/core/game_data.h>
#include <game/core/seams/reward_video.h>
#include <game/core/seams/full_screen_ad.h>
#include <game/level/autoplay.h>
#include <game/promo/ad_controller.h>
#include <game/promo/banner_ad.h>
#include <game/promo/house_ads_screen.h>
#include <game/scenes/promo_ads_builder.h>

#include <engine/audio.h>
#include <engine/input.h>
#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::promo::AdController;
using game::promo::HouseAdsScreen;

// The least a game can offer for promotion: one bike, one weapon and one boss level. The names
// matter, since the log lines checked below quote them.
game::GameData SmallGame() {
    game::GameData data;
    data.bikes.resize(1);
    data.bikes[0].name = "Falcon";
    data.frontend.weapons.resize(1);
    data.frontend.weapons[0].name = "Chain";
    data.levels.bossLevels = {5};
    return data;
}

class HouseAdScreenTest : public test::SceneFixture {
protected:
    // The networks outlive the world, as the application's do.
    ~HouseAdScreenTest() override { world.reset(); }
    // Sets up the networks, then a scene with the advertisement parts on a shell object, and runs
    // one frame before looking up the parts and the controller. Tests call this first, because the
    // pointers below are null until then.
    void Build(game::AdSettings settings = {}) {
        // Real time, because an open page sets timeScale to 0 and the scaled clock would stand
        // still with the game. The world is looked up at each call, so the networks can be made
        // before the scene is loaded.
        networks = std::make_unique<game::promo::HouseAdNetworks>(settings, data,
                                                                  [this] { return world->GetTime().unscaledTime; });
        LoadTestScene([this](engine::World& w, engine::Scene&) {
            engine::Object& shell = w.CreateObject("PersistentShell");
            game::BuildAdsOnShell(w, shell, *networks, {"admob-unit", "admob-reward", "iron", "cobalt", "banner"});
            shell_ = &shell;
        });
        Step();
        page = Part("HouseAdPage");
        close = Part("CloseAdButton");
        controller = AdController::instance;
    }
    /// An AdMob interstitial loaded and shown, as the promotion manager asks.
    void ShowAdmob() {
        // The frame after the request lets the network's answer reach the controller; without it
        // there would be nothing loaded to show. The frame after the show does the same for its
        // events.
        controller->RequestAdmobInterstitial();
        Step();
        controller->ShowAdmobInterstitial();
        Step();
    }
    // Holds the key for one frame and releases it for another. The second frame also gives the
    // network time to deliver the events of a page the key has closed.
    void Press(const char* key) {
        engine::Input& input = world->GetInput();
        input.SetKey(input.KeyId(key), true);
        Step();
        input.SetKey(input.KeyId(key), false);
        Step();
    }

    // Finds switched-off parts too, which the checks on hidden buttons and reward parts depend on.
    engine::Object* Part(const char* name) const { return shell_->FindDescendant(name); }
    std::string RewardLine() const { return Part("RewardLine")->Get<engine::Text>()->text; }
    /// ironSource's rewarded video (it keeps one ready), as the manager asks.
    void ShowRewarded() {
        controller->ShowIronSourceRewardVideo();
        Step();
    }

    game::GameData data = SmallGame();
    engine::Object* shell_ = nullptr;
    // The world belongs to the base class and would by default be destroyed after this member,
    // which is why the destructor above drops it first.
    std::unique_ptr<game::promo::HouseAdNetworks> networks;
    AdController* controller = nullptr;
    engine::Object* page = nullptr;
    engine::Object* close = nullptr;
    // Collects lines from the fixture's creation on. A test that asks what one later step logged
    // has to clear it first.
    engine::LogCapture log;
};

TEST_F(HouseAdScreenTest, AnInterstitialSuspendsTheGameUntilClosedAfterItsWait) {
    Build();
    ShowAdmob();
    ASSERT_TRUE(page->ActiveSelf());
    EXPECT_TRUE(game::seams::FullScreenAdUp());
    EXPECT_EQ(world->GetTime().timeScale, 0);
    EXPECT_TRUE(world->GetAudio().pause);
    EXPECT_FALSE(close->ActiveSelf());
    EXPECT_TRUE(log.Contains("house ad AdMob: showing \"Weapon Chain\""));

    // Escape before the close button shows does nothing.
    Press("escape");
    EXPECT_TRUE(page->ActiveSelf());
    // The wait has to run on real time: the game clock is stopped while the page is up, so a
    // scaled timer would never show the button.
    StepSeconds(HouseAdsScreen::kCloseWaitSeconds);
    EXPECT_TRUE(close->ActiveSelf());
    Press("escape");
    EXPECT_FALSE(page->ActiveSelf());
    EXPECT_FALSE(game::seams::FullScreenAdUp());
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_FALSE(world->GetAudio().pause);

    // Closed: the controller dropped it, so the next request loads a fresh one.
    log.Clear();
    controller->RequestAdmobInterstitial();
    EXPECT_TRUE(log.Contains("---------- Admob RequestInterstitial Load ad call .."));
}

TEST_F(HouseAdScreenTest, ThePadsBAndTheCloseButtonCloseItToo) {
    Build();
    ShowAdmob();
    StepSeconds(HouseAdsScreen::kCloseWaitSeconds);
    Press("pad b");
    EXPECT_FALSE(page->ActiveSelf());

    // The next one takes its turn among what the house promotes.
    ShowAdmob();
    EXPECT_TRUE(log.Contains("house ad AdMob: showing \"Weapon Chain\""));
    StepSeconds(HouseAdsScreen::kCloseWaitSeconds);
    ASSERT_TRUE(close->Get<engine::Button>()->Click());
    EXPECT_FALSE(page->ActiveSelf());
}

TEST_F(HouseAdScreenTest, TheBotClosesItOnceItCan) {
    Build();
    game::Autoplay bot(*world);
    ShowAdmob();
    int frames = 0;
    // The limit of 600 frames turns a bot that never closes the page into a failed check instead
    // of an endless loop.
    while (page->ActiveSelf() && frames < 600) {
        bot.Update();
        Step();
        ++frames;
    }
    EXPECT_FALSE(page->ActiveSelf());
    // Not before the close button showed.
    EXPECT_GE(frames * test::kFrame, HouseAdsScreen::kCloseWaitSeconds - 2 * test::kFrame);
}

TEST_F(HouseAdScreenTest, WithHouseAdsOffNothingEverShows) {
    Build({.houseAds = false});
    ShowAdmob();
    // Asks a second network as well, since the switch must silence them all and not just AdMob.
    controller->LoadIronSourceInterstitial();
    Step();
    controller->ShowIronSourceInterstitial();
    Step();
    EXPECT_FALSE(page->ActiveSelf());
    EXPECT_TRUE(log.Contains("------- Interstital ads not ready to display"));
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

TEST_F(HouseAdScreenTest, AFailingNetworkFallsBackToTheNextOne) {
    // Only AdMob is made to fail; the other networks keep their default setting.
    Build({.admob = game::AdFill::failsToLoad});
    controller->RequestAdmobInterstitial();
    // The fallback shows what is already loaded, so ironSource's interstitial is requested up
    // front. The single call to show AdMob's then has to end with ironSource's on the page.
    controller->LoadIronSourceInterstitial();
    Step();
    controller->ShowAdmobInterstitial();
    Step();
    EXPECT_TRUE(log.Contains("---------- Show Irsonsource Interstitial Ad call.. as admob not ready"));
    EXPECT_TRUE(log.Contains("house ad ironSource: showing"));
    EXPECT_TRUE(page->ActiveSelf());
}

TEST_F(HouseAdScreenTest, BannersShowAtTheirPlacesOneAtATime) {
    Build();
    engine::Object* banner = Part("Banner");
    engine::Object* medium = Part("MediumBanner");
    auto* banners = game::promo::bannerAd::instance;
    Step();  // both banners have loaded
    banners->showMediumBanner();
    EXPECT_TRUE(medium->ActiveSelf());
    // The medium banner goes at once, while the wide one is given 0.3 s to appear, so there may be
    // a moment with neither but not one with both.
    banners->showBanner();
    EXPECT_FALSE(medium->ActiveSelf());
    StepSeconds(0.3f);
    EXPECT_TRUE(banner->ActiveSelf());

    engine::Vec2 origin, extent;
    // Screen coordinates grow upwards from the bottom left, so a part touches the top edge when
    // its origin plus its height equals the reference height. The rectangle can be read although
    // the medium banner is hidden by now.
    medium->Get<engine::RectTransform>()->ScreenRect(origin, extent);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y + extent.y, engine::kReferenceResolution.y) << "top-left corner";
    banner->Get<engine::RectTransform>()->ScreenRect(origin, extent);
    EXPECT_EQ(origin.y + extent.y, engine::kReferenceResolution.y) << "top edge";
    // Centred means that the banner's middle, its left edge plus half its width, lies at half the
    // reference width.
    EXPECT_FLOAT_EQ(origin.x + extent.x / 2, engine::kReferenceResolution.x / 2);
}

// ---- the rewarded video ----------------------------------------------------------------------------

TEST_F(HouseAdScreenTest, ARewardedVideoCountsDownToItsRewardWithTheGameSuspended) {
    Build();
    ShowRewarded();
    ASSERT_TRUE(page->ActiveSelf());
    EXPECT_TRUE(log.Contains("---- Show IronSource RewardVideo call"));
    EXPECT_TRUE(game::IsRewardVideoShowing());
    EXPECT_EQ(world->GetTime().timeScale, 0);
    EXPECT_TRUE(world->GetAudio().pause);
    EXPECT_TRUE(Part("SkipAdButton")->ActiveSelf()) << "skippable from the start";
    EXPECT_TRUE(Part("RewardParts")->ActiveSelf());
    EXPECT_FALSE(close->ActiveSelf());
    EXPECT_FALSE(game::seams::FullScreenAdClosable());
    auto* bar = Part("RewardProgress")->Get<engine::Image>();
    // Sampled before the first second passes, so five steps give six entries, from "Reward in 5"
    // to the earned line.
    std::vector<std::string> lines{RewardLine()};
    std::vector<float> fills{bar->fillAmount};
    for (int second = 1; second <= 5; ++second) {
        StepSeconds(1);
        lines.push_back(RewardLine());
        fills.push_back(bar->fillAmount);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Reward in 5", "Reward in 4", "Reward in 3", "Reward in 2", "Reward in 1",
                                               "Reward earned! Close to collect it"}));
    // The bar fills evenly over the five seconds: after 2 s it should stand at 2 / 5 = 0.4. The
    // tolerance of 0.02 is a tenth of a second of the count.
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_NEAR(fills[i], i / 5.0f, 0.02f) << i;
    // At the end of the count the two buttons change places: closing becomes possible and skipping
    // is withdrawn.
    EXPECT_TRUE(close->ActiveSelf());
    EXPECT_FALSE(Part("SkipAdButton")->ActiveSelf());
    EXPECT_TRUE(game::seams::FullScreenAdClosable());
    EXPECT_TRUE(game::IsRewardVideoShowing()) << "up until the player closes it";
}

// How a rewarded video is ended, and when: whether it earned its reward.
struct EndCase {
    const char* name;
    float after;      // real seconds on screen
    const char* how;  // a key, or a button
    // False when the attempt must leave the page up. The test then stops there, and `rewarded` is
    // not looked at.
    bool closed;
    bool rewarded;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RewardedEnd : public HouseAdScreenTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RewardedEnd, OnlyAVideoWatchedToItsCountsEndEarnsTheReward) {
    const EndCase& c = GetParam();
    Build();
    ShowRewarded();
    StepSeconds(c.after);
    // Drops the lines from the opening, so the checks below see only what the ending logged.
    log.Clear();
    const std::string how = c.how;
    if (how == "escape" || how == "pad b") {
        Press(c.how);
    } else {
        engine::Object* button = Part(c.how);
        // A hidden button cannot be clicked, so its handler is called directly. This shows that
        // the page itself turns down a close before the count ends and a skip after it, rather
        // than relying on the button being hidden.
        if (button->ActiveInHierarchy()) button->Get<engine::Button>()->Click();
        else button->Get<engine::Button>()->onClick.front().op.Call();  // by name, as a script would
        // Two frames, as many as Press runs, so that the close events have arrived whichever way
        // the video was ended.
        Step(2);
    }
    EXPECT_EQ(!page->ActiveSelf(), c.closed);
    if (!c.closed) return;
    // Compared with the expected value rather than just looked for, so a skipped video that still
    // logs the reward event fails too.
    EXPECT_EQ(log.Contains("----- IronSource Reward video rewarded event"), c.rewarded);
    EXPECT_TRUE(log.Contains(c.rewarded ? "----- IronSource Reward video Closed event IsVideoRewarded=True"
                                        : "----- IronSource Reward video Closed event IsVideoRewarded=False"));
    EXPECT_FALSE(game::IsRewardVideoShowing());
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_FALSE(world->GetAudio().pause);
    EXPECT_FALSE(controller->IsRewardVideoRequested) << "the next request may show one";
}

// The times sit close around the five-second count: at 4.8 s pad B still skips and earns nothing,
// while at 5.1 s Escape closes with the reward. The two cases with `closed` false press the button
// that is not on offer at that moment.
INSTANTIATE_TEST_SUITE_P(
    Ends, RewardedEnd,
    ::testing::Values(EndCase{"SkipButtonEarly", 2, "SkipAdButton", true, false},
                      EndCase{"EscapeEarly", 0.5f, "escape", true, false},
                      EndCase{"PadBJustBeforeTheEnd", 4.8f, "pad b", true, false},
                      EndCase{"CloseButtonBeforeItShows", 2, "CloseAdButton", false, false},
                      EndCase{"EscapeAfterTheCount", 5.1f, "escape", true, true},
                      EndCase{"CloseButtonAfterTheCount", 5.1f, "CloseAdButton", true, true},
                      EndCase{"SkipAfterTheCountDoesNothing", 5.1f, "SkipAdButton", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseAdScreenTest, TheBotWatchesARewardedVideoToItsReward) {
    Build();
    game::Autoplay bot(*world);
    ShowRewarded();
    int frames = 0;
    while (page->ActiveSelf() && frames < 600) {
        bot.Update();
        Step();
        ++frames;
    }
    EXPECT_FALSE(page->ActiveSelf());
    // Escape could end the video at any time, so this lower bound shows that the bot waited for
    // the count instead of skipping.
    EXPECT_GE(frames * test::kFrame, HouseAdsScreen::kRewardSeconds - 2 * test::kFrame);
    Step();  // the network's events arrive a frame later
    EXPECT_TRUE(log.Contains("----- IronSource Reward video Closed event IsVideoRewarded=True"));
}

TEST_F(HouseAdScreenTest, AnInterstitialAfterARewardedVideoShowsNoRewardParts) {
    Build();
    ShowRewarded();
    // Skips the video at once. The same page then serves the interstitial, which must not inherit
    // the reward parts or the skip button.
    Press("escape");
    ShowAdmob();
    ASSERT_TRUE(page->ActiveSelf());
    EXPECT_FALSE(Part("RewardParts")->ActiveSelf());
    EXPECT_FALSE(Part("SkipAdButton")->ActiveSelf());
    Press("escape");
    EXPECT_TRUE(page->ActiveSelf()) << "an interstitial is not skipped: it waits for its close button";
}

TEST_F(HouseAdScreenTest, ARewardedVideoAskedForWhileAnInterstitialIsUpComesWhenAskedAgainAfterIt) {
    Build();
    ShowAdmob();
    ASSERT_TRUE(page->ActiveSelf());
    // There is one page for all networks, so ironSource's show is refused while AdMob's
    // interstitial holds it. The failure must leave that interstitial untouched.
    ShowRewarded();
    EXPECT_TRUE(log.Contains("----- IronSource rewarded video show failed: Another advertisement is on screen"));
    EXPECT_FALSE(Part("RewardParts")->ActiveSelf()) << "the interstitial stays as it was";
    StepSeconds(HouseAdsScreen::kCloseWaitSeconds);
    Press("escape");
    ASSERT_FALSE(page->ActiveSelf());
    // The refused video must not count as showing or come up by itself once the page is free.
    EXPECT_FALSE(game::IsRewardVideoShowing());
    // Nothing is loaded again in between: a refused show keeps its video, so asking once more is
    // enough.
    ShowRewarded();
    EXPECT_TRUE(page->ActiveSelf());
    EXPECT_TRUE(Part("RewardParts")->ActiveSelf());
}

}  // namespace
