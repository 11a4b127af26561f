/*
 * Chooses which of three advertising networks shows an interstitial or a rewarded video, and turns
 * their events into one result for the promotion manager. A show call tries the networks in its
 * own order and hands the video or interstitial to the first that can take it. The clients' events
 * come back through OnFrameStep, where one Events object per network sorts them by network and
 * format and calls the matching handler. Rewarded shows share IsRewardVideoRequested, which
 * refuses a second show, and a separate suspension of the game; both have to be lowered on every
 * ending, or play or later videos stay blocked.
 */
#include <game/promo/ad_controller.h>

#include <game/core/seams/reward_video.h>
#include <game/promo/ad_manager.h>

#include <engine/log.h>

namespace game::promo {

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
// A missing client counts as not ready, so a caller that got true here may use the pointer without
// a null check of its own.
bool Ready(const AdNetworkClient* network, AdFormat format) { return network && network->IsReady(format); }
}  // namespace

void AdController::RegisterOperations(engine::ComponentType& type) {
    type.Add("RequestAdmobInterstitial", &AdController::RequestAdmobInterstitial);
    type.Add("LoadIronSourceInterstitial", &AdController::LoadIronSourceInterstitial);
    type.Add("ShowIronSourceInterstitial", &AdController::ShowIronSourceInterstitial);
    type.Add("ShowAdmobInterstitial", &AdController::ShowAdmobInterstitial);
    type.Add("ShowCobaltAd", &AdController::ShowCobaltAd);
    type.Add("RequestAdmobRewardBasedVideo", &AdController::RequestAdmobRewardBasedVideo);
    type.Add("ShowIronSourceRewardVideo", &AdController::ShowIronSourceRewardVideo);
    type.Add("ShowAdmobRewardBasedVideo", &AdController::ShowAdmobRewardBasedVideo);
    type.Add("ShowCobaltRewardedVideoAd", &AdController::ShowCobaltRewardedVideoAd);
}

void AdController::OnCreate() {
    instance = this;
    AdNetwork::instance = this;
    seams::RegisterCobaltAds(*this);
    IsRequestedAdmobRewardBasedVideo = false;
}

void AdController::OnDestroy() {
    // A video cut off by the end of the run leaves no game suspended behind it.
    SetRewardVideoShowing(false);
    // Cleared only while it still points here, so that an adapter created later keeps its place
    // when this one goes.
    if (instance == this) instance = nullptr;
    if (AdNetwork::instance == this) AdNetwork::instance = nullptr;
    seams::UnregisterCobaltAds(*this);
    // The clients outlive this object, while the listeners are its own members; a client left
    // attached would call into a destroyed listener at its next event.
    for (AdNetworkClient* network : {ironSource, admob, cobalt})
        if (network) network->SetListener(nullptr);
}

void AdController::OnStart() {
    // A copied adapter must hear its own networks.
    ironSourceEvents_.Rebind(*this);
    admobEvents_.Rebind(*this);
    cobaltEvents_.Rebind(*this);
    if (admob) {
        admob->Initialize(AdmobAdUnitID);
        admob->SetListener(&admobEvents_);
    }
    if (ironSource) ironSource->SetListener(&ironSourceEvents_);
    // On a device without Cobalt support the client gets neither its game id nor a listener, and
    // ShowCobaltRewardedVideoAd treats it as if it were missing.
    if (cobalt && CobaltSupported) {
        cobalt->Initialize(CobaltGameID);
        cobalt->SetListener(&cobaltEvents_);
    }
    // Comes after the listener was attached above, so whatever ironSource reports from its start
    // already has a handler.
    if (ironSource) ironSource->Initialize(IronSourceID);
}

// The handlers run inside DispatchEvents and may call Load or Show on a client from there: a
// failed Cobalt video, for example, starts an ironSource or AdMob one within this loop.
void AdController::OnFrameStep(float) {
    for (AdNetworkClient* network : {ironSource, admob, cobalt})
        if (network) network->DispatchEvents();
}

