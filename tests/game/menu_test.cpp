// The menu controller on the real "Menu" scene: the start page, the story
// flags, the loading overlay and bike camera per page, the exit page, the
// links and the scrolling city.

#include "frontend_fixture.h"

#include <game/frontend/menu_manager.h>

#include <engine/store.h>

namespace {

using game::frontend::Menu;
using game::frontend::MenuManager;

class MenuTest : public test::FrontendFixture {};

// Twenty keys: the first board's flag is plain "popUp", and boards 2 to 20 add their number.
std::vector<std::string> StoryFlags() {
    std::vector<std::string> keys{"popUp"};
    for (int board = 2; board <= 20; ++board) keys.push_back("popUp" + std::to_string(board));
    return keys;
}

// ---- the menu start -------------------------------------------------------------------

TEST_F(MenuTest, FirstStartShowsTheMainPageWithTheBalanceAndNoOverlay) {
    // Stored before the menu opens, since the balance is read from the store when the page starts.
    store.SetInt("TotalMoney", 1750);
    MenuManager& menu = OpenMenu();
    EXPECT_EQ(test::FrontendFixture::ShownIndex(menu.AllMenus), static_cast<int>(Menu::MainMenu));
    EXPECT_EQ(menu.MoneyAvail->text, "1750");
    EXPECT_FALSE(menu.LoadingPanel->ActiveSelf());
    EXPECT_FALSE(menu.BikeCam->ActiveSelf());
    EXPECT_FALSE(menu.Exitpage->ActiveSelf());
    EXPECT_TRUE(menu.menuSounds->ActiveSelf());
    EXPECT_TRUE(platform.KeepAwake());
}

TEST_F(MenuTest, EveryMenuStartClearsTheTwentyStoryFlagsAndNoOtherKey) {
    // Two visits show that the flags are cleared at every start and not just at the first. They
    // are set to 1 and then to 2, so there is something to clear both times.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        for (const std::string& key : StoryFlags()) store.SetInt(key, visit);
        // The nearest names outside the set, one at each end. They would be hit by a loop that
        // started at 1 or ran one board too far.
        store.SetInt("popUp1", 1);
        store.SetInt("popUp21", 1);
        OpenMenu();
        for (const std::string& key : StoryFlags()) {
            // Tells a flag that was written as 0 from a key that was deleted.
            EXPECT_TRUE(store.HasKey(key)) << key;
            EXPECT_EQ(store.GetInt(key), 0) << key;
        }
        EXPECT_EQ(store.GetInt("popUp1"), 1) << "story board 1's flag carries no number";
        EXPECT_EQ(store.GetInt("popUp21"), 1) << "there are twenty boards";
    }
}

TEST_F(MenuTest, MenuStartRunsGameTimeAgainAfterALevelLeftWhilePaused) {
    // The time scale belongs to the world and outlives a scene change, so a level left while
    // paused would hand its standstill on to the menu.
    world->GetTime().timeScale = 0;
    OpenMenu();
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

// ---- showing pages --------------------------------------------------------------------

TEST_F(MenuTest, MainPageButtonsShowTheirPages) {
    struct Case { const char* button; int page; };
    // The menu is opened anew for each button, since the one before has already left the main
    // page.
    for (Case c : {Case{"PlayButton", 1}, Case{"SettingsButton", 4}, Case{"OffersButton", 7}}) {
        SCOPED_TRACE(c.button);
        MenuManager& menu = OpenMenu();
        ASSERT_TRUE(Click(Page(0), c.button));
        EXPECT_EQ(ShownIndex(menu.AllMenus), c.page);
    }
}

TEST_F(MenuTest, BikeLevelBriefingAndOffersPagesOpenBehindTheOverlayForOnePointThreeSeconds) {
    struct Case { int page; bool overlay; bool bikeCamAfter; };
    // Pages 1, 2, 6 and 7 open behind the overlay. Of these only page 1 brings the bike camera
    // back when the overlay closes; pages 0, 4 and 5 have no overlay and keep the camera on
    // throughout.
    const Case cases[] = {{0, false, true}, {1, true, true},  {2, true, false}, {4, false, true},
                          {5, false, true}, {6, true, false}, {7, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        MenuManager& menu = OpenMenu();
        // Switched on by hand because it is off after a normal start; only then can a page be seen
        // switching it off.
        menu.BikeCam->SetActive(true);
        menu.ShowMenu(c.page);
        EXPECT_EQ(ShownIndex(menu.AllMenus), c.page);
        EXPECT_EQ(menu.LoadingPanel->ActiveSelf(), c.overlay);
        EXPECT_EQ(menu.BikeCam->ActiveSelf(), !c.overlay) << "the bike camera goes at once behind the overlay";
        // 1.25 s and then 0.1 s more bracket the 1.3 s: the overlay still stands at the first
        // check and is gone at the second, at 1.35 s.
        StepSeconds(1.25f);
        EXPECT_EQ(menu.LoadingPanel->ActiveSelf(), c.overlay) << "still loading just before 1.3 s";
        StepSeconds(0.1f);
        EXPECT_FALSE(menu.LoadingPanel->ActiveSelf());
        EXPECT_EQ(menu.BikeCam->ActiveSelf(), c.bikeCamAfter);
        EXPECT_EQ(ShownIndex(menu.AllMenus), c.page);
    }
}

TEST_F(MenuTest, OpeningOnTheBikePageReachesThisMenusControllerAndShowsTheBikesAsTheOverlayCloses) {
    OpenMenu();
    // A second menu visit, as after the results page's next button: the bike
    // page is the start page and is created inside the start step.
    MenuManager::DefaultMenu = Menu::CarSelection;
    // The start page is static, so the choice made between the two visits reaches this new
    // controller. The page becomes active during the controller's own start, and so has to find it
    // already reachable.
    MenuManager& menu = OpenMenu();
    EXPECT_EQ(ShownIndex(menu.AllMenus), static_cast<int>(Menu::CarSelection));
    EXPECT_TRUE(menu.LvlUpgradeSelSounds->ActiveSelf()) << "the bike page found the live controller";
    EXPECT_TRUE(menu.LoadingPanel->ActiveSelf());
    EXPECT_FALSE(menu.BikeCam->ActiveSelf());
    // Just past the 1.3 s of the overlay; the bike camera comes on with its closing and not
    // before.
    StepSeconds(1.35f);
    EXPECT_FALSE(menu.LoadingPanel->ActiveSelf());
    EXPECT_TRUE(menu.BikeCam->ActiveSelf());
}

TEST_F(MenuTest, TheStartPageStaysWhatTheLastChoiceWasAcrossVisits) {
    MenuManager::DefaultMenu = Menu::CarSelection;
    // Opening the menu reads the start page without setting it back, so the second visit begins on
    // the same page as the first.
    OpenMenu();
    OpenMenu();
    EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), static_cast<int>(Menu::CarSelection));
}

