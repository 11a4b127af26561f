#pragma once
// The bridge to the web-view plug-in: toasts, the more-games view, the exit
// view behind the back action, and the plug-in's callbacks. It lives on the
// boot scene's kept-alive object; without a plug-in its calls do nothing.
// The views show the manager's links as they stand when they open. The back
// key (Escape, and the pad's B) is the back action in the menu scene: it
// closes an open view wherever the menu stands, and opens the exit view from
// the main page with nothing of the menu's own over it. A level keeps Escape
// for its pause, and a full-screen advertisement for its close.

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

    /// Prepares the exit and more-games views with the category document's
    /// links, as the manager holds them.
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
    /// Takes the back key.
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    /// The back key belongs to the back action now.
    bool BackKeyIsOurs() const;

    int backKey_ = -1, padBKey_ = -1;
    /// An advertisement covered the game at the last frame: the key that
    /// closed it is not also a back action, whichever of the two hears it first.
    bool adWasUp_ = false;
};

}  // namespace game::promo