bool AdController::AdmobInterstitialLoaded() const {
    // Both tests are needed: the flag goes up when the load is requested, so on its own it would
    // also be true while the interstitial is still loading.
    return admobInterstitial_ && Ready(admob, AdFormat::Interstitial);
}

bool AdController::IronSourceInterstitialReady() const { return Ready(ironSource, AdFormat::Interstitial); }

void AdController::RequestAdmobInterstitial() {
    engine::LogDebug("----------  Admob RequestInterstitial Ad 11111111");
    // The flag covers loading as well as loaded, so a second request during a load stops here too.
    // It comes down when the load fails or the interstitial closes.
    if (admobInterstitial_) {
        engine::LogDebug("------ Admob Ad Ready Already(interstitial) so returning");
        return;
    }
    engine::LogDebug("---------- Admob RequestInterstitial Load ad call ..");
    // Leaves before the flag is raised: without a client no event would ever come to lower it
    // again.
    if (!admob) return;
    admobInterstitial_ = true;
    admob->Load(AdFormat::Interstitial, AdmobAdUnitID);
}

void AdController::LoadIronSourceInterstitial() {
    bool ready = IronSourceInterstitialReady();
    engine::LogDebug("---- Load Ironsource Interstitial is available={}", TrueFalse(ready));
    // No flag records a load under way, so calls made before the interstitial is ready each ask
    // the client again.
    if (!ready && ironSource) ironSource->Load(AdFormat::Interstitial, IronSourceID);
}

// Has no null check: each caller has just seen AdmobInterstitialLoaded() return true, which
// implies a client.
void AdController::ShowAdmobInterstitialNow() { admob->Show(AdFormat::Interstitial); }

void AdController::ShowAdmobInterstitial() {
    engine::LogDebug("---------- Show Admob Interstitial Ad");
    if (AdmobInterstitialLoaded()) {
        engine::LogDebug("---------- Show Admob Interstitial Ad call..");
        ShowAdmobInterstitialNow();
    } else if (IronSourceInterstitialReady()) {
        engine::LogDebug("---------- Show Irsonsource Interstitial Ad call.. as admob not ready");
        // ironSource was found ready a moment ago, so this call takes its own first branch and
        // does not turn back to AdMob.
        ShowIronSourceInterstitial();
    } else if (IsEnableCobaltInterstital) {
        // The last resort, open only once the promotion manager has found Cobalt's code in its
        // interstitial list and raised this flag. With the flag down the call ends without showing
        // anything.
        engine::LogDebug("---------- Show Cobalt Interstitial Ad call.. as admob not ready");
        ShowCobaltAd();
    }
}

void AdController::ShowIronSourceInterstitial() {
    bool ready = IronSourceInterstitialReady();
    engine::LogDebug("---- Show Ironsource Interstitial is Available={}:::IsEnableCobaltInterstital={}", TrueFalse(ready),
                     TrueFalse(IsEnableCobaltInterstital));
    if (ready) {
        engine::LogDebug("---- Show Ironsource Interstitial call");
        ironSource->Show(AdFormat::Interstitial);
    } else if (AdmobInterstitialLoaded()) {
        engine::LogDebug("------ Show Admob Interstitial call as IronSource Failed");
        ShowAdmobInterstitialNow();
    } else if (IsEnableCobaltInterstital) {
        engine::LogDebug("------ Show Cobalt Interstitial call as IronSource Failed");
        ShowCobaltAd();
    } else {
        engine::LogDebug("------- Interstital ads not ready to display");
    }
}

void AdController::ShowCobaltAd() {
    bool ready = Ready(cobalt, AdFormat::Interstitial);
    engine::LogDebug("--------- Show CobaltAd isRequested={}::IsReady={}", TrueFalse(IsCobaltAdRequested), TrueFalse(ready));
    // The flag stays up until CobaltAdCallbackHandler gets the closed or failed event, so a second
    // call in between is refused even if Cobalt has another interstitial ready.
    if (IsCobaltAdRequested || !ready) return;
    IsCobaltAdRequested = true;
    cobalt->Show(AdFormat::Interstitial);
}