// ---- exit page and links ----------------------------------------------------------------

TEST_F(MenuTest, ExitPageOpensClosesAndQuits) {
    MenuManager& menu = OpenMenu();
    ASSERT_TRUE(Click(Page(0), "ExitButton"));
    EXPECT_TRUE(menu.Exitpage->ActiveSelf());
    // "No" only closes the page. The quit request is checked before "Yes" is pressed, so it can be
    // put down to that button alone.
    ASSERT_TRUE(Click(*menu.Exitpage, "NoButton"));
    EXPECT_FALSE(menu.Exitpage->ActiveSelf());
    EXPECT_FALSE(platform.QuitRequested());
    ASSERT_TRUE(Click(Page(0), "ExitButton"));
    ASSERT_TRUE(Click(*menu.Exitpage, "YesButton"));
    EXPECT_TRUE(platform.QuitRequested());
}

TEST_F(MenuTest, LinksOpenThroughThePlatformAndServiceButtonsWorkWithoutThePromotionShell) {
    MenuManager& menu = OpenMenu();
    ASSERT_TRUE(Click(Page(0), "PrivacyButton"));
    ASSERT_TRUE(Click(Page(0), "MoreGamesButton"));
    ShowPage(7);
    ASSERT_TRUE(Click(Page(7), "MoreGamesButton"));
    // The addresses are compared in the order of the presses: the privacy page from the main page,
    // then one store search from each of the two pages that offer it.
    EXPECT_EQ(platform.OpenedURLs(),
              (std::vector<std::string>{data.frontend.privacyUrl, "market://search?q=pub:Quorvel",
                                        "market://search?q=pub:Quorvel"}));
    menu.ShowMenu(0);
    EXPECT_TRUE(Click(Page(0), "LeaderboardButton"));
    EXPECT_TRUE(Click(Page(0), "AchievementsButton"));
    // Still three: the leaderboard and achievements buttons take the click but open no address,
    // and the main page stays up.
    EXPECT_EQ(platform.OpenedURLs().size(), 3u);
    EXPECT_EQ(ShownIndex(menu.AllMenus), 0);
}

TEST_F(MenuTest, EachPagesBackButtonStepsBackAlongTheFlow) {
    struct Case { int page; int back; };
    // The flow does not follow the page numbers: from page 5 the way back is 2, 6, 1, 0. Pages 4
    // and 7 hang directly off the main page.
    for (Case c : {Case{1, 0}, Case{6, 1}, Case{2, 6}, Case{5, 2}, Case{4, 0}, Case{7, 0}}) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        MenuManager& menu = OpenMenu();
        ShowPage(c.page);
        ASSERT_TRUE(Click(Page(c.page), "BackButton"));
        EXPECT_EQ(ShownIndex(menu.AllMenus), c.back);
    }
}

// ---- the city ---------------------------------------------------------------------------

TEST_F(MenuTest, TheCityScrollsThreeUnitsAFrameAndReturnsToZeroEvery217Frames) {
    OpenMenu();
    engine::Object* city = world->Find("MenuCity");
    ASSERT_NE(city, nullptr);
    EXPECT_FLOAT_EQ(city->LocalPosition().z, -3) << "one frame has run";
    std::vector<int> returns;
    // Starts at 2 because opening the menu has already run the first frame.
    for (int frame = 2; frame <= 500; ++frame) {
        Step();
        const float z = city->LocalPosition().z;
        EXPECT_GE(z, -650) << "frame " << frame;
        // An exact comparison works because the return sets z to 0 outright. The step is 3, so
        // frame 216 stands at -648; frame 217 would reach -651, past -650, and goes to 0 instead.
        // The next round takes 217 frames again, up to 434.
        if (z == 0) returns.push_back(frame);
    }
    EXPECT_EQ(returns, (std::vector<int>{217, 434}));
    EXPECT_EQ(city->LocalPosition().x, 0);
}

}  // namespace
