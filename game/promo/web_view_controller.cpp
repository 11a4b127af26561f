#include <game/promo/web_view_controller.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/world.h>

namespace game::promo {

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
    if (plugin) plugin->SetToastObj();
}

void WebViewController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void WebViewController::LoadDummyUrls(const std::string& exitLink, const std::string& moreGamesLink) {
    ExitLink = exitLink;
    MgLink = moreGamesLink;
    if (!plugin) return;
    plugin->LoadDummyExitView(ExitLink);
    plugin->LoadDummyMoreGamesView(MgLink);
}

void WebViewController::ShowToastMsg(const std::string& msg) {
    engine::LogDebug("----------- callToShowToastMsg");
    if (plugin) plugin->ShowToastMessage(msg);
}

void WebViewController::ShowMoreGames() {
    showWebView = true;
    if (plugin) plugin->showMoreGamesView(MgLink, GetWorld().GetPlatform().ApplicationId());
}

void WebViewController::BackPressedAction() {
    if (showWebView) {
        if (plugin) plugin->hideWebView();
        showWebView = false;
    } else if (showExitView) {
        if (plugin) plugin->hideWebView();
        showExitView = false;
    } else {
        if (plugin) plugin->showExitView(ExitLink, GetWorld().GetPlatform().ApplicationId());
        showExitView = true;
    }
}

void WebViewController::OpenLink(const std::string& str) {
    engine::LogDebug("---------- OpenLink={}", str);
    // An application identifier is letters, digits, '.' and '_': anything else
    // would change the link it is put into.
    if (str.empty() || str.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._") !=
                           std::string::npos) {
        engine::LogError("WebViewController.OpenLink: not an application identifier: \"{}\"", str);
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
    showWebView = false;
    showExitView = false;
}

}  // namespace game::promo
