// The house advertisements in a real window, as a player meets them on the
// game's own scenes and shell: the standard banner along the top of the menu
// and of a ride, the medium rectangle on the pause menu and the results page,
// none of them over a button; and after a level's end, NEXT brings a
// full-screen interstitial that covers the game until it is closed. What an
// element puts on the screen is found by drawing the frame with and without
// it. The pictures are kept in the test's temporary folder
// (promo_window_*.png) for a person to look at. Runs on the X display when
// there is one and on SDL's window-less "offscreen" driver otherwise.

#include "scene_fixture.h"
#include "screenshot.h"

#include <game/combat/ride_level.h>
#include <game/core/game_data.h>
#include <game/frontend/menu_manager.h>
#include <game/level/game_manager.h>
#include <game/level/hud_presenter.h>
#include <game/level/level_data.h>
#include <game/promo/ad_controller.h>
#include <game/promo/banner_ad.h>
#include <game/promo/house_ads.h>
#include <game/promo/house_ads_screen.h>
#include <game/scenes/scenes.h>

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

/// Where `o` lies on the 1280×720 window, from its rectangle.
Box ScreenBox(const Object& o) {
    engine::Vec2 origin, extent;
    o.Get<engine::RectTransform>()->ScreenRect(origin, extent);
    Box b;
    b.Add(static_cast<int>(origin.x), static_cast<int>(kHeight - origin.y - extent.y));
    b.Add(static_cast<int>(origin.x + extent.x) - 1, static_cast<int>(kHeight - origin.y) - 1);
    return b;
}

class PromoWindowTest : public test::SceneFixture {
protected:
    PromoWindowTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        // The player's settings keep the window: the first start's switch to
        // full screen would change the window's size under the pictures.
        data.promo.fullScreenChosen = true;
        networks = std::make_unique<game::promo::HouseAdNetworks>(game::AdSettings{}, data,
                                                                  [this] { return world->GetTime().unscaledTime; });
        game::RegisterScenes(*world, data, {}, networks.get());
        game::frontend::MenuManager::DefaultMenu = game::frontend::Menu::MainMenu;
        game::GameManager::lastRun = {};
        // The interstitials load only with a network to load them over.
        platform.SetInternetReachable(true);
    }
    // The networks outlive the world, as the application's do.
    ~PromoWindowTest() override {
        world.reset();
        game::GameManager::lastRun = {};
    }

    void SetUp() override {
        std::string error;
        window = test::OpenTestWindow(*world, error);
        ASSERT_TRUE(window) << error;
        ASSERT_EQ(window->PixelWidth(), kWidth);
        ASSERT_EQ(window->PixelHeight(), kHeight);
    }
    void TearDown() override { window.reset(); }

    /// Runs frames through the window for `seconds`, as the game does.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += test::kFrame) world->Frame(test::kFrame, window.get());
    }
    /// Runs frames until `done`, at most `maxSeconds`; true when done.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (float t = 0; t < maxSeconds; t += test::kFrame) {
            if (done()) return true;
            world->Frame(test::kFrame, window.get());
        }
        return done();
    }
    std::string SceneName() const { return world->ActiveScene()->name; }

    /// The frame as it stands, drawn and read back; also kept as promo_window_<name>.png.
    Picture Draw(const std::string& name) {
        return test::DrawPicture(*window, *world, testing::TempDir() + "promo_window_" + name + ".png");
    }
    /// What `o`, on screen now, puts there: the frame drawn with and without it.
    Box Ink(Object& o, const std::string& name) {
        EXPECT_TRUE(o.ActiveInHierarchy()) << o.Name() << " is not on screen";
        const Picture with = Draw(name);
        o.SetActive(false);
        const Picture without = Draw(name + "_without");
        o.SetActive(true);
        return test::Changes(with, without);
    }
    Object& ShellPart(const char* name) {
        Object* o = world->Find("AdManager")->FindDescendant(name);
        if (!o) ADD_FAILURE() << "the shell has no " << name;
        return o ? *o : *world->Find("AdManager");
    }
    /// The buttons a player can press now, in the scene.
    std::vector<Object*> ButtonsOnScreen() {
        std::vector<engine::Button*> buttons;
        for (Object* root : world->ActiveScene()->roots) root->GetAllInChildren(buttons, false);
        std::vector<Object*> objects;
        for (engine::Button* b : buttons) objects.push_back(&b->GetObject());
        return objects;
    }
    bool Press(std::string_view name) {
        for (Object* o : ButtonsOnScreen())
            if (o->Name() == name) return o->Get<engine::Button>()->Click();
        ADD_FAILURE() << "no button " << name << " on screen";
        return false;
    }
    /// `banner` draws itself over most of its rectangle and over no button on screen.
    void ExpectBannerClearOfButtons(Object& banner, const std::string& name) {
        const Box ink = Ink(banner, name);
        const Box place = ScreenBox(banner);
        EXPECT_GT(ink.count, place.Area() * 8 / 10) << name << ": " << Describe(ink);
        EXPECT_GE(ink.x0, place.x0 - 1) << Describe(ink);
        EXPECT_LE(ink.x1, place.x1 + 1) << Describe(ink);
        EXPECT_LE(ink.y1, place.y1 + 1) << Describe(ink);
        for (Object* button : ButtonsOnScreen())
            EXPECT_FALSE(place.Overlaps(ScreenBox(*button))) << name << " covers " << button->Name();
    }
    /// The shell's button `name` when it is on screen, else null.
    engine::Button* ShellButton(std::string_view name) {
        std::vector<engine::Button*> buttons;
        world->Find("AdManager")->GetAllInChildren(buttons, false);
        for (engine::Button* b : buttons)
            if (b->GetObject().Name() == name) return b;
        return nullptr;
    }
    /// From the boot scene to the menu, as a run starts: the first start's
    /// gift claimed, the menu's advertisement page closed when they come.
    void Launch() {
        world->LoadScene("Boot");
        world->ApplyPendingSceneChange();
        ASSERT_TRUE(RunUntil(
            [&] {
                if (engine::Button* claim = ShellButton("ClaimBtn")) claim->Click();
                return SceneName() == "Menu";
            },
            12));
        Run(1);
        if (engine::Button* close = ShellButton("CloseBtn")) close->Click();
        Run(0.5f);
    }
    /// Level 2 with its opening board seen, started as the weapon page starts it.
    game::GameManager& RideLevel() {
        store.SetInt("popUp2", 1);
        store.SetInt("SelectedLevel", 2);
        game::Loading::LevelToLoad = "Game";
        world->LoadScene("Loading");
        EXPECT_TRUE(RunUntil([&] { return SceneName() == "Game"; }, 4));
        return *game::GameManager::instance;
    }

    game::GameData data;
    std::unique_ptr<game::promo::HouseAdNetworks> networks;
    std::unique_ptr<engine::Window> window;
};