// OnAdClosed passes the address of the ending, OnAdShowFailed passes null. Finished and skipped
// only write a line; null means nothing was seen, and only then are the other networks tried.
void AdController::CobaltAdCallbackHandler(const AdEnd* end) {
    IsCobaltAdRequested = false;
    engine::LogDebug("-------- Cobalt AdCallbackHandler");
    if (end && *end == AdEnd::Finished) {
        engine::LogDebug("-------- Cobalt Ad Finished. Rewarding player...");
    } else if (end) {
        engine::LogDebug("-------- Cobalt Ad skipped.");
    } else {
        engine::LogDebug("-------- Cobalt Interstitial Ads Failed trying to call other ads");
        if (AdmobInterstitialLoaded()) {
            engine::LogDebug("--------show Admob Interstitial call as Cobalt Failed");
            ShowAdmobInterstitialNow();
        } else if (IronSourceInterstitialReady()) {
            engine::LogDebug("-------- Show IronSrouce Interstitial call as Cobalt Failed");
            // Called only when ironSource is ready, so it shows at once and cannot fall through to
            // Cobalt, which has just failed.
            ShowIronSourceInterstitial();
        } else {
            engine::LogDebug("-------- Cobalt Ads Failed");
        }
    }
}

void AdController::RequestAdmobRewardBasedVideo() {
    if (IsRequestedAdmobRewardBasedVideo) {
        engine::LogDebug("---- Request Admob Reward based video alreay loaded so returing");
        return;
    }
    engine::LogDebug("---------- Request Admob RewardBasedVideo Load call..");
    // Raised before the load, so the repeated pre-loads from the pages send one request. A failed
    // load, a granted reward or the closing of the video lowers it.
    IsRequestedAdmobRewardBasedVideo = true;
    if (admob) admob->Load(AdFormat::RewardedVideo, AdmobRewardID);
}

// Rewarded videos. Each show ends on the first network of its order that has
// a video; the toasts are what the player sees when none has.

bool AdController::AdmobRewardLoaded() const { return Ready(admob, AdFormat::RewardedVideo); }

bool AdController::IronSourceRewardAvailable() const { return Ready(ironSource, AdFormat::RewardedVideo); }

// The caller raises IsRewardVideoRequested first; this adds the suspension. The two are kept apart
// because a reward lowers the request flag while the video may still be on screen, and the
// suspension is lifted only when the video closes or its show fails.
void AdController::ShowRewardVideoOf(AdNetworkClient& network) {
    // Suspends the game from this frame on: the network's opening event comes
    // a frame later, and the life pop-up's countdown must not run meanwhile.
    SetRewardVideoShowing(true);
    network.Show(AdFormat::RewardedVideo);
}

void AdController::ShowAdmobRewardBasedVideo() {
    const bool loaded = AdmobRewardLoaded();
    engine::LogDebug("--------- ShowAdmobRewardBasedVideo isloaded={}", TrueFalse(loaded));
    // Tested before any network, so a video already on screen also blocks the fallbacks, not just
    // AdMob.
    if (IsRewardVideoRequested) {
        engine::LogDebug("-------- ShowAdmobRewardBasedVideo is returning ISRewardVideoRequested true");
    } else if (loaded) {
        engine::LogDebug("---------- Show Admob RewardBased Video call.. ");
        IsRewardVideoRequested = true;
        ShowRewardVideoOf(*admob);
    } else if (IronSourceRewardAvailable()) {
        engine::LogDebug("---------- Show IronSource RewardBased Video call.. as Admob not ready ");
        IsRewardVideoRequested = true;
        ShowRewardVideoOf(*ironSource);
    } else if (IsEnableCobaltReward) {
        engine::LogDebug("---------- Show Cobalt RewardBased Video call.. as Admob not ready ");
        // IsRewardVideoRequested is not raised here, unlike in the two branches above:
        // ShowCobaltRewardedVideoAd refuses to run while it is up and raises it itself.
        ShowCobaltRewardedVideoAd();
    } else {
        if (AdManager::instance) AdManager::instance->ShowToast("--------- Video not ready to display");
        engine::LogDebug("-------- Show Admob Video not ready to display");
    }
}

