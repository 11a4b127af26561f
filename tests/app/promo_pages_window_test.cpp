// The promotion pages drawn in a real window, as a player meets them from
// the boot scene: the confirmation after a rating, the social-follow strip
// on the main menu and the more-games strip on the results page. Each check
// draws the same frame with and without one element, so what it puts on the
// screen stands out. The pictures stay in the test's temporary folder
// (promo_pages_*.png) for a person to look at. Runs on the X display when
// there is one and on SDL's window-less "offscreen" driver otherwise.

#include "game_fixture.h"
#include "screenshot.h"

#include <game/frontend/menu_manager.h>
#include <game/promo/ad_manager.h>
#include <game/promo/coins_added_popup.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/menu_ad_page.h>
#include <game/promo/rate_page.h>
#include <game/promo/social_btns_controller.h>

#include <engine/content.h>
#include <engine/store.h>
#include <engine/ui.h>
#include <engine/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Object;

using test::Box;
using test::Describe;
using test::Picture;

constexpr int kWidth = test::kShotWidth, kHeight = test::kShotHeight;

/// Where `o` lies on the window: its rectangle and its parents' placements,
/// from a full-screen canvas down.
Box ScreenRect(const Object& o) {
    float w = kWidth, h = kHeight;
    std::vector<const Object*> chain;
    for (const Object* p = &o; p && p->Get<engine::RectTransform>(); p = p->Parent()) chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    float left = 0, bottom = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        const engine::RectTransform& r = *chain[i]->Get<engine::RectTransform>();
        if (i == 0) {
            w = r.size.x, h = r.size.y;
            continue;
        }
        const float ax = left + r.anchor.x * w, ay = bottom + r.anchor.y * h;
        left = ax + r.anchoredPosition.x - r.pivot.x * r.size.x;
        bottom = ay + r.anchoredPosition.y - r.pivot.y * r.size.y;
        w = r.size.x, h = r.size.y;
    }
    const float cx = left + w / 2, cy = kHeight - (bottom + h / 2);
    Box b;
    b.x0 = static_cast<int>(cx - w / 2), b.x1 = static_cast<int>(cx + w / 2);
    b.y0 = static_cast<int>(cy - h / 2), b.y1 = static_cast<int>(cy + h / 2);
    return b;
}

class PromoPagesWindowTest : public test::GameFixture {
protected:
    void SetUp() override {
        std::string error;
        window = test::OpenTestWindow(*world, error);
        ASSERT_TRUE(window) << error;
        ASSERT_EQ(window->PixelWidth(), kWidth);
        ASSERT_EQ(window->PixelHeight(), kHeight);
        game::frontend::MenuManager::DefaultMenu = game::frontend::Menu::MainMenu;
        game::GameManager::lastRun = {};
        // A later start: no gift page, and the window stays as it is.
        store.SetString("IsGotWelcomeGift", "true");
        store.SetInt("EnableFullScreen", 1);
        platform.SetInternetReachable(true);
        world->LoadScene("Boot");
        world->ApplyPendingSceneChange();
        ASSERT_TRUE(FramesUntil([&] { return world->ActiveScene()->name == "Menu"; }, 20));
        // The run's first menu brings the menu advertisement page a moment
        // later; the player closes it once its close button has grown in.
        Frames(static_cast<int>(4.5f / test::kFrame));
        if (auto* ad = game::promo::MenuAdPage::instance; ad && ad->GetObject().ActiveInHierarchy()) {
            ASSERT_TRUE(ad->CloseBtn->Get<engine::Button>()->Click());
            Frames(10);
        }
    }
    void TearDown() override {
        window.reset();
        game::GameManager::lastRun = {};
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(test::kFrame, window.get());
    }
    bool FramesUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += test::kFrame) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    Object& Find(const char* name) {
        Object* o = world->Find(name);
        EXPECT_TRUE(o) << name;
        return o ? *o : world->CreateObject("Missing");
    }

    /// Draws the world as it stands and reads the picture back; kept as
    /// promo_pages_<name>.png when `keep` names it.
    Picture Draw(const std::string& keep = "") {
        return test::DrawPicture(*window, *world,
                                 testing::TempDir() + "promo_pages_" + (keep.empty() ? "scratch" : keep) + ".png");
    }
    /// The pixels `o` puts on the screen: the frame with `o` shown and hidden, compared.
    Box Ink(Object& o) {
        const bool was = o.ActiveSelf();
        o.SetActive(true);
        const Picture with = Draw();
        o.SetActive(false);
        const Picture without = Draw();
        o.SetActive(was);
        return test::Changes(with, without);
    }

    std::unique_ptr<engine::Window> window;
};