TEST_F(PromoWindowTest, TheBannersShowOnTheirPagesOverNoButton) {
    Launch();
    // The networks' identifiers are the scene values.
    ASSERT_TRUE(game::promo::bannerAd::instance && game::promo::AdController::instance);
    EXPECT_EQ(game::promo::bannerAd::instance->bannerId, data.promo.bannerId);
    EXPECT_EQ(game::promo::AdController::instance->AdmobAdUnitID, data.promo.AdmobAdUnitID);
    EXPECT_EQ(game::promo::AdController::instance->CobaltGameID, data.promo.CobaltGameID);
    Object& banner = ShellPart("Banner");
    Object& medium = ShellPart("MediumBanner");
    ASSERT_TRUE(banner.ActiveSelf());
    EXPECT_FALSE(medium.ActiveSelf());
    ExpectBannerClearOfButtons(banner, "menu");
    // The menu's pages keep their titles below it.
    auto& menu = *game::frontend::MenuManager::instance;
    for (int index : {1, 2, 4, 5, 6, 7}) {
        SCOPED_TRACE("menu page " + std::to_string(index));
        menu.ShowMenu(index);
        Run(1.5f);
        Object* title = menu.AllMenus[index]->FindDescendant("Title");
        ASSERT_TRUE(title);
        EXPECT_FALSE(ScreenBox(banner).Overlaps(ScreenBox(*title))) << "the banner covers the title";
        ExpectBannerClearOfButtons(banner, "menu_page_" + std::to_string(index));
    }
    // Lowered under it, the weapon page's title leaves the weapon's name and picture clear.
    Object& weapons = *menu.AllMenus[5];
    const Box weaponTitle = ScreenBox(*weapons.FindDescendant("Title"));
    for (const char* part : {"Names", "Previews"})
        EXPECT_FALSE(weaponTitle.Overlaps(ScreenBox(*weapons.FindDescendant(part)))) << "the title covers " << part;
    EXPECT_FALSE(ScreenBox(*weapons.FindDescendant("Names")).Overlaps(ScreenBox(*weapons.FindDescendant("Previews"))));
    menu.ShowMenu(0);

    game::GameManager& gm = RideLevel();
    Run(1);
    ASSERT_TRUE(banner.ActiveSelf());
    ExpectBannerClearOfButtons(banner, "ride");
    // The level's progress bar and clock stay in sight below it, and above
    // the panels that come up in the middle of the ride.
    for (const char* part : {"StatusBar", "Clock"}) {
        Object* o = world->Find(part);
        ASSERT_TRUE(o) << part;
        EXPECT_FALSE(ScreenBox(banner).Overlaps(ScreenBox(*o))) << "the banner covers the " << part;
        for (Object* panel : {gm.PausePanel, gm.HelpPanel})
            EXPECT_FALSE(ScreenBox(*panel).Overlaps(ScreenBox(*o))) << panel->Name() << " covers the " << part;
    }
    // A boss level's health bar, with its name, stands beside the banner and
    // clear of the progress bar (shown here by hand: level 2 has no boss).
    Object& boss = *gm.hud->BossHealthBar;
    boss.SetActive(true);
    for (Object* o : {&boss, boss.FindDescendant("Label")}) {
        ASSERT_TRUE(o);
        EXPECT_FALSE(ScreenBox(banner).Overlaps(ScreenBox(*o))) << "the banner covers the boss's " << o->Name();
        EXPECT_FALSE(ScreenBox(*world->Find("StatusBar")).Overlaps(ScreenBox(*o))) << o->Name();
        EXPECT_FALSE(ScreenBox(*world->Find("PauseButton")).Overlaps(ScreenBox(*o))) << o->Name();
    }
    boss.SetActive(false);

    ASSERT_TRUE(Press("PauseButton"));
    Run(0.5f);
    ASSERT_TRUE(medium.ActiveSelf());
    EXPECT_FALSE(banner.ActiveSelf());
    ExpectBannerClearOfButtons(medium, "pause");
    EXPECT_FALSE(ScreenBox(medium).Overlaps(ScreenBox(*gm.PausePanel))) << Describe(ScreenBox(*gm.PausePanel));
    ASSERT_TRUE(Press("ResumeButton"));
    Run(0.5f);
    EXPECT_TRUE(banner.ActiveSelf());
    EXPECT_FALSE(medium.ActiveSelf());

    gm.KillsCount = gm.LvlTargets[gm.SelLevel - 1];
    gm.Post({game::RideEventKind::FinishReached});
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "Result"; }, 4));
    Run(0.5f);
    ASSERT_TRUE(medium.ActiveSelf());
    EXPECT_FALSE(banner.ActiveSelf());
    ExpectBannerClearOfButtons(medium, "results");
    // The results panel stands clear of it as a whole, not only its buttons.
    Object* panel = world->Find("LCPanel");
    ASSERT_TRUE(panel && panel->ActiveInHierarchy());
    EXPECT_FALSE(ScreenBox(medium).Overlaps(ScreenBox(*panel))) << Describe(ScreenBox(*panel));
}

