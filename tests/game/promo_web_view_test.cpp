// The web-view bridge and the plug-in the desktop draws, on the game's own
// menu and the kept-alive shell it builds: the back action and the back key, the plug-in's
// callbacks, the exit and more-games views' buttons, the toasts and the
// share links put on the clipboard.

#include "game_fixture.h"
#include "recording_web_view.h"

#include <game/core/seams/full_screen_ad.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/notice.h>
#include <game/promo/ad_manager.h>
#include <game/promo/desktop_web_view.h>
#include <game/promo/web_view_controller.h>

#include <engine/ui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::promo::AdManager;
using game::promo::DesktopWebView;
using game::promo::WebViewController;
using View = DesktopWebView::View;
using game::frontend::Menu;
using game::frontend::MenuManager;

// The tests compare against these three values. `kAppId` is also the identifier that the
// more-games view leaves out of its list, so changing it means changing the "this game" link in
// that test too.
constexpr const char* kExitLink = "https://quorvel.example/exit";
constexpr const char* kMgLink = "https://quorvel.example/games";
constexpr const char* kAppId = "com.quorvel.motobrawl";

/// An advertisement over the game, as the house-ad screen reports one.
class FakeAd : public game::seams::FullScreenAd {
public:
    // Registration follows the object's lifetime, so an advertisement declared inside a test
    // leaves the registry when that test's scope ends, even if an assertion returns early.
    FakeAd() { game::seams::RegisterFullScreenAd(*this); }
    ~FakeAd() { game::seams::UnregisterFullScreenAd(*this); }
    bool AdUp() const override { return up; }
    // Closable whenever it is up, so the tests cover only advertisements that the back key may
    // close.
    bool AdClosable() const override { return up; }
    bool up = false;
};

class WebViewTest : public test::GameFixture {
protected:
    /// The menu on its main page, with the kept-alive shell it builds when no boot scene came first.
    void OpenMenu() {
        // The identifier is set before the scene loads, so whatever the menu builds while loading
        // already finds it on the platform.
        platform.SetApplicationId(kAppId);
        world->LoadScene("Menu");
        world->ApplyPendingSceneChange();
        Step(2);
        // The links are written after the steps, onto the manager that came with the shell. Tests
        // that need a different or missing link change it again after this call.
        AdManager::instance->config.ExitLink = kExitLink;
        AdManager::instance->config.MgLink = kMgLink;
        // A failed `ASSERT` returns from this helper only and not from the calling test, which
        // then goes on with a menu that is not ready.
        ASSERT_TRUE(WebViewController::instance);
        ASSERT_TRUE(MainPageShown());
    }
    // Dereferences the instance unchecked, so `OpenMenu` has to come first.
    WebViewController& Bridge() { return *WebViewController::instance; }
    // Looked up afresh on each call rather than cached, so it finds the right component even after
    // a test has replaced `world`.
    DesktopWebView& Plugin() { return *world->Find("AdManager")->Get<DesktopWebView>(); }
    bool MainPageShown() const {
        return MenuManager::instance->AllMenus[static_cast<int>(Menu::MainMenu)]->ActiveInHierarchy();
    }
    // An object that does not exist and one that is inactive, itself or through a parent, both
    // count as not shown. A false result therefore does not prove that the object was built.
    bool Shown(const char* name) {
        engine::Object* o = world->Find(name);
        return o && o->ActiveInHierarchy();
    }
    /// A player's click on the button named `name` under the view `view`.
    bool Click(const char* view, const char* name) {
        // The search starts at the view because button names repeat: both views have an
        // "OpenInBrowserButton". A missing view, a missing button and a click the button does not
        // take all return false, so callers assert on the result.
        engine::Object* page = world->Find(view);
        engine::Object* o = page ? page->FindDescendant(name) : nullptr;
        engine::Button* button = o ? o->Get<engine::Button>() : nullptr;
        return button && button->Click();
    }
};

// ---- the back action ------------------------------------------------------------