void AdController::ShowIronSourceRewardVideo() {
    const bool available = IronSourceRewardAvailable();
    engine::LogDebug("---- Show IronSource RewardVideo available={}:::IsEnableCobaltReward={}", TrueFalse(available),
                     TrueFalse(IsEnableCobaltReward));
    if (IsRewardVideoRequested) {
        engine::LogDebug("-------- Show IronSource Reward is returning ISRewardVideoRequested true");
    } else if (available) {
        engine::LogDebug("---- Show IronSource RewardVideo call");
        IsRewardVideoRequested = true;
        ShowRewardVideoOf(*ironSource);
    } else if (AdmobRewardLoaded()) {
        engine::LogDebug("---- Show Admob RewardVideo call as IronSource Reward Failed");
        IsRewardVideoRequested = true;
        ShowRewardVideoOf(*admob);
    } else if (IsEnableCobaltReward) {
        engine::LogDebug("---- Show Cobalt RewardVideo call as IronSource Reward Failed");
        // The request flag must still be down at this call, since the Cobalt show returns at once
        // when it is up.
        ShowCobaltRewardedVideoAd();
    } else {
        if (AdManager::instance) AdManager::instance->ShowToast("Video not ready to display");
        engine::LogDebug("----------- Show IronSource Video Not Ready to display");
    }
}

void AdController::ShowCobaltRewardedVideoAd() {
    engine::LogDebug("-------- Show Cobalt RewardVideo 11111");
    if (IsRewardVideoRequested) {
        engine::LogDebug("-------- Show Cobalt RewardVideo returning as IsRewardVideoRequested");
        return;
    }
    engine::LogDebug("--------- Show Cobalt RewardBasedVideo IsCobaltVideoRequested={}", TrueFalse(IsCobaltVideoRequested));
    if (IsCobaltVideoRequested) return;
    if (!cobalt || !CobaltSupported) {
        // Without the network there is no result to wait for: the failed
        // result's fallbacks run at once.
        engine::LogDebug("-------- Show Cobalt RewardVideo: no Cobalt network on this device");
        // Null is the failed result. Suppose ShowAdmobRewardBasedVideo found neither AdMob nor
        // ironSource ready and came here: the handler asks both again, finds neither, and the
        // player sees the toast.
        CobaltRewardCallbackHandler(nullptr);
        return;
    }
    // The first flag guards Cobalt alone, the second refuses rewarded videos of every network.
    // CobaltRewardCallbackHandler lowers both, whatever the result.
    IsCobaltVideoRequested = true;
    IsRewardVideoRequested = true;
    engine::LogDebug("-------- Show Cobalt RewardVideo placement={}", CobaltPlacementId);
    ShowRewardVideoOf(*cobalt);
}

// Called when a video closes, with or without its reward. A video that failed to show does not
// come through here, so the manager hears nothing of it.
void AdController::VideoEnded(bool rewarded) {
    if (AdManager* manager = AdManager::instance) manager->VideoWatchedSuccessfully(rewarded);
    else engine::LogError("AdController: a rewarded video ended with no promotion manager to hear it");
}

void AdController::AdmobRewardOpened() {
    engine::LogDebug("-------- Admob HandleRewardBasedVideoOpened event received");
    // Reset at each opening, so the reward of an earlier video cannot count for this one if the
    // player leaves it early.
    IsVideoRewarded = false;
}

void AdController::AdmobRewarded(std::string_view type, double amount) {
    engine::LogDebug("-------- Admob HandleRewardBasedVideoRewarded event received for {} {}", amount, type);
    // The reward is only noted here. The promotion manager hears of it when the video closes and
    // AdmobRewardClosed passes this flag on.
    IsVideoRewarded = true;
    RequestCount = 0;
    RequestAdmobRewardBasedVideo();
    IsRequestedAdmobRewardBasedVideo = false;
    IsRewardVideoRequested = false;
}

