// The promotion shell on the boot scene's kept-alive object: the manager,
// the reward components, the boot scene's loading indicator and the pages
// it opens, over every scene's own interface.

#include <game/core/widgets.h>
#include <game/scenes/promo_pages_builder.h>
#include <game/scenes/scene_builders.h>

#include <game/promo/ad_manager.h>
#include <game/promo/callbacks_controller.h>
#include <game/promo/coins_added_popup.h>
#include <game/promo/exit_popup.h>
#include <game/promo/full_screen_controller.h>
#include <game/promo/menu_ad_page.h>
#include <game/promo/web_view_controller.h>
#include <game/promo/welcome_gift_page.h>

#include <string>

namespace game {

using engine::Color;
using engine::Object;
using engine::World;

namespace {

// Above the scenes' interfaces and the services' screens.
constexpr int kPromoDrawOrder = 110;
constexpr Color kPanel{0.1f, 0.11f, 0.15f, 1};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
constexpr Color kGreen{0.1f, 0.7f, 0.3f, 1};
constexpr Color kGrey{0.35f, 0.37f, 0.42f, 1};
// Black at 0.6 alpha: a page in this colour lets about 40 percent of the scene behind it show
// through, unlike the opaque loading page.
constexpr Color kDim{0, 0, 0, 0.6f};

// Builds the page and links it both ways: the component gets its widgets, and the manager gets the
// component through welcomeGift. The manager must already hold its final reward, because the
// amount is read here.
void BuildWelcomeGift(World& world, Object& canvas, promo::AdManager& manager) {
    Object& page = CreateImage(world, &canvas, "WelcomeGiftPage", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kDim)
                       .GetObject();
    auto& gift = page.Add<promo::WelcomeGiftPage>();
    Object& popUp = CreateImage(world, &page, "PopUp", {0.5f, 0.5f}, {0, 0}, {700, 420}, kPanel).GetObject();
    CreateText(world, &popUp, "Title", {0.5f, 1}, {0, -60}, {660, 60}, "WELCOME GIFT", 44, kGold);
    gift.Desc = &CreateText(world, &popUp, "Desc", {0.5f, 0.5f}, {0, 40}, {640, 44}, "A gift for your first ride", 28);
    // The number becomes text once, at build time, and no pointer to this label is kept, so a
    // later change to WelcomeGiftReward would not show here.
    CreateText(world, &popUp, "Reward", {0.5f, 0.5f}, {0, -15}, {640, 50},
               std::to_string(manager.WelcomeGiftReward) + " COINS", 40, kGold);
    engine::Button& claim = CreateButton(world, &popUp, "ClaimBtn", {0.5f, 0}, {0, 110}, {280, 76}, "CLAIM", kGreen);
    claim.onClick.push_back(Bind(gift, "claimBtnClick"));
    engine::Button& privacy =
        CreateButton(world, &popUp, "PrivacyButton", {0.5f, 0}, {0, 40}, {240, 44}, "PRIVACY POLICY", kGrey);
    // The handler is passed by name as a string, so this spelling has to stay the same as the one
    // WelcomeGiftPage uses.
    privacy.onClick.push_back(Bind(gift, "Prviacy"));
    gift.PopUp = &popUp;
    gift.ClaimBtn = &claim;
    manager.welcomeGift = &gift;
}

// The picture over the run's first menu; its close button on its top right corner.
void BuildMenuAd(World& world, Object& canvas, promo::AdManager& manager) {
    Object& page = CreateImage(world, &canvas, "MenuAdPage", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kDim)
                       .GetObject();
    auto& menuAd = page.Add<promo::MenuAdPage>();
    constexpr engine::Vec2 kPicture{800, 450};
    engine::Button& picture =
        CreateButton(world, &page, "MenuAdImg", {0.5f, 0.5f}, {0, 0}, kPicture, "", Color::White());
    picture.onClick.push_back(Bind(menuAd, "MenuAdClick"));
    // Anchored to the middle of the page, not to the picture, so half the picture's size gives the
    // corner: 800 by 450 puts the button's centre at 400, 225. Taking the offset from kPicture
    // keeps it on the corner if the size changes.
    engine::Button& close = CreateButton(world, &page, "CloseBtn", {0.5f, 0.5f}, {kPicture.x / 2, kPicture.y / 2},
                                         {64, 64}, "X", Color{0.75f, 0.15f, 0.12f, 1});
    close.onClick.push_back(Bind(menuAd, "Close"));
    // The picture is itself the button, so the image the page works with is the one on the
    // button's own object.
    menuAd.MenuAdImg = picture.GetObject().Get<engine::Image>();
    menuAd.CloseBtn = &close.GetObject();
    manager.menuAdPage = &menuAd;
}

// The manager is only read here, for the amount on the video button, and gets no pointer to this
// page. The dark label colour relies on CreateButton giving its button a child named "Label" that
// carries a Text.
void BuildCoinsAdded(World& world, Object& canvas, const promo::AdManager& manager) {
    Object& page = CreateImage(world, &canvas, "CoinsAddedPopUp", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kDim)
                       .GetObject();
    auto& popUpPage = page.Add<promo::CoinsAddedPopUp>();
    Object& popUp = CreateImage(world, &page, "PopUp", {0.5f, 0.5f}, {0, 0}, {660, 360}, kPanel).GetObject();
    popUpPage.Desc = &CreateText(world, &popUp, "Desc", {0.5f, 1}, {0, -70}, {620, 50}, "", 36, kGold);
    popUpPage.RewardDesc = &CreateText(world, &popUp, "RewardDesc", {0.5f, 0.5f}, {0, 10}, {620, 50}, "", 32);
    // The offer of another video beside the close button, there from the start.
    engine::Button& watch =
        CreateButton(world, &popUp, "WatchVideoBtn", {0.5f, 0}, {130, 60}, {300, 70},
                     "WATCH VIDEO +" + std::to_string(manager.RewardToWatchAnotherVideo), kGold);
    watch.onClick.push_back(Bind(popUpPage, "WatchVideoClick"));
    // Dark on gold: white would not read.
    watch.GetObject().FindChild("Label")->Get<engine::Text>()->color = kPanel;
    // The two buttons differ in width, so their offsets do too: this one spans -280 to -60 from
    // the middle and the video button -20 to 280, which leaves a gap of 40 and equal margins at
    // the sides.
    engine::Button& close = CreateButton(world, &popUp, "CloseBtn", {0.5f, 0}, {-170, 60}, {220, 70}, "OK", kGreen);
    close.onClick.push_back(Bind(popUpPage, "Close"));
    popUpPage.PopUp = &popUp;
    popUpPage.CloseBtn = &close.GetObject();
}

// Unlike the other pages built in this file, the component sits on a plain holder above the page
// it points to, so ExitInNoNet can be switched off without switching off the object that carries
// ExitPopUp.
void BuildExitPopUp(World& world, Object& canvas) {
    Object& holder = world.CreateObject("ExitPopUp", &canvas);
    auto& exit = holder.Add<promo::ExitPopUp>();
    Object& page = CreateImage(world, &holder, "ExitInNoNet", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kDim)
                       .GetObject();
    Object& popUp = CreateImage(world, &page, "PopUp", {0.5f, 0.5f}, {0, 0}, {660, 320}, kPanel).GetObject();
    CreateText(world, &popUp, "Title", {0.5f, 1}, {0, -70}, {620, 50}, "NO NETWORK", 40, kGold);
    CreateText(world, &popUp, "Desc", {0.5f, 0.5f}, {0, 10}, {620, 44}, "Quit the game?", 30);
    engine::Button& yes = CreateButton(world, &popUp, "YesBtn", {0.5f, 0}, {-140, 60}, {220, 70}, "YES", kGreen);
    yes.onClick.push_back(Bind(exit, "YesClick"));
    engine::Button& no = CreateButton(world, &popUp, "NoBtn", {0.5f, 0}, {140, 60}, {220, 70}, "NO", kGrey);
    no.onClick.push_back(Bind(exit, "NoClick"));
    exit.ExitInNoNet = &page;
    exit.PopUp = &popUp;
    exit.YesBtn = &yes.GetObject();
    exit.NoBtn = &no.GetObject();
}

}  // namespace

// Adds the manager and its companions to the shell, then builds the pages on one canvas beneath
// it. The returned reference is to the component on the shell, which the caller does not own
// separately.
promo::AdManager& BuildPromoShell(World& world, Object& shell, const PromoData& data, bool bootFlow) {
    auto& manager = shell.Add<promo::AdManager>();
    // Has to come before the page builders: they turn WelcomeGiftReward and
    // RewardToWatchAnotherVideo into button and label text as they run, so values set afterwards
    // would miss those texts.
    manager.Configure(data);
    manager.RunsBootFlow = bootFlow;
    // The full screen component exists only on a shell built for the boot flow; code that looks
    // for it on another shell has to cope with its absence.
    if (bootFlow) shell.Add<promo::FullScreenController>().ChosenInSettings = data.fullScreenChosen;
    shell.Add<promo::CallbacksController>();
    BuildWebView(world, shell);
    Object& canvas = CreateCanvasUnder(world, shell, "PromoCanvas", kPromoDrawOrder);
    Object& loading = CreateImage(world, &canvas, "Loading", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution,
                                  Color{0.06f, 0.07f, 0.1f, 1})
                          .GetObject();
    CreateText(world, &loading, "Label", {0.5f, 0.5f}, {0, 0}, {600, 60}, "LOADING...", 44);
    // Switched off once its label is in place, so the indicator stays hidden until something turns
    // it on through manager.Loading.
    loading.SetActive(false);
    manager.Loading = &loading;
    BuildWelcomeGift(world, canvas, manager);
    BuildMenuAd(world, canvas, manager);
    BuildPromoPages(world, shell, canvas, manager, data);
    BuildCoinsAdded(world, canvas, manager);
    BuildExitPopUp(world, canvas);
    return manager;
}

}  // namespace game