TEST_F(WebViewTest, TheBackActionClosesTheOpenViewElseOpensTheExitView) {
    OpenMenu();
    // The recorder takes the place of the desktop plug-in and logs each call as text, with the
    // method, link and application identifier separated by bars.
    test::RecordingWebView plugin;
    Bridge().plugin = &plugin;
    struct Case {
        bool web, exit;
        const char* call;
        bool webAfter, exitAfter;
    };
    // Kept in a named string because the first case holds only a pointer into it, which must stay
    // valid for the whole loop.
    const std::string showExit = std::string("showExitView|") + kExitLink + "|" + kAppId;
    for (Case c : {Case{false, false, showExit.c_str(), false, true}, Case{true, false, "hideWebView", false, false},
                   Case{false, true, "hideWebView", false, false},
                   // The more-games view goes first; the exit view's flag waits for the next back action.
                   Case{true, true, "hideWebView", false, true}}) {
        SCOPED_TRACE(std::to_string(c.web) + "," + std::to_string(c.exit));
        // Cleared for each case so that the comparison below proves exactly one plug-in call per
        // back action, not merely that the expected call was among them.
        plugin.calls.clear();
        // Both flags are set by hand, which reaches the state with both views open without going
        // through the plug-in. In the last case the action sends one hideWebView, drops
        // `showWebView` and leaves `showExitView` true.
        Bridge().showWebView = c.web;
        Bridge().showExitView = c.exit;
        Bridge().BackPressedAction();
        EXPECT_EQ(plugin.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(Bridge().showWebView, c.webAfter);
        EXPECT_EQ(Bridge().showExitView, c.exitAfter);
    }
}

// The links must be read when a view opens, not remembered from an earlier opening: the second
// call carries the changed more-games link although the first view was never closed.
TEST_F(WebViewTest, TheViewsOpenWithTheManagersLinksAsTheyStandThen) {
    OpenMenu();
    test::RecordingWebView plugin;
    Bridge().plugin = &plugin;
    // No category document has prepared the views: they still get the links in force.
    Bridge().ShowMoreGames();
    AdManager::instance->config.MgLink = "https://quorvel.example/newer";
    Bridge().ShowMoreGames();
    // Clears the open flag as the plug-in would. Without this the back action would hide the
    // more-games view instead of opening the exit view. The callback sends nothing to the plug-in
    // itself, so three calls are expected and not four.
    Bridge().cobalthideWebView("");
    AdManager::instance->config.ExitLink = "https://quorvel.example/bye";
    Bridge().BackPressedAction();
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{std::string("showMoreGamesView|") + kMgLink + "|" + kAppId,
                                                      std::string("showMoreGamesView|https://quorvel.example/newer|") +
                                                          kAppId,
                                                      std::string("showExitView|https://quorvel.example/bye|") + kAppId}));
    EXPECT_TRUE(Bridge().showExitView);
}

// Each key press is checked on both sides, the plug-in's open view and the bridge's flag, because
// the flag decides whether the next press opens or closes.
TEST_F(WebViewTest, EscapeOnTheMainPageOpensTheExitViewAndASecondEscapeClosesIt) {
    OpenMenu();
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::Exit);
    EXPECT_TRUE(Shown("ExitView"));
    EXPECT_TRUE(Bridge().showExitView);
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::None);
    EXPECT_FALSE(Shown("ExitView"));
    EXPECT_FALSE(Bridge().showExitView);
    // Backing out of the exit view only closes it; leaving the game takes the view's own button.
    EXPECT_FALSE(platform.QuitRequested());
    // The pad's B is the same back key.
    TapKey("pad b");
    EXPECT_EQ(Plugin().OpenView(), View::Exit);
    TapKey("pad b");
    EXPECT_EQ(Plugin().OpenView(), View::None);
}

