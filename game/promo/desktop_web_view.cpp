/*
 * Backs the in-game views with a single open-view state, a list of tile targets and a bounded
 * toast queue. The bridge's operations are bound by name at start, and the views' buttons answer
 * through them. Leaving a view by its page, tile or close button goes through CloseByPlugin, which
 * hides the view and then tells the bridge; hideWebView hides it without that notice. Toasts enter
 * by ShowToastMessage and are timed and replaced in OnFrameStep.
 */
#include <game/promo/desktop_web_view.h>

#include <game/promo/ad_manager.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/web_view_controller.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/world.h>

#include <algorithm>

namespace game::promo {

namespace {

constexpr int kSharingKind = static_cast<int>(RewardDescType::Sharing);
// The more-games view's close button, right of its open button.
constexpr float kCloseBesideOpenX = 170;
// A toast's panel fits its line: about this many pixels per letter at the
// toast's size, plus the margins, within the screen.
constexpr float kToastLetterWidth = 15, kToastMargins = 70, kToastMinWidth = 260, kToastMaxWidth = 1240;

// A tile whose picture has not arrived.
constexpr engine::Color kBlankTile{0.25f, 0.27f, 0.33f, 1};

/// `link` as a tile's label: "quorvel.example/games" for "https://quorvel.example/games".
std::string WithoutScheme(const std::string& link) {
    const size_t at = link.find("://");
    return at == std::string::npos ? link : link.substr(at + 3);
}

// Only ASCII letters, digits, dot and underscore pass, so a hyphen or a percent escape makes the
// whole identifier invalid.
bool IsIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

bool HasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 accented letter are negative and would
        // compare below 0x20; the cast keeps such text from being refused.
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

/// Letters of a UTF-8 line (bytes that start a character).
size_t Letters(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte "é" is
    // one letter.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string ApplicationIdOfLink(const std::string& link) {
    // The query runs from '?' to the fragment's '#'.
    const size_t query = link.find_first_of("?#");
    // A '#' met first means a later '?' belongs to the fragment, so "page#a?id=x" names no
    // application.
    if (query == std::string::npos || link[query] == '#') return {};
    // "id=" as a whole parameter of the query, not the tail of "bid=".
    size_t at = query + 1;
    while (at < link.size()) {
        const size_t end = link.find_first_of("&#", at);
        const std::string_view parameter(link.data() + at, (end == std::string::npos ? link.size() : end) - at);
        if (parameter.starts_with("id=")) {
            const std::string_view id = parameter.substr(3);
            if (id.empty() || !std::all_of(id.begin(), id.end(), IsIdentifierCharacter)) return {};
            return std::string(id);
        }
        if (end == std::string::npos || link[end] == '#') break;
        at = end + 1;
    }
    return {};
}

void DesktopWebView::RegisterOperations(engine::ComponentType& type) {
    type.Add("OpenPageInBrowser", &DesktopWebView::OpenPageInBrowser);
    type.Add("PickGame", &DesktopWebView::PickGame).Range(0, PromoConfig::kMaxMoreGames - 1);
    type.Add("ConfirmExit", &DesktopWebView::ConfirmExit);
    type.Add("CloseView", &DesktopWebView::CloseView);
}

void DesktopWebView::OnStart() {
    if (bridge) {
        const engine::ComponentType& type = bridge->Type();
        // These names must match the bridge's registered operations. Without a bridge the bindings
        // stay unset, which is why the calls test IsValid first.
        openLink_ = {bridge, type.Find("OpenLink")};
        exitApp_ = {bridge, type.Find("ExitApp")};
        hideWebView_ = {bridge, type.Find("cobalthideWebView")};
    }
}

void DesktopWebView::OnFrameStep(float) {
    if (shownToast_.empty()) return;
    toastLeft_ -= GetWorld().GetTime().unscaledDeltaTime;
    if (toastLeft_ > 0) return;
    // Cleared before asking for the next toast: with an empty queue ShowNextToast changes nothing,
    // and an empty shownToast_ is what lets a later message appear at once.
    shownToast_.clear();
    if (ToastPanel) ToastPanel->SetActive(false);
    ShowNextToast();
}

void DesktopWebView::SetToastObj() { engine::LogDebug("web view: toasts ready"); }

void DesktopWebView::LoadDummyExitView(const std::string& exitLink) { exitLink_ = exitLink; }

void DesktopWebView::LoadDummyMoreGamesView(const std::string& moreGamesLink) { moreGamesLink_ = moreGamesLink; }

void DesktopWebView::ShowToastMessage(const std::string& message) {
    if (message.empty() || HasControlCharacters(message)) {
        engine::LogError("web view: a toast of {} bytes refused: empty or holding a control character", message.size());
        return;
    }
    // The limit counts only those waiting. With one on screen and eight behind it, the tenth
    // message is dropped.
    if (waitingToasts_.size() >= kMaxWaitingToasts) {
        engine::LogInfo("web view: {} toasts wait already; \"{}\" is dropped", waitingToasts_.size(), message);
        return;
    }
    waitingToasts_.push_back(message);
    // Even a toast that can show at once passes through the queue, so there is one path to the
    // screen and the order of arrival holds.
    if (shownToast_.empty()) ShowNextToast();
}

void DesktopWebView::ShowNextToast() {
    if (waitingToasts_.empty()) return;
    shownToast_ = std::move(waitingToasts_.front());
    waitingToasts_.pop_front();
    toastLeft_ = kToastSeconds;
    if (ToastText) ToastText->text = shownToast_;
    if (ToastPanel) {
        // Eleven letters give 70 + 15 * 11 = 235, raised to 260; forty give 670; from 78 letters
        // on the width stays at 1240.
        if (auto* rect = ToastPanel->Get<engine::RectTransform>())
            rect->size.x = std::clamp(kToastMargins + kToastLetterWidth * static_cast<float>(Letters(shownToast_)),
                                      kToastMinWidth, kToastMaxWidth);
        ToastPanel->SetActive(true);
    }
}

void DesktopWebView::showMoreGamesView(const std::string& moreGamesLink, const std::string& applicationId) {
    moreGamesLink_ = moreGamesLink;
    if (MoreGamesLinkText) MoreGamesLinkText->text = moreGamesLink_;
    // The maker's games as the common document lists them, but this one.
    tileTargets_.clear();
    tileIsApplication_.clear();
    const AdManager* manager = AdManager::instance;
    const size_t entries = manager ? manager->config.MgLinkToList.size() : 0;
    for (size_t i = 0; i < entries && tileTargets_.size() < GameTiles.size(); ++i) {
        const std::string& link = manager->config.MgLinkToList[i];
        const std::string id = ApplicationIdOfLink(link);
        // The empty test matters: if applicationId were empty, comparing alone would drop each
        // entry that is a plain link.
        if (!id.empty() && id == applicationId) continue;
        // The number of targets so far is the next free tile, so a skipped game leaves no gap,
        // while `i` still selects the picture. If entry 1 is this game, entry 2 lands on tile 1
        // with picture 2.
        const GameTile& tile = GameTiles[tileTargets_.size()];
        if (tile.label) tile.label->text = id.empty() ? WithoutScheme(link) : id;
        if (tile.picture) {
            const bool hasPicture = i < manager->config.MgImgList.size() && manager->config.MgImgList[i];
            tile.picture->sprite = hasPicture ? MoreGamesSpriteName(static_cast<int>(i)) : std::string();
            tile.picture->color = hasPicture ? engine::Color::White() : kBlankTile;
        }
        // Both lists grow together, since PickGame reads them by the same tile index.
        tileIsApplication_.push_back(!id.empty());
        tileTargets_.push_back(id.empty() ? link : id);
    }
    PlaceTiles();
    if (MoreGamesOpenButton) MoreGamesOpenButton->SetActive(!moreGamesLink_.empty());
    if (MoreGamesCloseButton) MoreGamesCloseButton->anchoredPosition.x = moreGamesLink_.empty() ? 0 : kCloseBesideOpenX;
    if (NoGamesText) {
        NoGamesText->text = moreGamesLink_.empty() ? "No games to show yet" : "Our games are on the page: open it in your browser";
        NoGamesText->GetObject().SetActive(tileTargets_.empty());
    }
    ShowView(View::MoreGames);
}

void DesktopWebView::PlaceTiles() {
    const int shown = static_cast<int>(tileTargets_.size());
    // Rounds up. Seven games make two rows at y 95 and -75; the second holds two tiles, at x -93
    // and 93.
    const int rows = (shown + kTilesPerRow - 1) / kTilesPerRow;
    for (int t = 0; t < static_cast<int>(GameTiles.size()); ++t) {
        engine::Object* tile = GameTiles[static_cast<size_t>(t)].object;
        if (!tile) continue;
        // Tiles filled by an earlier opening but not by this one are hidden here.
        tile->SetActive(t < shown);
        auto* rect = tile->Get<engine::RectTransform>();
        if (t >= shown || !rect) continue;
        const int row = t / kTilesPerRow;
        const int inRow = std::min(kTilesPerRow, shown - row * kTilesPerRow);
        rect->anchoredPosition = {(static_cast<float>(t % kTilesPerRow) - (inRow - 1) / 2.0f) * kTileStepX,
                                  kTilesMiddleY + ((rows - 1) / 2.0f - static_cast<float>(row)) * kTileStepY};
    }
}

void DesktopWebView::showExitView(const std::string& exitLink, const std::string&) {
    exitLink_ = exitLink;
    if (ExitLinkText) ExitLinkText->text = exitLink_.empty() ? std::string() : "More from us: " + exitLink_;
    if (ExitOpenButton) ExitOpenButton->SetActive(!exitLink_.empty());
    ShowView(View::Exit);
}

void DesktopWebView::hideWebView() { ShowView(View::None); }

void DesktopWebView::ShowView(View view) {
    view_ = view;
    if (MoreGamesView) MoreGamesView->SetActive(view == View::MoreGames);
    if (ExitView) ExitView->SetActive(view == View::Exit);
}

void DesktopWebView::CloseByPlugin() {
    // The view is already marked closed when the bridge is called, so its callback sees no open
    // view.
    ShowView(View::None);
    if (hideWebView_.IsValid()) hideWebView_.Call(std::string());
}

void DesktopWebView::OpenPageInBrowser() {
    if (view_ == View::None) return;
    // Chosen before closing: CloseByPlugin resets view_ to None, after which this test would pick
    // the exit link for the more-games view too.
    const std::string link = view_ == View::MoreGames ? moreGamesLink_ : exitLink_;
    // The page goes to the browser and the view hands over to it; what the
    // opener has to say (a refused link, no browser) shows over the game.
    CloseByPlugin();
    if (link.empty()) {
        engine::LogError("web view: the open view has no page to open");
        return;
    }
    GetWorld().GetPlatform().OpenURL(link);
}

void DesktopWebView::PickGame(int tile) {
    // The registered range covers the most tiles there can be; the last opening may have filled
    // fewer, so the index is checked against the real list.
    if (view_ != View::MoreGames || tile < 0 || tile >= static_cast<int>(tileTargets_.size())) {
        engine::LogError("web view: no game at tile {}", tile);
        return;
    }
    // Copied, because CloseByPlugin runs bridge code and another showMoreGamesView would clear
    // both lists.
    const std::string target = tileTargets_[static_cast<size_t>(tile)];
    const bool application = tileIsApplication_[static_cast<size_t>(tile)];
    CloseByPlugin();
    if (application) {
        if (openLink_.IsValid()) openLink_.Call(target);
    } else {
        GetWorld().GetPlatform().OpenURL(target);
    }
}

void DesktopWebView::ConfirmExit() {
    // A call that comes when the exit view is not open must not end the game.
    if (view_ != View::Exit) return;
    if (exitApp_.IsValid()) exitApp_.Call(std::string());
}

void DesktopWebView::CloseView() {
    if (view_ == View::None) return;
    CloseByPlugin();
}

void DesktopWebView::FBShare(const std::string& shareLink) { CopyLink(shareLink); }

void DesktopWebView::shareIt(int rewardDescType) {
    if (rewardDescType != kSharingKind) {
        engine::LogError("web view: shareIt takes the sharing kind {}, not {}", kSharingKind, rewardDescType);
        return;
    }
    // Without a manager the link is empty, and CopyLink answers that with its "no link" toast.
    CopyLink(AdManager::instance ? AdManager::instance->config.ShareUrl : std::string());
}

// Each outcome is reported by a toast, which waits its turn and can be dropped like any other. The
// link is checked first because it also becomes part of the toast, where a control character would
// be refused.
void DesktopWebView::CopyLink(const std::string& link) {
    if (link.empty() || HasControlCharacters(link)) {
        engine::LogError("web view: no share link to copy ({} bytes, empty or with a control character)", link.size());
        ShowToastMessage("There is no link to share");
        return;
    }
    if (GetWorld().GetPlatform().SetClipboardText(link))
        ShowToastMessage("Link copied to the clipboard: " + link);
    else
        ShowToastMessage("The link could not be copied");
}

}  // namespace game::promo
