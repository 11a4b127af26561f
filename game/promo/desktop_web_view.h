#pragma once
// The web-view plug-in of the desktop, drawn by the game itself on the
// kept-alive shell: toasts one at a time over every canvas, an in-game page
// for the more-games view and one for the exit view, and sharing through the
// clipboard. A desktop shows no web page inside the game, so each view offers
// its page to the browser. What a player does in a view comes back to the
// bridge as the phone's plug-in delivers it: by operation name, on the main
// thread, and every action of a view closes it.

#include <game/promo/web_view_plugin.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <deque>
#include <string>
#include <vector>

namespace game::promo {

class WebViewController;

/// The application identifier in a store link ("market://details?id=…", or a
/// web link whose query has "id=…"); empty when `link` names none.
std::string ApplicationIdOfLink(const std::string& link);

class DesktopWebView : public engine::ComponentOf<DesktopWebView>, public WebViewPlugin {
public:
    static constexpr const char* kTypeName = "DesktopWebView";
    static void RegisterOperations(engine::ComponentType& type);

    /// Real seconds a toast stays up, so toasts come and go on a paused game too.
    static constexpr float kToastSeconds = 2.5f;
    /// Toasts waiting behind the shown one at most; later ones are dropped.
    static constexpr size_t kMaxWaitingToasts = 8;

    enum class View { None, MoreGames, Exit };

    /// The more-games view's tiles: rows of at most five, each row centred,
    /// the rows centred about kTilesMiddleY above the panel's middle.
    static constexpr int kTilesPerRow = 5;
    static constexpr float kTileStepX = 186, kTileStepY = 170, kTilesMiddleY = 10;

    /// One game of the more-games view: its button and its label.
    struct GameTile {
        engine::Object* object = nullptr;
        engine::Image* picture = nullptr;
        engine::Text* label = nullptr;
    };

    // Scene parts, set when the shell is built.
    /// The bridge the views call back.
    WebViewController* bridge = nullptr;
    engine::Object* ToastPanel = nullptr;
    engine::Text* ToastText = nullptr;
    engine::Object* MoreGamesView = nullptr;
    engine::Text* MoreGamesLinkText = nullptr;
    /// Shown instead of the tiles when the configuration names no game.
    engine::Text* NoGamesText = nullptr;
    /// The more-games view's button that opens its page; hidden without a
    /// link, and its close button then stands in the middle alone.
    engine::Object* MoreGamesOpenButton = nullptr;
    engine::RectTransform* MoreGamesCloseButton = nullptr;
    std::vector<GameTile> GameTiles;
    engine::Object* ExitView = nullptr;
    engine::Text* ExitLinkText = nullptr;
    /// The exit view's button that opens its link; hidden without a link.
    engine::Object* ExitOpenButton = nullptr;

    // The plug-in's calls.
    void SetToastObj() override;
    void LoadDummyExitView(const std::string& exitLink) override;
    void LoadDummyMoreGamesView(const std::string& moreGamesLink) override;
    void ShowToastMessage(const std::string& message) override;
    void showMoreGamesView(const std::string& moreGamesLink, const std::string& applicationId) override;
    void showExitView(const std::string& exitLink, const std::string& applicationId) override;
    void hideWebView() override;
    /// Puts `shareLink` on the clipboard and toasts that it is there.
    void FBShare(const std::string& shareLink) override;
    /// Shares the manager's share link as FBShare does; `rewardDescType` must be the sharing kind (2).
    void shareIt(int rewardDescType) override;

    // The views' buttons.
    /// Opens the open view's page in the browser.
    void OpenPageInBrowser();
    /// The game of tile `tile`: its store page through the bridge, or its link when it names no application.
    void PickGame(int tile);
    /// The exit view's confirmation: the bridge ends the game.
    void ConfirmExit();
    /// Closes the open view and tells the bridge.
    void CloseView();

    View OpenView() const { return view_; }
    /// The toast on the screen; empty when none is.
    const std::string& ShownToast() const { return shownToast_; }
    size_t WaitingToasts() const { return waitingToasts_.size(); }
    /// The identifiers (or links) of the more-games view's tiles, as last opened.
    const std::vector<std::string>& OfferedGames() const { return tileTargets_; }

    /// Resolves the bridge's callbacks.
    void OnStart() override;
    /// Counts the shown toast's time.
    void OnFrameStep(float dt) override;

private:
    void ShowView(View view);
    /// Shows the tiles that have a game, where kTilesPerRow and the steps put them.
    void PlaceTiles();
    void ShowNextToast();
    void CopyLink(const std::string& link);
    /// Hides the open view and delivers cobalthideWebView.
    void CloseByPlugin();

    View view_ = View::None;
    std::string moreGamesLink_, exitLink_;
    std::vector<std::string> tileTargets_;
    /// Whether tile i's target is an application identifier (else a link).
    std::vector<bool> tileIsApplication_;
    std::deque<std::string> waitingToasts_;
    std::string shownToast_;
    float toastLeft_ = 0;
    // The bridge's callbacks, resolved when it starts.
    engine::BoundOperation openLink_, exitApp_, hideWebView_;
};

}  // namespace game::promo