// The back key opens the exit view only from the bare main page, yet closes an open view from any
// page. Each blocked situation is undone before the next, so that one cause at a time is tested.
TEST_F(WebViewTest, TheBackKeyLeavesTheMenusOwnPagesAndAdvertisementsAlone) {
    OpenMenu();
    MenuManager& menu = *MenuManager::instance;
    // A page of the menu other than the main one.
    menu.ShowMenu(static_cast<int>(Menu::Settings));
    // A frame passes with the page in place before the key goes down, so the tap meets a settled
    // menu.
    Step();
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::None) << "the settings page";
    menu.ShowMenu(static_cast<int>(Menu::MainMenu));
    // The menu's own exit page over the main page.
    menu.ShowExit(true);
    Step();
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::None) << "the menu's exit page";
    menu.ShowExit(false);

    // An advertisement takes the key while it is up, and on the frame it closes.
    FakeAd ad;
    // The main page is showing again here, so only the advertisement can be what holds the key
    // back.
    ad.up = true;
    Step();
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::None) << "an advertisement is up";
    engine::Input& input = world->GetInput();
    const int escape = input.KeyId("escape");
    // The key is driven by hand instead of with `TapKey`, because the advertisement has to go down
    // between the press and the frame that handles it.
    input.SetKey(escape, true);
    ad.up = false;  // closed by this very key, before the bridge hears it
    Step();
    // Releasing the key and stepping once more ends this press, so the tap below counts as a new
    // one.
    input.SetKey(escape, false);
    Step();
    EXPECT_EQ(Plugin().OpenView(), View::None) << "the key that closed the advertisement";
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::Exit) << "the next one is a back action again";

    // An open view closes from any page of the menu.
    menu.ShowMenu(static_cast<int>(Menu::Settings));
    // The exit view is still open from the tap above, while the settings page is now up. The same
    // page blocked opening earlier but does not block closing.
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::None);
}

// The shell outlives the change of scene, so its bridge still exists during a level and has to
// ignore the key there.
TEST_F(WebViewTest, EscapeInALevelIsTheLevelsNotTheBackAction) {
    OpenMenu();
    StartLevel(1);
    // Thirty frames let the level get under way before the key is tapped.
    Step(30);
    TapKey("escape");
    EXPECT_EQ(Plugin().OpenView(), View::None);
    EXPECT_FALSE(Bridge().showExitView);
}

// ---- the plug-in's callbacks ------------------------------------------------------

TEST_F(WebViewTest, OpenLinkOpensTheStorePageOfAnApplicationIdentifierOnly) {
    OpenMenu();
    struct Case {
        const char* id;
        const char* opened;  // null: nothing opened
    };
    // Only the first identifier has an acceptable form. The others hold a space, an extra query
    // parameter, path characters or a line break, and would alter the link they are pasted into,
    // so nothing may be opened for them.
    for (Case c : {Case{"com.quorvel.nitro_run", "market://details?id=com.quorvel.nitro_run"}, Case{"", nullptr},
                   Case{"com.a b", nullptr}, Case{"com.a&referrer=x", nullptr}, Case{"../../etc", nullptr},
                   Case{"com.a\n", nullptr}}) {
        SCOPED_TRACE(c.id);
        // The platform's list grows over the whole loop, so each case compares with the count just
        // before it.
        const size_t before = platform.OpenedURLs().size();
        // The message returns 1 for refused identifiers as well. A refusal therefore shows only in
        // the unchanged number of opened pages.
        EXPECT_TRUE(Bridge().GetObject().SendMessage("OpenLink", std::string(c.id)) == 1);
        if (c.opened) {
            ASSERT_EQ(platform.OpenedURLs().size(), before + 1);
            EXPECT_EQ(platform.OpenedURLs().back(), c.opened);
        } else {
            EXPECT_EQ(platform.OpenedURLs().size(), before);
        }
    }
}

TEST_F(WebViewTest, ExitAppQuitsAndTheHideCallbackClearsBothViews) {
    OpenMenu();
    // Both flags start true because this callback clears the two together, whereas a back action
    // with both set clears only the first.
    Bridge().showWebView = Bridge().showExitView = true;
    // Sent by name with a string argument, as a plug-in calls back. The argument's content has no
    // effect on the outcome.
    Bridge().GetObject().SendMessage("cobalthideWebView", std::string("x"));
    EXPECT_FALSE(Bridge().showWebView);
    EXPECT_FALSE(Bridge().showExitView);
    EXPECT_FALSE(platform.QuitRequested());
    // The quit request is checked before and after, so it can only have come from this message and
    // not from the hide callback.
    Bridge().GetObject().SendMessage("ExitApp", std::string(""));
    EXPECT_TRUE(platform.QuitRequested());
}

// ---- the desktop's views ----------------------------------------------------------