void AdController::AdmobRewardClosed() {
    engine::LogDebug("-------- Admob HandleRewardBasedVideoClosed event received");
    // The game resumes before the manager hears the result, so what the manager does with it no
    // longer runs under the suspension.
    SetRewardVideoShowing(false);
    VideoEnded(IsVideoRewarded);
    RequestCount = 0;
    // Must come down before the request below, which returns at once while it is up. The video
    // just shown is used up, so its successor is loaded straight away.
    IsRequestedAdmobRewardBasedVideo = false;
    IsRewardVideoRequested = false;
    RequestAdmobRewardBasedVideo();
}

void AdController::AdmobRewardFailedToLoad(std::string_view message) {
    engine::LogDebug("-------- Admob HandleRewardBasedVideoFailedToLoad event received with message: {}", message);
    // Lowered even when no retry follows, so that the next pre-load from a page is let through;
    // the retry itself would also be refused with the flag up.
    IsRequestedAdmobRewardBasedVideo = false;
    // One retry of its own; later ones come from the pages' pre-loads.
    if (RequestCount == 0) {
        RequestAdmobRewardBasedVideo();
        // The first failure finds 0, loads again and sets 1; a second failure finds 1 and stops. A
        // granted reward or a closed video puts it back to 0, which allows one more retry.
        RequestCount = 1;
    }
}

void AdController::IronSourceRewardOpened() {
    engine::LogDebug("----- IronSource Reward video Opened event");
    IsVideoRewarded = false;
}

void AdController::IronSourceRewarded() {
    engine::LogDebug("----- IronSource Reward video rewarded event");
    IsRewardVideoRequested = false;
    // Kept until the closed event, which reports it; the game stays suspended until then.
    IsVideoRewarded = true;
}

void AdController::IronSourceRewardClosed() {
    engine::LogDebug("----- IronSource Reward video Closed event IsVideoRewarded={}", TrueFalse(IsVideoRewarded));
    // The request flag and the suspension are both lowered before the manager is told. A video it
    // started from inside that call would otherwise be refused, or lose its suspension afterwards.
    IsRewardVideoRequested = false;
    SetRewardVideoShowing(false);
    VideoEnded(IsVideoRewarded);
}

void AdController::CobaltRewardCallbackHandler(const AdEnd* end) {
    // All three are reset before the result is looked at, because the fallback below raises the
    // request flag and the suspension again for the other network's video.
    IsCobaltVideoRequested = false;
    IsRewardVideoRequested = false;
    SetRewardVideoShowing(false);
    engine::LogDebug("------- Cobalt Video AdCallbackhandler");
    if (end && *end == AdEnd::Finished) {
        engine::LogDebug("------- Cobalt Reward Ad Finished. Rewarding player...");
        // Cobalt's ending itself says whether the video was watched to the end, so IsVideoRewarded
        // plays no part here.
        VideoEnded(true);
    } else if (end) {
        engine::LogDebug("------- Cobalt Reward Ad skipped.");
        VideoEnded(false);
    } else {
        engine::LogDebug("-------- Cobalt Reward Ads Failed trying to call other ads");
        // The other network's video is on screen now, as any rewarded show is.
        if (IronSourceRewardAvailable()) {
            engine::LogDebug("-------- Show IronSource Reward video call as Cobalt Failed..");
            IsRewardVideoRequested = true;
            // The networks are shown directly, not through ShowIronSourceRewardVideo or
            // ShowAdmobRewardBasedVideo, whose own last resort is Cobalt; a failed Cobalt video
            // therefore does not lead back to Cobalt.
            ShowRewardVideoOf(*ironSource);
        } else if (AdmobRewardLoaded()) {
            engine::LogDebug("-------- Show Admobe Reward video call as Cobalt Failed..");
            IsRewardVideoRequested = true;
            ShowRewardVideoOf(*admob);
        } else {
            if (AdManager::instance) AdManager::instance->ShowToast("Video not ready to display");
            engine::LogDebug("-------- Cobalt Video Not ready to display");
        }
    }
}

// The networks' events. Interstitial events other than those handled here
// only write a line; the rewarded-video events go to each network's handlers.

