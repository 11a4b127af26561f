#pragma once
// The bridge to the web-view plug-in: toasts, the more-games view, the exit
// view behind the back action, and the plug-in's callbacks. It lives on the
// boot scene's kept-alive object; without a plug-in its calls do nothing.

#include <game/promo/web_view_plugin.h>

#include <engine/object.h>

#include <string>

namespace game::promo {

class WebViewController : public engine::ComponentOf<WebViewController> {
public:
    static constexpr const char* kTypeName = "WebViewController";
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline WebViewController* instance = nullptr;

    /// The plug-in, set when the boot scene is built; it outlives the world.
    WebViewPlugin* plugin = nullptr;
    /// Which of the plug-in's views is open.
    bool showWebView = false;
    bool showExitView = false;
    /// The category document's links, kept by LoadDummyUrls.
    std::string ExitLink, MgLink;

    /// Prepares the exit and more-games views with the category document's links.
    void LoadDummyUrls(const std::string& exitLink, const std::string& moreGamesLink);
    void ShowToastMsg(const std::string& msg);
    void ShowMoreGames();
    /// The back action: closes the open view, else opens the exit view.
    void BackPressedAction();

    // The plug-in's callbacks.
    /// Opens the store page of the application `str`.
    void OpenLink(const std::string& str);
    /// The player confirmed leaving the game.
    void ExitApp(const std::string& str);
    /// The plug-in closed a view.
    void cobalthideWebView(const std::string& str);

    void OnCreate() override;
    /// Tells the plug-in that toasts will be shown.
    void OnStart() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