TEST_F(WebViewTest, TheExitViewsButtonsLeaveCloseOrOpenTheExitPage) {
    OpenMenu();
    struct Case {
        const char* button;
        bool quits;
        const char* opened;  // null: nothing opened
    };
    // The "YesButton" case must stay last: nothing in the loop takes a quit request back, so a
    // later case expecting no quit would fail.
    for (Case c : {Case{"NoButton", false, nullptr}, Case{"OpenInBrowserButton", false, kExitLink},
                   Case{"YesButton", true, nullptr}}) {
        SCOPED_TRACE(c.button);
        TapKey("escape");
        ASSERT_TRUE(Shown("ExitView"));
        EXPECT_EQ(world->Find("ExitView")->FindDescendant("Link")->Get<engine::Text>()->text,
                  std::string("More from us: ") + kExitLink);
        // Counted after the view has opened, so that only the click can account for a new page.
        const size_t opened = platform.OpenedURLs().size();
        ASSERT_TRUE(Click("ExitView", c.button));
        Step();
        EXPECT_EQ(platform.QuitRequested(), c.quits);
        if (c.opened) {
            ASSERT_EQ(platform.OpenedURLs().size(), opened + 1);
            EXPECT_EQ(platform.OpenedURLs().back(), c.opened);
        } else {
            EXPECT_EQ(platform.OpenedURLs().size(), opened);
        }
        // The checks below are about returning to the menu, which no longer matters once the game
        // is quitting.
        if (c.quits) break;
        // Closed by the plug-in, which says so: the next back action opens the view again.
        EXPECT_FALSE(Shown("ExitView"));
        // If the flag stayed true, the escape at the top of the next round would hide a view that
        // is already gone instead of opening it.
        EXPECT_FALSE(Bridge().showExitView);
    }
}

TEST_F(WebViewTest, TheExitViewWithoutALinkOffersNoPageToOpen) {
    OpenMenu();
    // Cleared before the view opens, since the view takes the link that is in force at that
    // moment.
    AdManager::instance->config.ExitLink.clear();
    TapKey("escape");
    ASSERT_TRUE(Shown("ExitView"));
    EXPECT_FALSE(Shown("OpenInBrowserButton"));
    // The whole line goes, including its "More from us: " lead, rather than being left without an
    // address.
    EXPECT_EQ(world->Find("ExitView")->FindDescendant("Link")->Get<engine::Text>()->text, "");
    EXPECT_TRUE(Click("ExitView", "NoButton"));
}

TEST_F(WebViewTest, TheMoreGamesViewOffersTheListedGamesButThisOneAndEachPickOpensItsPage) {
    OpenMenu();
    // Covers a store link, a link with no identifier, this game's own page and an identifier
    // followed by another parameter. The third entry is dropped and the tiles close up, so the
    // fourth link lands on "GameTile3".
    AdManager::instance->config.MgLinkToList = {
        "market://details?id=com.quorvel.nitro",
        "https://quorvel.example/games",
        "https://store.example/apps/details?hl=en&id=com.quorvel.motobrawl",  // this game
        "https://store.example/apps/details?id=com.quorvel.drift&hl=en",
    };
    struct Case {
        const char* tile;
        const char* opened;
    };
    for (Case c : {Case{"GameTile1", "market://details?id=com.quorvel.nitro"},
                   Case{"GameTile2", "https://quorvel.example/games"},
                   Case{"GameTile3", "market://details?id=com.quorvel.drift"}}) {
        SCOPED_TRACE(c.tile);
        // A pick closes the view, so each round opens it again.
        Bridge().ShowMoreGames();
        Step();
        ASSERT_TRUE(Shown("MoreGamesView"));
        EXPECT_EQ(Plugin().OfferedGames(), (std::vector<std::string>{"com.quorvel.nitro", "https://quorvel.example/games",
                                                                      "com.quorvel.drift"}));
        // Three of the four links remain after this game is left out, so a fourth tile would mean
        // the filter had failed or left a gap.
        EXPECT_FALSE(Shown("GameTile4"));
        EXPECT_FALSE(Shown("NoGames"));
        ASSERT_TRUE(Click("MoreGamesView", c.tile));
        Step();
        EXPECT_EQ(platform.OpenedURLs().back(), c.opened);
        EXPECT_FALSE(Shown("MoreGamesView"));
        EXPECT_FALSE(Bridge().showWebView) << "the plug-in said it closed the view";
    }
    // The page itself, and a plain close.
    Bridge().ShowMoreGames();
    Step();
    ASSERT_TRUE(Click("MoreGamesView", "OpenInBrowserButton"));
    EXPECT_EQ(platform.OpenedURLs().back(), kMgLink);
    // Counted after the page has been opened, so the plain close below has to add nothing to it.
    const size_t opened = platform.OpenedURLs().size();
    Bridge().ShowMoreGames();
    Step();
    ASSERT_TRUE(Click("MoreGamesView", "CloseButton"));
    Step();
    EXPECT_EQ(platform.OpenedURLs().size(), opened);
    EXPECT_FALSE(Shown("MoreGamesView"));
    EXPECT_FALSE(Bridge().showWebView);
}

