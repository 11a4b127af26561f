/*
 * Keeps two flags for the plug-in's open view and turns the back key and the plug-in's named
 * callbacks into changes of them. Each frame the key is weighed against advertisements, platform
 * screens and the menu's state before BackPressedAction runs. The flags are raised here on
 * opening, since the plug-in returns nothing, and lowered either here on closing or when the
 * plug-in calls cobalthideWebView.
 */
#include <game/promo/web_view_controller.h>

#include <game/core/seams/full_screen_ad.h>
#include <game/core/seams/platform_screen.h>
#include <game/frontend/menu_manager.h>
#include <game/promo/ad_manager.h>
#include <game/promo/menu_ad_page.h>

#include <engine/input.h>
#include <engine/log.h>
#include <engine/platform.h>
#include <engine/world.h>

namespace game::promo {

namespace {

// Gives the two functions below something lasting to return by reference when there is no manager.
const std::string kNoLink;

// The manager's links; none without a manager.
const std::string& ExitLinkNow() { return AdManager::instance ? AdManager::instance->config.ExitLink : kNoLink; }
const std::string& MgLinkNow() { return AdManager::instance ? AdManager::instance->config.MgLink : kNoLink; }

}  // namespace

void WebViewController::RegisterOperations(engine::ComponentType& type) {
    type.Add("ShowMoreGames", &WebViewController::ShowMoreGames);
    type.Add("BackPressedAction", &WebViewController::BackPressedAction);
    type.Add("ShowToastMsg", &WebViewController::ShowToastMsg);
    // The plug-in calls these back by name.
    type.Add("OpenLink", &WebViewController::OpenLink);
    type.Add("ExitApp", &WebViewController::ExitApp);
    type.Add("cobalthideWebView", &WebViewController::cobalthideWebView);
}

void WebViewController::OnCreate() { instance = this; }

void WebViewController::OnStart() {
    engine::Input& input = GetWorld().GetInput();
    // Looked up once by name, so the frame step tests plain ids.
    backKey_ = input.KeyId("escape");
    padBKey_ = input.KeyId("pad b");
    if (plugin) plugin->SetToastObj();
}

void WebViewController::OnDestroy() {
    // Another controller may have taken `instance` over since; only its present holder clears it.
    if (instance == this) instance = nullptr;
}

void WebViewController::OnFrameStep(float) {
    const engine::Input& input = GetWorld().GetInput();
    const bool adUp = seams::FullScreenAdUp();
    // Both this frame and the last must be free of an advertisement. If Escape closes one on frame
    // 10, adUp may already be false there, but adWasUp_ still holds true from frame 9, so that
    // press is dropped.
    if ((input.KeyDown(backKey_) || input.KeyDown(padBKey_)) && !adUp && !adWasUp_ && frontend::MenuManager::instance) {
        // A screen of the game-services platform takes the back key first, as
        // it does on a phone, unless the menu's advertisement page covers it.
        const MenuAdPage* adPage = MenuAdPage::instance;
        const bool adPageUp = adPage && adPage->GetObject().ActiveInHierarchy();
        if (seams::PlatformScreenUp() && !adPageUp) seams::ClosePlatformScreen();
        else if (BackKeyIsOurs()) BackPressedAction();
    }
    // Written after the test and on every frame, pressed or not; written earlier, it would hide
    // the change the test looks for.
    adWasUp_ = adUp;
}

bool WebViewController::BackKeyIsOurs() const {
    // Only the menu scene has a back action; its controller lives as long as it does.
    const frontend::MenuManager* menu = frontend::MenuManager::instance;
    if (!menu) return false;
    if (showWebView || showExitView) return true;
    const int main = static_cast<int>(frontend::Menu::MainMenu);
    // HasPage is asked first, so AllMenus is not indexed for a page the menu does not have.
    const bool mainShown = menu->HasPage(main) && menu->AllMenus[main]->ActiveInHierarchy();
    const bool exitPageShown = menu->Exitpage && menu->Exitpage->ActiveInHierarchy();
    return mainShown && !exitPageShown;
}

void WebViewController::LoadDummyUrls(const std::string& exitLink, const std::string& moreGamesLink) {
    if (!plugin) return;
    plugin->LoadDummyExitView(exitLink);
    plugin->LoadDummyMoreGamesView(moreGamesLink);
}

void WebViewController::ShowToastMsg(const std::string& msg) {
    engine::LogDebug("----------- callToShowToastMsg");
    if (plugin) plugin->ShowToastMessage(msg);
}

void WebViewController::ShowMoreGames() {
    showWebView = true;
    if (plugin) plugin->showMoreGamesView(MgLinkNow(), GetWorld().GetPlatform().ApplicationId());
}

void WebViewController::BackPressedAction() {
    // With both flags up, one press lowers only showWebView and the next one showExitView.
    if (showWebView) {
        if (plugin) plugin->hideWebView();
        showWebView = false;
    } else if (showExitView) {
        if (plugin) plugin->hideWebView();
        showExitView = false;
    } else {
        if (plugin) plugin->showExitView(ExitLinkNow(), GetWorld().GetPlatform().ApplicationId());
        showExitView = true;
    }
}

void WebViewController::OpenLink(const std::string& str) {
    engine::LogDebug("---------- OpenLink={}", str);
    // An application identifier is letters, digits, '.' and '_': anything else
    // would change the link it is put into.
    const size_t bad = str.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._");
    // An empty string is tested apart because find_first_not_of finds nothing in it. The logged
    // position counts from 1: in "com.a/b" the '/' at index 5 is reported as byte 6.
    if (str.empty() || bad != std::string::npos) {
        engine::LogError("WebViewController.OpenLink: not an application identifier ({} bytes, byte {} is not a letter, "
                         "digit, '.' or '_')",
                         str.size(), bad == std::string::npos ? 0 : bad + 1);
        return;
    }
    GetWorld().GetPlatform().OpenURL("market://details?id=" + str);
}

void WebViewController::ExitApp(const std::string&) {
    engine::LogDebug("----------ExitApp---");
    GetWorld().GetPlatform().Quit();
}

void WebViewController::cobalthideWebView(const std::string&) {
    engine::LogDebug("----------cobalthidewebview---");
    // The callback's text is not read to tell which view closed, so both flags go down and the
    // next back press starts with no view open.
    showWebView = false;
    showExitView = false;
}

}  // namespace game::promo
