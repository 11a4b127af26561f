#pragma once
// Fetching the configuration documents and their pictures at start: the
// common document and the category document side by side, then the menu
// advertisement picture and, one at a time, the more-games pictures. The
// manager starts it once and polls it every frame; each finished download is
// applied in one step, between two frames.
//
// Where a link may point: the two documents come from promo.json, so a file
// URL inside the packaged promo folder is read. A link inside a document
// that came from that folder may be a file there too; a link inside a
// document that came over the network never reads a local file. A link
// without a scheme is taken relative to its document's folder.

#include <game/core/promo_data.h>
#include <game/promo/xml_reader.h>

#include <engine/http.h>

#include <string>

namespace game::promo {

/// The values in force before any document arrives: the manager's defaults,
/// the page delays of promo.json and the documents' locations.
PromoConfig InitialPromoConfig(const PromoData& data);

/// What the manager knows that the fetching asks about.
struct ShellState {
    bool IsMenuLoaded = false;
    /// The more-games strip has been built.
    bool IsCreatedMGList = false;
};

/// What one Poll did that the manager acts on.
struct DocumentEvents {
    /// The rotation lists were replaced in full: run SetInitialAdIndex.
    bool rotationListsRead = false;
    /// `AdDelay` was written: LastAdShownTime = −AdDelay.
    bool adDelaySet = false;
    /// The category document was read: LoadDummyUrls with ExitLink and MgLink.
    bool dummyUrlsReady = false;
    /// menuAdImg arrived: SetMenuAdTexture, and OpenMenuScene(0, true) when
    /// the welcome gift page is not showing and "IsGotWelcomeGift" is "true".
    bool menuAdPictureArrived = false;
    /// Every more-games picture has been fetched: CreateMGList(this many).
    int createMGList = 0;
};

/// How long each download may take. A document or picture later than the
/// menu's start wait is of little use, and a headless run waits for each
/// download at the frame after it started, so these stay short.
struct FetchLimits {
    float connectTimeout = 5;
    float totalTimeout = 10;
    int lowSpeedBytes = 256;
    int lowSpeedSeconds = 5;
};

class PromoDocuments {
public:
    PromoDocuments() = default;
    /// Cancels what is still pending.
    ~PromoDocuments();
    PromoDocuments(const PromoDocuments&) = delete;
    PromoDocuments& operator=(const PromoDocuments&) = delete;

    /// Starts both document fetches (once per run; a second call is refused
    /// with a log line). Offline (`reachable` false), each logs so and ends.
    /// `downloads` outlives this object.
    void Start(const PromoData& data, const PromoConfig& config, engine::Downloads& downloads, bool reachable,
               const FetchLimits& limits = {});
    /// Applies whatever has finished to `config` and starts what follows.
    DocumentEvents Poll(PromoConfig& config, const ShellState& shell);
    /// Everything started has finished and nothing more will start.
    bool Done() const;
    /// Position of the next more-games picture to fetch.
    int NextMGIndex() const { return nextMGIndex_; }

private:
    struct Fetch {
        engine::DownloadId id;
        /// The document's URL, which the links inside it are relative to.
        std::string url;
        /// Where the file URLs of links inside it may point; empty for nowhere.
        std::string linkFilesUnder;
    };
    struct Context;

    void StartDocument(Fetch& fetch, const std::string& url, const char* startLine, bool reachable);
    engine::DownloadId StartPicture(const Fetch& from, const std::string& link);
    void DownloadImg(Context& c, int index);
    void AfterImg(Context& c);
    void FinishCommon(Context& c);
    void FinishCategory(Context& c);
    void FinishMenuAd(Context& c);
    void FinishMoreGamesPicture(Context& c);

    engine::DownloadRequest Request(std::string url, engine::DownloadKind kind, std::string filesUnder) const;

    engine::Downloads* downloads_ = nullptr;
    FetchLimits limits_;
    std::string packagedFolder_, applicationId_;
    bool started_ = false;
    Fetch common_, category_;
    engine::DownloadId menuAd_, moreGames_;
    int moreGamesIndex_ = 0;
    int nextMGIndex_ = 0;
    bool mgListRequested_ = false;
};

}  // namespace game::promo