TEST_F(WebViewTest, TheMoreGamesViewWithoutGamesPointsToItsPage) {
    OpenMenu();
    // An empty list is a valid state: the view still opens, with the "NoGames" object in place of
    // tiles and the button for the page still offered.
    AdManager::instance->config.MgLinkToList.clear();
    Bridge().ShowMoreGames();
    Step();
    EXPECT_TRUE(Shown("NoGames"));
    EXPECT_FALSE(Shown("GameTile1"));
    EXPECT_TRUE(Shown("OpenInBrowserButton"));
    // A tile out of the list picks nothing.
    EXPECT_EQ(Plugin().GetObject().SendMessage("PickGame", 0), 1);
    // The message was received, as the 1 above shows, but an index with no game behind it neither
    // closes the view nor opens a page.
    EXPECT_TRUE(Shown("MoreGamesView"));
    EXPECT_TRUE(platform.OpenedURLs().empty());
    // Without the page's link either, there is nothing to open.
    ASSERT_TRUE(Click("MoreGamesView", "CloseButton"));
    // The link is cleared while the view is closed, and the next opening picks that up by hiding
    // the button.
    AdManager::instance->config.MgLink.clear();
    Bridge().ShowMoreGames();
    Step();
    EXPECT_TRUE(Shown("NoGames"));
    EXPECT_FALSE(Shown("OpenInBrowserButton"));
}

TEST_F(WebViewTest, TheGamesStandInCentredRowsOfFive) {
    OpenMenu();
    struct Case {
        int games;
        std::vector<engine::Vec2> places;  // tile middles about the panel's
    };
    // `dy` is half a row step, because two rows sit half a step above and half a step below the
    // common middle.
    constexpr float dx = DesktopWebView::kTileStepX, dy = DesktopWebView::kTileStepY / 2,
                    y = DesktopWebView::kTilesMiddleY;
    // Seven games make a full row of five from -2 to 2 steps, and a second row of two at minus and
    // plus half a step. Each row is centred by its own count, not lined up with the columns above.
    for (const Case& c : {Case{1, {{0, y}}},
                          Case{2, {{-dx / 2, y}, {dx / 2, y}}},
                          Case{7, {{-2 * dx, y + dy}, {-dx, y + dy}, {0, y + dy}, {dx, y + dy}, {2 * dx, y + dy},
                                   {-dx / 2, y - dy}, {dx / 2, y - dy}}}}) {
        SCOPED_TRACE(c.games);
        // The same link is repeated on purpose: entries are not merged, so the number of tiles
        // equals the number of links.
        AdManager::instance->config.MgLinkToList.assign(static_cast<size_t>(c.games), "https://quorvel.example/g");
        Bridge().ShowMoreGames();
        Step();
        // Runs over every tile the panel can hold, so tiles left from a larger case are also
        // checked to be off.
        for (int t = 0; t < game::promo::PromoConfig::kMaxMoreGames; ++t) {
            const engine::Object& tile = *Plugin().GameTiles[static_cast<size_t>(t)].object;
            ASSERT_EQ(tile.ActiveSelf(), t < c.games) << t;
            if (t >= c.games) continue;
            const engine::Vec2 at = tile.Get<engine::RectTransform>()->anchoredPosition;
            EXPECT_FLOAT_EQ(at.x, c.places[static_cast<size_t>(t)].x) << t;
            EXPECT_FLOAT_EQ(at.y, c.places[static_cast<size_t>(t)].y) << t;
        }
        // Closes the view so that the next count is laid out by a fresh opening.
        Plugin().CloseView();
    }
}