TEST_F(PromoPagesWindowTest, TheConfirmationAfterARatingReadsTheRewardAndTheThanks) {
    game::promo::AdManager::instance->config.RateCoins = 50;
    game::promo::AdManager::instance->ShowRatePopUp();
    Frames(40);
    Object& ratePage = Find("RatePage");
    ASSERT_TRUE(Find("Star4").Get<engine::Button>()->Click());
    Frames(5);
    Draw("rate_page");
    ASSERT_TRUE(Find("RateBtn").Get<engine::Button>()->Click());
    EXPECT_FALSE(ratePage.ActiveInHierarchy());
    Frames(static_cast<int>(2.0f / test::kFrame) + 2);
    game::promo::CoinsAddedPopUp& popUp = *game::promo::CoinsAddedPopUp::instance;
    ASSERT_TRUE(popUp.GetObject().ActiveInHierarchy());
    Frames(static_cast<int>(3.2f / test::kFrame));  // slid in, and its close button grown
    EXPECT_EQ(popUp.RewardDesc->text, "Your reward 50 Coins");
    EXPECT_EQ(popUp.Desc->text, "Thank you for Rating!");
    Draw("rating_confirmation");
    const Box panel = ScreenRect(*popUp.PopUp);
    for (engine::Text* line : {popUp.Desc, popUp.RewardDesc}) {
        SCOPED_TRACE(line->text);
        const Box ink = Ink(line->GetObject());
        EXPECT_GT(ink.count, 200) << Describe(ink);
        EXPECT_TRUE(ink.Inside(panel)) << Describe(ink) << " outside the pop-up " << Describe(panel);
    }
    const Box close = Ink(*popUp.CloseBtn);
    EXPECT_GT(close.count, 1000) << "the close button has grown in: " << Describe(close);
}

TEST_F(PromoPagesWindowTest, TheSocialStripStandsOnTheMainMenuClearOfItsButtons) {
    Object& strip = Find("SocialStrip");
    ASSERT_TRUE(strip.ActiveInHierarchy());
    Draw("social_strip");
    auto& social = *game::promo::SocialBtnsController::instance;
    const Box area = ScreenRect(strip);
    // The first start shows Facebook's button, with its coins.
    ASSERT_TRUE(social.FacebookBtn->ActiveSelf());
    const Box coins = Ink(social.FBCoinsTxt->GetObject());
    EXPECT_GT(coins.count, 30) << Describe(coins);
    EXPECT_TRUE(coins.Inside(ScreenRect(*social.FacebookBtn))) << Describe(coins);
    const Box coin = Ink(*social.FacebookBtn->FindChild("Coin"));
    EXPECT_GT(coin.count, 100) << Describe(coin);
    EXPECT_FALSE(coin.Overlaps(coins)) << "the coin " << Describe(coin) << " covers the amount " << Describe(coins);
    // (Switching the strip off and on takes the next network's turn.)
    const Box ink = Ink(strip);
    EXPECT_GT(ink.count, 10000) << Describe(ink);
    EXPECT_TRUE(ink.Inside(area)) << Describe(ink);
    Object& page = *game::frontend::MenuManager::instance->AllMenus[0];
    for (Object* button : page.Children()) {
        if (!button->Get<engine::Button>()) continue;
        SCOPED_TRACE(button->Name());
        EXPECT_FALSE(ScreenRect(*button).Overlaps(area)) << Describe(ScreenRect(*button));
    }
}

TEST_F(PromoPagesWindowTest, TheMoreGamesStripShowsTheGamesPictureBesideTheLevelCompletePanel) {
    // A more-games picture as the documents leave it: the pixels under the
    // tile's picture name, and the manager's list holding the picture.
    const int side = 64;
    std::vector<uint8_t> magenta(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < magenta.size(); i += 4) magenta[i] = 230, magenta[i + 1] = 20, magenta[i + 2] = 200, magenta[i + 3] = 255;
    ASSERT_GE(window->Content().SetTexture(game::promo::MoreGamesSpriteName(0), side, side, magenta), 0);
    auto& manager = *game::promo::AdManager::instance;
    manager.config.MgImgList = {std::make_shared<const engine::Picture>()};
    manager.config.MgLinkToList = {"https://example.org/game"};
    game::promo::LCMoreGames::instance->CreateMGList(1);

    game::GameManager::lastRun = {1, true};
    store.SetInt("SelectedLevel", 1);
    world->LoadScene("Result");
    Frames(90);
    Object& strip = Find("MoreGamesStrip");
    ASSERT_TRUE(strip.ActiveInHierarchy());
    const Picture shot = Draw("more_games_strip");
    const Box area = ScreenRect(strip);
    const Box panel = ScreenRect(Find("LCPanel"));
    EXPECT_FALSE(area.Overlaps(panel)) << Describe(area) << " on the panel " << Describe(panel);
    EXPECT_GE(area.x0, 0);
    EXPECT_LE(area.x1, kWidth);
    // The tile draws the game's picture.
    const Box tile = ScreenRect(game::promo::LCMoreGames::instance->MGList[0]->GetObject());
    const int cx = (tile.x0 + tile.x1) / 2, cy = (tile.y0 + tile.y1) / 2;
    const unsigned char* px = &shot.rgb[(static_cast<size_t>(cy) * shot.width + cx) * 3];
    EXPECT_GT(px[0], 180);
    EXPECT_LT(px[1], 80);
    EXPECT_GT(px[2], 150);
    // Leaving the page takes the strip with it.
    ASSERT_TRUE(Find("LCPanel").FindDescendant("HomeButton")->Get<engine::Button>()->Click());
    EXPECT_FALSE(strip.ActiveInHierarchy());
}

}  // namespace