TEST_F(PromoWindowTest, NextAfterALevelsEndBringsAnInterstitialThatCoversTheGameUntilClosed) {
    Launch();
    game::GameManager& gm = RideLevel();
    Run(1);
    gm.KillsCount = gm.LvlTargets[gm.SelLevel - 1];
    gm.Post({game::RideEventKind::FinishReached});
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "Result"; }, 4));
    Run(0.5f);

    Object& page = ShellPart("HouseAdPage");
    EXPECT_FALSE(page.ActiveSelf());
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(RunUntil([&] { return page.ActiveSelf(); }, data.promo.LcAdDelay + 1));
    Run(0.5f);
    // It covers the whole window: what was drawn before, the medium banner
    // included, is gone under it.
    const Box place = ScreenBox(page);
    EXPECT_EQ(place.x0, 0);
    EXPECT_EQ(place.y0, 0);
    EXPECT_EQ(place.x1, kWidth - 1);
    EXPECT_EQ(place.y1, kHeight - 1);
    Object& medium = ShellPart("MediumBanner");
    const Box under = Ink(page, "interstitial");
    EXPECT_GT(under.count, ScreenBox(medium).Area() * 9 / 10) << Describe(under);
    // It promotes something of the game, in its panel.
    Object& title = *page.FindDescendant("Title");
    EXPECT_FALSE(title.Get<engine::Text>()->text.empty());
    const Box titleInk = Ink(title, "interstitial_title");
    const Box panel = ScreenBox(*page.FindDescendant("Panel"));
    EXPECT_GT(titleInk.count, 500) << Describe(titleInk);
    EXPECT_TRUE(titleInk.x0 >= panel.x0 && titleInk.x1 <= panel.x1 && titleInk.y0 >= panel.y0 && titleInk.y1 <= panel.y1)
        << Describe(titleInk);
    EXPECT_EQ(world->GetTime().timeScale, 0) << "the game is suspended under it";

    // The results' way on to the menu waits under it, however long it stays up.
    Run(3);
    Object& close = *page.FindDescendant("CloseAdButton");
    ASSERT_TRUE(close.ActiveInHierarchy()) << "the close button shows after its wait";
    EXPECT_EQ(SceneName(), "Result");
    ASSERT_TRUE(close.Get<engine::Button>()->Click());
    EXPECT_FALSE(page.ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "Menu"; }, 2));
    Run(0.5f);
    Draw("after_interstitial");
    EXPECT_TRUE(world->Find("CarSelectionPage")->ActiveInHierarchy());
}

}  // namespace

namespace {

TEST_F(PromoWindowTest, TheMenusExitBringsCobaltsInterstitialOverTheExitPage) {
    Launch();
    Object& page = ShellPart("HouseAdPage");
    ASSERT_TRUE(Press("ExitButton"));
    Run(0.5f);
    ASSERT_TRUE(page.ActiveSelf()) << "Cobalt keeps an interstitial ready for the exit page";
    Draw("exit_interstitial");
    Run(game::promo::HouseAdsScreen::kCloseWaitSeconds);
    Object& close = *page.FindDescendant("CloseAdButton");
    ASSERT_TRUE(close.Get<engine::Button>()->Click());
    Run(0.5f);
    EXPECT_FALSE(page.ActiveSelf());
    // Under it the exit page waits for the player's answer.
    EXPECT_TRUE(game::frontend::MenuManager::instance->Exitpage->ActiveInHierarchy());
}

}  // namespace