// Needs no world, so it runs without the fixture.
TEST(ApplicationIdOfLink, TakesTheIdParameterOfAStoreLinkOnly) {
    struct Case {
        const char* link;
        const char* id;
    };
    // The parameter must be named exactly "id" and stand in the query: "bid=", an "id=" after "#"
    // and one in the path all give nothing. A value ends at "&" or "#". One with a foreign
    // character such as "%" is refused as a whole, not cut short to "com.a".
    for (Case c : {Case{"market://details?id=com.a.b", "com.a.b"}, Case{"https://s.example/d?hl=en&id=com.a_b", "com.a_b"},
                   Case{"https://s.example/d?id=com.a&hl=en", "com.a"}, Case{"https://s.example/d?id=com.a#top", "com.a"},
                   Case{"https://s.example/d?bid=com.a", ""}, Case{"https://s.example/d#?id=com.a", ""},
                   Case{"https://s.example/d?id=", ""}, Case{"https://s.example/d?id=com.a%20b", ""},
                   Case{"https://s.example/id=com.a", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(game::promo::ApplicationIdOfLink(c.link), c.id);
    }
}

// ---- toasts ---------------------------------------------------------------------

TEST_F(WebViewTest, ToastsShowOneAtATimeInTheOrderAskedOnRealTime) {
    OpenMenu();
    // A paused game: the toasts count real time.
    world->GetTime().timeScale = 0;
    // All three are asked for in the same frame, so one is shown and two wait.
    for (const char* message : {"first", "second", "third"}) Bridge().ShowToastMsg(message);
    Step();
    engine::Text& text = *world->Find("ToastCanvas")->FindDescendant("Text")->Get<engine::Text>();
    EXPECT_TRUE(Shown("Toast"));
    EXPECT_EQ(text.text, "first");
    EXPECT_EQ(Plugin().WaitingToasts(), 2u);
    // Stops a tenth of a second short of the limit; the next 0.2 s crosses it. The second toast
    // has then been up for about 0.1 s, so one more full duration reaches the third, and another
    // ends it.
    StepSeconds(DesktopWebView::kToastSeconds - 0.1f);
    EXPECT_EQ(text.text, "first");
    StepSeconds(0.2f);
    EXPECT_EQ(text.text, "second");
    StepSeconds(DesktopWebView::kToastSeconds);
    EXPECT_EQ(text.text, "third");
    StepSeconds(DesktopWebView::kToastSeconds);
    EXPECT_FALSE(Shown("Toast"));
    // With nothing left waiting, the last message is cleared as well as hidden.
    EXPECT_EQ(Plugin().ShownToast(), "");
    // The next one shows at once.
    Bridge().ShowToastMsg("fourth");
    Step();
    EXPECT_EQ(text.text, "fourth");
}

TEST_F(WebViewTest, ToastsAreOneLineEachAndAFloodIsCut) {
    OpenMenu();
    Bridge().ShowToastMsg("");
    Bridge().ShowToastMsg("two\nlines");
    // Neither the empty message nor the one with a line break is shown, and the queue stays free
    // for the flood below.
    EXPECT_FALSE(Shown("Toast"));
    // Of the limit plus three messages, number 0 is shown at once, the next ones fill the queue up
    // to its limit and the last two are dropped. No frame is stepped, so nothing can leave the
    // queue meanwhile.
    for (size_t i = 0; i < DesktopWebView::kMaxWaitingToasts + 3; ++i) Bridge().ShowToastMsg("toast " + std::to_string(i));
    EXPECT_EQ(Plugin().ShownToast(), "toast 0");
    EXPECT_EQ(Plugin().WaitingToasts(), DesktopWebView::kMaxWaitingToasts);
}

TEST_F(WebViewTest, TheToastDrawsOverEveryOtherCanvasAndANoticeOverThePagesAndViews) {
    OpenMenu();
    // A store link's notice, as the desktop shows one.
    game::frontend::ShowNotice(*world, "Store link: market://details?id=com.quorvel.nitro");
    // The order is read after the notice has been shown, since its canvas is looked up by name.
    const int notice = world->Find("PlatformNoticeCanvas")->Get<engine::RectTransform>()->drawOrder;
    for (const char* canvas : {"PromoCanvas", "WebViewCanvas"})
        EXPECT_GT(notice, world->Find(canvas)->Get<engine::RectTransform>()->drawOrder) << canvas;
    // Starts at zero, so the toast's order must be positive even if no other canvas sets one.
    int highest = 0;
    const engine::RectTransform* toast = world->Find("ToastCanvas")->Get<engine::RectTransform>();
    for (engine::Component* c : world->LiveComponents()) {
        auto* rect = dynamic_cast<engine::RectTransform*>(c);
        // Only outermost rectangles are compared. One whose parent also has a rectangle is skipped
        // as part of a canvas, and the toast's own is skipped because it cannot exceed itself.
        if (!rect || rect == toast || (rect->GetObject().Parent() && rect->GetObject().Parent()->Get<engine::RectTransform>()))
            continue;
        highest = std::max(highest, rect->drawOrder);
    }
    EXPECT_GT(toast->drawOrder, highest);
}

// ---- sharing --------------------------------------------------------------------

TEST_F(WebViewTest, SharingPutsTheShareLinkOnTheClipboardAndSaysSo) {
    OpenMenu();
    AdManager::instance->config.ShareUrl = "https://quorvel.example/motobrawl";
    DesktopWebView& plugin = Plugin();
    struct Case {
        std::function<void()> share;
        const char* copied;  // null: nothing copied
        const char* toast;   // null: no toast
    };
    // The order matters: the fourth case clears the configured link, so the case that copies it
    // has to come earlier. The last case brings its own link and is refused for its line break.
    // `shareIt(3)` does nothing at all, not even a toast.
    const std::vector<Case> cases{
        {[&] { plugin.FBShare("https://quorvel.example/fb"); }, "https://quorvel.example/fb",
         "Link copied to the clipboard: https://quorvel.example/fb"},
        {[&] { plugin.shareIt(2); }, "https://quorvel.example/motobrawl",
         "Link copied to the clipboard: https://quorvel.example/motobrawl"},
        {[&] { plugin.shareIt(3); }, nullptr, nullptr},
        {[&] {
             AdManager::instance->config.ShareUrl.clear();
             plugin.shareIt(2);
         },
         nullptr, "There is no link to share"},
        {[&] { plugin.FBShare("https://x.example/a\nb"); }, nullptr, "There is no link to share"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared by count as well as by text, so a refused link cannot pass on the strength of
        // an earlier copy.
        const size_t copies = platform.ClipboardTexts().size();
        cases[i].share();
        if (cases[i].copied) {
            ASSERT_EQ(platform.ClipboardTexts().size(), copies + 1);
            EXPECT_EQ(platform.ClipboardTexts().back(), cases[i].copied);
        } else {
            EXPECT_EQ(platform.ClipboardTexts().size(), copies);
        }
        EXPECT_EQ(plugin.ShownToast(), cases[i].toast ? cases[i].toast : "");
        // Waits until this toast has gone. Otherwise the next one would queue behind it and
        // `ShownToast` would still return the old message.
        StepSeconds(DesktopWebView::kToastSeconds + 0.1f);
    }
}

TEST_F(WebViewTest, AClipboardThatRefusesTheLinkIsToldNotHidden) {
    // A desktop whose clipboard cannot be written (no window, say).
    struct RefusingPlatform : engine::Platform {
        bool SetClipboardText(const std::string& text) override {
            // The text is recorded even though the write fails, which lets the test tell a refused
            // attempt from no attempt.
            clipboardTexts_.push_back(text);
            return false;
        }
    } refusing;
    // The fixture's world is tied to its own platform, so a new one is built on the refusing
    // platform, and the scenes have to be registered again before one can be loaded.
    world = std::make_unique<engine::World>(store, refusing);
    game::RegisterScenes(*world, data);
    world->LoadScene("Menu");
    world->ApplyPendingSceneChange();
    Step();
    Plugin().FBShare("https://quorvel.example/fb");
    EXPECT_EQ(refusing.ClipboardTexts(), std::vector<std::string>{"https://quorvel.example/fb"});
    EXPECT_EQ(Plugin().ShownToast(), "The link could not be copied");
    // The world refers to `refusing`, a local of this test, so it must be destroyed here while
    // that object still exists and not later with the fixture.
    world.reset();
}

}  // namespace
