#pragma once
// The platform's web-view plug-in: toasts, the more-games and exit views and
// link sharing. On a phone it is the maker's Android class, called through
// its static methods; the desktop build draws its own. Every call returns at
// once and nothing comes back, except the three callbacks the views deliver
// to the bridge (OpenLink, ExitApp, cobalthideWebView) on the main thread.

#include <string>

namespace game::promo {

class WebViewPlugin {
public:
    virtual ~WebViewPlugin() = default;

    /// Once, when the bridge starts: later toasts can be shown.
    virtual void SetToastObj() = 0;
    /// Prepares the exit view and the more-games view (nothing comes back).
    virtual void LoadDummyExitView(const std::string& exitLink) = 0;
    virtual void LoadDummyMoreGamesView(const std::string& moreGamesLink) = 0;
    /// Shows `message` briefly over the game.
    virtual void ShowToastMessage(const std::string& message) = 0;
    /// Opens a view of the more-games page, or of the exit page, over the game.
    virtual void showMoreGamesView(const std::string& moreGamesLink, const std::string& applicationId) = 0;
    virtual void showExitView(const std::string& exitLink, const std::string& applicationId) = 0;
    /// Closes the open view.
    virtual void hideWebView() = 0;
    /// Offers `shareLink` for sharing on the social network.
    virtual void FBShare(const std::string& shareLink) = 0;
    /// The plug-in's own share action; `rewardDescType` is the sharing kind (2).
    virtual void shareIt(int rewardDescType) = 0;
};

}  // namespace game::promo