namespace {
const char* NetworkName(const AdController& owner, const AdNetworkClient* network) {
    if (network == owner.admob) return "Admob";
    if (network == owner.ironSource) return "IronSource";
    return "Cobalt";
}
const char* FormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::RewardedVideo: return "rewarded video";
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumBanner: return "medium banner";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new format is not handled.
    return "?";
}
}  // namespace

// Only writes a line: the show methods ask IsReady at the moment they need an answer. The client
// is read through the member pointer each time, so after Rebind it is the new owner's client.
void AdController::Events::OnAdLoaded(AdFormat format) {
    engine::LogDebug("----- {} {} loaded", NetworkName(*owner_, owner_->*network_), FormatName(format));
}

void AdController::Events::OnAdFailedToLoad(AdFormat format, std::string_view message) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} failed to load: {}", NetworkName(c, c.*network_), FormatName(format), message);
    // Without this, RequestAdmobInterstitial would take the failed interstitial for an existing
    // one and load no other.
    if (c.*network_ == c.admob && format == AdFormat::Interstitial) c.admobInterstitial_ = false;
    if (c.*network_ == c.admob && format == AdFormat::RewardedVideo) c.AdmobRewardFailedToLoad(message);
}

void AdController::Events::OnAdOpened(AdFormat format) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} opened", NetworkName(c, c.*network_), FormatName(format));
    if (format != AdFormat::RewardedVideo) return;
    // Cobalt has no handler here, because its closing event carries the result and there is no
    // reward flag to reset.
    if (c.*network_ == c.admob) c.AdmobRewardOpened();
    else if (c.*network_ == c.ironSource) c.IronSourceRewardOpened();
}

void AdController::Events::OnAdShowFailed(AdFormat format, std::string_view message) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} show failed: {}", NetworkName(c, c.*network_), FormatName(format), message);
    // The null result makes the handler lower Cobalt's own flag and try AdMob, then ironSource.
    if (c.*network_ == c.cobalt && format == AdFormat::Interstitial) c.CobaltAdCallbackHandler(nullptr);
    if (format != AdFormat::RewardedVideo) return;
    if (c.*network_ == c.cobalt) {
        c.CobaltRewardCallbackHandler(nullptr);
    } else {
        // Nothing came on screen, and no closed event will come for it: the
        // game goes on and the next request may show a video. Left set, the
        // flag would refuse every rewarded video for the rest of the run.
        c.IsRewardVideoRequested = false;
        SetRewardVideoShowing(false);
    }
}

void AdController::Events::OnAdRewarded(AdFormat format, std::string_view type, double amount) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} rewarded {} {}", NetworkName(c, c.*network_), FormatName(format), amount, type);
    if (format != AdFormat::RewardedVideo) return;
    // A reward event from Cobalt is only logged; its reward is decided by the ending that
    // OnAdClosed receives.
    if (c.*network_ == c.admob) c.AdmobRewarded(type, amount);
    else if (c.*network_ == c.ironSource) c.IronSourceRewarded();
}

void AdController::Events::OnAdClosed(AdFormat format, AdEnd end) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} closed", NetworkName(c, c.*network_), FormatName(format));
    if (c.*network_ == c.admob && format == AdFormat::Interstitial) {
        // An interstitial is used up once shown. Dropping the object and the flag together lets
        // the next RequestAdmobInterstitial load a new one.
        c.admob->Destroy(AdFormat::Interstitial);
        c.admobInterstitial_ = false;
    }
    if (c.*network_ == c.cobalt && format == AdFormat::Interstitial) c.CobaltAdCallbackHandler(&end);
    if (format != AdFormat::RewardedVideo) return;
    // Only Cobalt's handler gets the ending. The other two report the reward flag that an earlier
    // event of the same video set.
    if (c.*network_ == c.admob) c.AdmobRewardClosed();
    else if (c.*network_ == c.ironSource) c.IronSourceRewardClosed();
    else c.CobaltRewardCallbackHandler(&end);
}

}  // namespace game::promo
