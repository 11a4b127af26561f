// The house advertisements as the player meets them, through the ad
// controller over the real house networks and the built screen: a
// full-screen page that suspends the game, a close button after its wait
// (Escape, the pad's B, or the bot), and the banners at their places.

#include "scene_fixture.h"

#include <game/core/game_data.h>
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
    void Build(game::AdSettings settings = {}) {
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
        controller->RequestAdmobInterstitial();
        Step();
        controller->ShowAdmobInterstitial();
        Step();
    }
    void Press(const char* key) {
        engine::Input& input = world->GetInput();
        input.SetKey(input.KeyId(key), true);
        Step();
        input.SetKey(input.KeyId(key), false);
        Step();
    }

    engine::Object* Part(const char* name) const { return shell_->FindDescendant(name); }

    game::GameData data = SmallGame();
    engine::Object* shell_ = nullptr;
    std::unique_ptr<game::promo::HouseAdNetworks> networks;
    AdController* controller = nullptr;
    engine::Object* page = nullptr;
    engine::Object* close = nullptr;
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
    EXPECT_TRUE(log.Contains("house ad AdMob: showing \"Bike Falcon\""));

    // Escape before the close button shows does nothing.
    Press("escape");
    EXPECT_TRUE(page->ActiveSelf());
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
    controller->LoadIronSourceInterstitial();
    Step();
    controller->ShowIronSourceInterstitial();
    Step();
    EXPECT_FALSE(page->ActiveSelf());
    EXPECT_TRUE(log.Contains("------- Interstital ads not ready to display"));
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

TEST_F(HouseAdScreenTest, AFailingNetworkFallsBackToTheNextOne) {
    Build({.admob = game::AdFill::failsToLoad});
    controller->RequestAdmobInterstitial();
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
    banners->showBanner();
    EXPECT_FALSE(medium->ActiveSelf());
    StepSeconds(0.3f);
    EXPECT_TRUE(banner->ActiveSelf());

    engine::Vec2 origin, extent;
    medium->Get<engine::RectTransform>()->ScreenRect(origin, extent);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y + extent.y, engine::kReferenceResolution.y) << "top-left corner";
    banner->Get<engine::RectTransform>()->ScreenRect(origin, extent);
    EXPECT_EQ(origin.y + extent.y, engine::kReferenceResolution.y) << "top edge";
    EXPECT_FLOAT_EQ(origin.x + extent.x / 2, engine::kReferenceResolution.x / 2);
}

}  // namespace
