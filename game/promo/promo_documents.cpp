/*
 * Drives the start-up downloads as a small state machine, where a valid download id means that
 * step is in flight. Start launches the two documents, and each Poll takes what has finished,
 * writes it into the caller's config and launches what depends on it. The common document leads to
 * the chain of more-games pictures, the category document to a single menu picture. Poll returns
 * what happened as events, so the manager's own reactions stay outside this class.
 */
#include <game/promo/promo_documents.h>

#include <engine/log.h>

#include <pugixml.hpp>

#include <utility>

namespace game::promo {

namespace {

bool IsFileUrl(const std::string& url) { return url.rfind("file:", 0) == 0; }

// An absolute link as written; a link without a scheme within the folder of `base`.
std::string Resolve(const std::string& link, const std::string& base) {
    // The scheme test is a colon before the first slash. "pics/a:b.png" has its slash first and so
    // counts as relative: with the base "file:/p/all.xml" it becomes "file:/p/pics/a:b.png". A
    // base without a slash has no folder, and the link stays as it is.
    const std::size_t colon = link.find(':');
    if (colon != std::string::npos && link.find('/') > colon) return link;
    const std::size_t slash = base.rfind('/');
    return slash == std::string::npos ? link : base.substr(0, slash + 1) + link;
}

// Parses a downloaded document; a failure is logged and leaves an empty
// document, in which the reading then finds no root element.
void Parse(const engine::DownloadResult& result, pugi::xml_document& doc) {
    engine::LogError("implement code");
    const pugi::xml_parse_result parsed = doc.load_buffer(result.body.data(), result.body.size());
    if (!parsed) {
        engine::LogError("----------------Error loading :\n{} at byte {}", parsed.description(), parsed.offset);
        // pugixml keeps the nodes it parsed before the error; dropping them stops a half-read
        // document from being applied to the config.
        doc.reset();
    }
    engine::LogError("------------------------ loaded");
}

// Takes a finished download; false (and logged) when it failed.
bool TakeDocument(engine::Downloads& downloads, engine::DownloadId id, engine::DownloadResult& out) {
    out = downloads.Take(id);
    if (out.Ok()) return true;
    engine::LogError("---------- error DoSomething");
    engine::LogDebug("configuration document: {}: {}", engine::ToString(out.error), out.message);
    return false;
}

// An invalid id means nothing is in flight, so steps not started or already taken are skipped. A
// failed download counts as finished too, and the Finish methods sort that out.
bool Finished(const engine::Downloads& downloads, engine::DownloadId id) {
    return id.IsValid() && downloads.State(id) != engine::DownloadState::Pending;
}

}  // namespace

// Carries one Poll through the Finish methods: the caller's config to write, the shell state to
// ask, and the events gathered on the way. It lives no longer than that call.
struct PromoDocuments::Context {
    PromoConfig& config;
    const ShellState& shell;
    DocumentEvents events;
};

PromoConfig InitialPromoConfig(const PromoData& data) {
    PromoConfig c;
    c.AllCommonUrl = data.AllCommonUrl;
    // Derived from the common document's URL and the game category; Start fetches the category
    // document from here.
    c.MenuAdUrl = CategoryDocumentUrl(data.AllCommonUrl, data.Game_Category);
    c.LsAdDelay = data.LsAdDelay;
    c.LcAdDelay = data.LcAdDelay;
    c.LfAdDelay = data.LfAdDelay;
    c.PreLfAdDelay = data.PreLfAdDelay;
    return c;
}

PromoDocuments::~PromoDocuments() {
    // Null until Start, when there is nothing to cancel. Ids already taken were reset to invalid,
    // so the loop skips them.
    if (!downloads_) return;
    for (engine::DownloadId id : {common_.id, category_.id, menuAd_, moreGames_})
        if (id.IsValid()) downloads_->Cancel(id);
}

void PromoDocuments::Start(const PromoData& data, const PromoConfig& config, engine::Downloads& downloads,
                           bool reachable, const FetchLimits& limits) {
    if (started_) {
        engine::LogError("configuration documents: already fetched once in this run");
        return;
    }
    // Set before anything is fetched, so an offline start uses up the one run as well; with no
    // valid id, Done is then true at once.
    started_ = true;
    downloads_ = &downloads;
    limits_ = limits;
    // Copied because later Polls still need them: the application id when the category document is
    // read, the folder for the download requests.
    packagedFolder_ = data.packagedFolder;
    applicationId_ = data.ApplicationId;
    StartDocument(common_, config.AllCommonUrl, "------------------------XML Reader Start", reachable);
    StartDocument(category_, config.MenuAdUrl, "------------------------MenuAdXML Reader Start", reachable);
}

void PromoDocuments::StartDocument(Fetch& fetch, const std::string& url, const char* startLine, bool reachable) {
    if (!reachable) {
        engine::LogDebug("No Internet Connection to get XML data");
        return;
    }
    engine::LogError("{}", startLine);
    fetch.url = url;
    // Only a document read from the packaged folder may send its links there.
    fetch.linkFilesUnder = IsFileUrl(url) ? packagedFolder_ : std::string();
    fetch.id = downloads_->Start(Request(url, engine::DownloadKind::Document, packagedFolder_));
}

engine::DownloadRequest PromoDocuments::Request(std::string url, engine::DownloadKind kind,
                                                std::string filesUnder) const {
    return {.url = std::move(url),
            .kind = kind,
            .maxBytes = 0,
            .allowFilesUnder = std::move(filesUnder),
            .connectTimeout = limits_.connectTimeout,
            .totalTimeout = limits_.totalTimeout,
            .lowSpeedBytes = limits_.lowSpeedBytes,
            .lowSpeedSeconds = limits_.lowSpeedSeconds};
}

engine::DownloadId PromoDocuments::StartPicture(const Fetch& from, const std::string& link) {
    return downloads_->Start(Request(Resolve(link, from.url), engine::DownloadKind::Picture, from.linkFilesUnder));
}

bool PromoDocuments::Done() const {
    // A Finish method clears its id and starts the follow-up within the same Poll, so between
    // Polls a running chain still shows a valid id here.
    return started_ && !common_.id.IsValid() && !category_.id.IsValid() && !menuAd_.IsValid() &&
           !moreGames_.IsValid();
}

DocumentEvents PromoDocuments::Poll(PromoConfig& config, const ShellState& shell) {
    Context c{config, shell, {}};
    if (!downloads_) return c.events;
    // Documents go before pictures: the picture steps write into lists and use links that the
    // document steps have read.
    if (Finished(*downloads_, common_.id)) FinishCommon(c);
    if (Finished(*downloads_, category_.id)) FinishCategory(c);
    if (Finished(*downloads_, menuAd_)) FinishMenuAd(c);
    if (Finished(*downloads_, moreGames_)) FinishMoreGamesPicture(c);
    return c.events;
}

void PromoDocuments::FinishCommon(Context& c) {
    engine::DownloadResult result;
    // The id is cleared as the download is taken, so a failed document is not taken again on the
    // next Poll.
    const bool ok = TakeDocument(*downloads_, std::exchange(common_.id, {}), result);
    if (!ok) return;
    pugi::xml_document doc;
    Parse(result, doc);
    const CommonReading reading = ReadAllCommonXmlData(doc.child("GameData"), c.config);
    c.events.rotationListsRead = reading.rotationListsRead;
    c.events.adDelaySet = reading.adDelaySet;
    // DownloadImg indexes the link list without a check, so an empty list must not start the
    // chain.
    if (reading.moreGamesRead && !c.config.MgImgLinkList.empty()) DownloadImg(c, 0);
}

void PromoDocuments::FinishCategory(Context& c) {
    engine::DownloadResult result;
    const bool ok = TakeDocument(*downloads_, std::exchange(category_.id, {}), result);
    if (!ok) return;
    pugi::xml_document doc;
    Parse(result, doc);
    // Without a successful reading there is neither an event nor a menu picture.
    if (!ReadMenuAdXmlData(doc.child("games"), applicationId_, c.config)) return;
    c.events.dummyUrlsReady = true;
    if (!c.config.MenuAdImgLink.empty()) menuAd_ = StartPicture(category_, c.config.MenuAdImgLink);
}

void PromoDocuments::FinishMenuAd(Context& c) {
    engine::DownloadResult result = downloads_->Take(std::exchange(menuAd_, {}));
    if (!result.Ok()) {
        engine::LogDebug("menuAd not loaded={}", result.message);
        return;
    }
    engine::LogDebug("---------- OpenMenuScene from XML Reader is Menuloaded={}",
                     c.shell.IsMenuLoaded ? "True" : "False");
    // Moved into shared, constant storage, so holders of the pointer share one picture without
    // copying its pixels.
    c.config.menuAdImg = std::make_shared<const engine::Picture>(std::move(result.picture));
    c.events.menuAdPictureArrived = true;
}

// Steps 1 and 2 of one more-games picture; a picture another entry already
// holds is taken over at once and the chain goes on.
void PromoDocuments::DownloadImg(Context& c, int index) {
    const int found = IsFoundMGLink(c.config, index);
    // Moved on before either branch, since AfterImg decides by it. If entry 2 can reuse entry 0's
    // picture, entry 2 shares that pointer and AfterImg sees 3. A run of reused pictures is worked
    // through by recursion between these two methods in one Poll.
    nextMGIndex_ = index + 1;
    if (found == -1) {
        // Remembers which entry the download belongs to, as `nextMGIndex_` already points past it.
        moreGamesIndex_ = index;
        moreGames_ = StartPicture(common_, c.config.MgImgLinkList[static_cast<std::size_t>(index)]);
        return;
    }
    c.config.MgImgList[static_cast<std::size_t>(index)] = c.config.MgImgList[static_cast<std::size_t>(found)];
    AfterImg(c);
}

void PromoDocuments::FinishMoreGamesPicture(Context& c) {
    engine::DownloadResult result = downloads_->Take(std::exchange(moreGames_, {}));
    // A failed picture leaves its entry as it was, and the chain still goes on to the next one.
    if (result.Ok())
        c.config.MgImgList[static_cast<std::size_t>(moreGamesIndex_)] =
            std::make_shared<const engine::Picture>(std::move(result.picture));
    else
        engine::LogDebug("more-games picture {} not loaded={}", moreGamesIndex_ + 1, result.message);
    AfterImg(c);
}

// Steps 3 and 4: the next picture while there are link targets for it, and
// the strip once the positions have passed every picture. The next picture
// starts before the check, so the strip is built while the last one is fetched.
void PromoDocuments::AfterImg(Context& c) {
    // With three links and three pictures, finishing entry 1 arrives here with 2: entry 2 starts,
    // the index becomes 3, and the check below asks for a strip of 3 while entry 2 is still
    // loading.
    if (static_cast<std::size_t>(nextMGIndex_) < c.config.MgLinkToList.size()) DownloadImg(c, nextMGIndex_);
    if (!c.shell.IsCreatedMGList && !mgListRequested_ &&
        static_cast<std::size_t>(nextMGIndex_) >= c.config.MgImgList.size()) {
        // Needed beside IsCreatedMGList, which the manager owns: AfterImg runs again when the last
        // picture ends, and in outer calls of the recursion, and must not ask twice.
        mgListRequested_ = true;
        c.events.createMGList = static_cast<int>(c.config.MgImgList.size());
    }
}

}  // namespace game::promo
