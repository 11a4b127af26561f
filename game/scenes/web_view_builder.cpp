// The web-view bridge on the boot scene's kept-alive object, with the plug-in
// the desktop draws itself: the more-games and exit views over every page of
// the game, and the toasts over those.

#include <game/core/widgets.h>
#include <game/scenes/scene_builders.h>

#include <game/promo/desktop_web_view.h>
#include <game/promo/web_view_controller.h>
#include <game/promo/xml_reader.h>

#include <string>

namespace game {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::World;

namespace {

// Over the promotion pages, the rewarded video and the frame figures; the
// toasts over the views.
constexpr int kViewsDrawOrder = 1500;
constexpr int kToastDrawOrder = 2000;
constexpr Color kPanel{0.1f, 0.11f, 0.15f, 1};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
constexpr Color kGreen{0.1f, 0.7f, 0.3f, 1};
constexpr Color kBlue{0.2f, 0.35f, 0.8f, 1};
constexpr Color kGrey{0.35f, 0.37f, 0.42f, 1};
constexpr Color kLinkGrey{0.7f, 0.72f, 0.78f, 1};
constexpr Color kDim{0, 0, 0, 0.7f};
constexpr Color kToastBack{0.05f, 0.05f, 0.06f, 0.88f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTileSize{130, 130};

// Fills the view's pointers as it creates the page, so the view can later show, move and relabel
// the pieces without searching for them by name. The page covers the whole reference resolution
// with a dim layer, and the panel sits on top of it.
void BuildMoreGamesView(World& world, Object& canvas, promo::DesktopWebView& view) {
    Object& page = CreateImage(world, &canvas, "MoreGamesView", kCentre, {0, 0}, engine::kReferenceResolution, kDim)
                       .GetObject();
    // Clear of the toasts' place at the bottom of the screen.
    Object& panel = CreateImage(world, &page, "Panel", kCentre, {0, 10}, {1000, 560}, kPanel).GetObject();
    CreateText(world, &panel, "Title", {0.5f, 1}, {0, -50}, {940, 60}, "MORE GAMES", 44, kGold);
    view.MoreGamesLinkText = &CreateText(world, &panel, "Link", {0.5f, 1}, {0, -100}, {940, 34}, "", 22, kLinkGrey);
    view.NoGamesText = &CreateText(world, &panel, "NoGames", kCentre, {0, 40}, {940, 40}, "", 26);
    // Placed by the view as it opens, for the games it has.
    for (int i = 0; i < promo::PromoConfig::kMaxMoreGames; ++i) {
        // Tile names count from 1 but the bound index counts from 0: the first pass makes
        // "GameTile1", whose click calls PickGame with 0. Tiles are appended in the same order, so
        // that index is also the tile's place in GameTiles.
        engine::Button& tile =
            CreateButton(world, &panel, "GameTile" + std::to_string(i + 1), kCentre, {0, 0}, kTileSize, "", kGrey);
        tile.onClick.push_back(Bind(view, "PickGame", i));
        // The label is wider than its tile, 176 against 130, which leaves more room for a long
        // title.
        engine::Text& label = CreateText(world, &tile.GetObject(), "Label", {0.5f, 0}, {0, -18}, {176, 28},
                                         "", 16);
        view.GameTiles.push_back({&tile.GetObject(), tile.GetObject().Get<engine::Image>(), &label});
    }
    engine::Button& open =
        CreateButton(world, &panel, "OpenInBrowserButton", {0.5f, 0}, {-150, 55}, {300, 70}, "OPEN IN BROWSER", kBlue);
    open.onClick.push_back(Bind(view, "OpenPageInBrowser"));
    view.MoreGamesOpenButton = &open.GetObject();
    engine::Button& close = CreateButton(world, &panel, "CloseButton", {0.5f, 0}, {170, 55}, {220, 70}, "CLOSE", kGrey);
    close.onClick.push_back(Bind(view, "CloseView"));
    // Stored as its RectTransform, which gives the view a direct hold on the button's placement;
    // the open button is stored as a plain object.
    view.MoreGamesCloseButton = close.GetObject().Get<engine::RectTransform>();
    view.MoreGamesView = &page;
    page.SetActive(false);
    // Each tile is hidden on its own as well as through the page. Showing the page therefore
    // brings up no tiles until they are switched on one by one.
    for (const promo::DesktopWebView::GameTile& tile : view.GameTiles) tile.object->SetActive(false);
}

// Built like the other page and hidden at the end. NO calls the same CloseView as the other page's
// CLOSE button, and the browser button shares its handler too, so changes to those two methods
// affect both pages.
void BuildExitView(World& world, Object& canvas, promo::DesktopWebView& view) {
    Object& page =
        CreateImage(world, &canvas, "ExitView", kCentre, {0, 0}, engine::kReferenceResolution, kDim).GetObject();
    Object& panel = CreateImage(world, &page, "Panel", kCentre, {0, 0}, {760, 400}, kPanel).GetObject();
    CreateText(world, &panel, "Title", {0.5f, 1}, {0, -60}, {700, 60}, "LEAVE THE GAME?", 44, kGold);
    CreateText(world, &panel, "Desc", kCentre, {0, 80}, {700, 36}, "See you on the road again soon", 26);
    view.ExitLinkText = &CreateText(world, &panel, "Link", kCentre, {0, 40}, {720, 34}, "", 22, kLinkGrey);
    engine::Button& open =
        CreateButton(world, &panel, "OpenInBrowserButton", kCentre, {0, -20}, {300, 56}, "OPEN IN BROWSER", kBlue);
    open.onClick.push_back(Bind(view, "OpenPageInBrowser"));
    view.ExitOpenButton = &open.GetObject();
    engine::Button& yes = CreateButton(world, &panel, "YesButton", {0.5f, 0}, {-140, 60}, {220, 70}, "YES", kGreen);
    yes.onClick.push_back(Bind(view, "ConfirmExit"));
    engine::Button& no = CreateButton(world, &panel, "NoButton", {0.5f, 0}, {140, 60}, {220, 70}, "NO", kGrey);
    no.onClick.push_back(Bind(view, "CloseView"));
    view.ExitView = &page;
    page.SetActive(false);
}

// Toasts have a canvas of their own because the draw order belongs to the canvas: at 2000 they
// stay above both views at 1500, whichever is open.
void BuildToast(World& world, Object& shell, promo::DesktopWebView& view) {
    Object& canvas = CreateCanvasUnder(world, shell, "ToastCanvas", kToastDrawOrder);
    // Low on the screen, where a phone shows its toasts; brief enough to sit over a button for a moment.
    engine::Image& panel = CreateImage(world, &canvas, "Toast", {0.5f, 0}, {0, 56}, {600, 64}, kToastBack);
    // The text box is twice as wide as the panel behind it, 1200 against 600, so a message is not
    // confined to the panel's starting width.
    view.ToastText = &CreateText(world, &panel.GetObject(), "Text", kCentre, {0, 0}, {1200, 56}, "", 28);
    view.ToastPanel = &panel.GetObject();
    // Only the panel is hidden; its canvas stays active, so showing a toast takes one switch.
    panel.GetObject().SetActive(false);
}

}  // namespace

// Bridge and plug-in point at each other and sit on the same object. Both components are added
// before either pointer is set, and the views come last because their buttons bind to the plug-in.
// The returned reference is to a component that `shell` holds.
promo::WebViewController& BuildWebView(World& world, Object& shell) {
    auto& bridge = shell.Add<promo::WebViewController>();
    auto& view = shell.Add<promo::DesktopWebView>();
    view.bridge = &bridge;
    bridge.plugin = &view;
    Object& canvas = CreateCanvasUnder(world, shell, "WebViewCanvas", kViewsDrawOrder);
    BuildMoreGamesView(world, canvas, view);
    BuildExitView(world, canvas, view);
    BuildToast(world, shell, view);
    return bridge;
}

}  // namespace game
