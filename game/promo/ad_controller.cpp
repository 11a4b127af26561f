#include <game/promo/ad_controller.h>

#include <engine/log.h>

namespace game::promo {

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
bool Ready(const AdNetworkClient* network, AdFormat format) { return network && network->IsReady(format); }
}  // namespace

void AdController::RegisterOperations(engine::ComponentType& type) {
    type.Add("RequestAdmobInterstitial", &AdController::RequestAdmobInterstitial);
    type.Add("LoadIronSourceInterstitial", &AdController::LoadIronSourceInterstitial);
    type.Add("ShowIronSourceInterstitial", &AdController::ShowIronSourceInterstitial);
    type.Add("ShowAdmobInterstitial", &AdController::ShowAdmobInterstitial);
    type.Add("ShowCobaltAd", &AdController::ShowCobaltAd);
    type.Add("RequestAdmobRewardBasedVideo", &AdController::RequestAdmobRewardBasedVideo);
}

void AdController::OnCreate() {
    instance = this;
    AdNetwork::instance = this;
    seams::RegisterCobaltAds(*this);
    IsRequestedAdmobRewardBasedVideo = false;
}

void AdController::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (AdNetwork::instance == this) AdNetwork::instance = nullptr;
    seams::UnregisterCobaltAds(*this);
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
    if (cobalt && CobaltSupported) {
        cobalt->Initialize(CobaltGameID);
        cobalt->SetListener(&cobaltEvents_);
    }
    if (ironSource) ironSource->Initialize(IronSourceID);
}

void AdController::OnFrameStep(float) {
    for (AdNetworkClient* network : {ironSource, admob, cobalt})
        if (network) network->DispatchEvents();
}

bool AdController::AdmobInterstitialLoaded() const {
    return admobInterstitial_ && Ready(admob, AdFormat::Interstitial);
}

bool AdController::IronSourceInterstitialReady() const { return Ready(ironSource, AdFormat::Interstitial); }

void AdController::RequestAdmobInterstitial() {
    engine::LogDebug("----------  Admob RequestInterstitial Ad 11111111");
    if (admobInterstitial_) {
        engine::LogDebug("------ Admob Ad Ready Already(interstitial) so returning");
        return;
    }
    engine::LogDebug("---------- Admob RequestInterstitial Load ad call ..");
    if (!admob) return;
    admobInterstitial_ = true;
    admob->Load(AdFormat::Interstitial, AdmobAdUnitID);
}

void AdController::LoadIronSourceInterstitial() {
    bool ready = IronSourceInterstitialReady();
    engine::LogDebug("---- Load Ironsource Interstitial is available={}", TrueFalse(ready));
    if (!ready && ironSource) ironSource->Load(AdFormat::Interstitial, IronSourceID);
}

void AdController::ShowAdmobInterstitialNow() { admob->Show(AdFormat::Interstitial); }

void AdController::ShowAdmobInterstitial() {
    engine::LogDebug("---------- Show Admob Interstitial Ad");
    if (AdmobInterstitialLoaded()) {
        engine::LogDebug("---------- Show Admob Interstitial Ad call..");
        ShowAdmobInterstitialNow();
    } else if (IronSourceInterstitialReady()) {
        engine::LogDebug("---------- Show Irsonsource Interstitial Ad call.. as admob not ready");
        ShowIronSourceInterstitial();
    } else if (IsEnableCobaltInterstital) {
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
    if (IsCobaltAdRequested || !ready) return;
    IsCobaltAdRequested = true;
    cobalt->Show(AdFormat::Interstitial);
}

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
    IsRequestedAdmobRewardBasedVideo = true;
    if (admob) admob->Load(AdFormat::RewardedVideo, AdmobRewardID);
}

// The networks' events. Interstitial events other than those handled here
// only write a line; the rewarded-video results reach the promotion manager
// once it takes them.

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
    return "?";
}
}  // namespace

void AdController::Events::OnAdLoaded(AdFormat format) {
    engine::LogDebug("----- {} {} loaded", NetworkName(*owner_, owner_->*network_), FormatName(format));
}

void AdController::Events::OnAdFailedToLoad(AdFormat format, std::string_view message) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} failed to load: {}", NetworkName(c, c.*network_), FormatName(format), message);
    if (c.*network_ == c.admob && format == AdFormat::Interstitial) c.admobInterstitial_ = false;
    if (c.*network_ == c.admob && format == AdFormat::RewardedVideo) c.IsRequestedAdmobRewardBasedVideo = false;
}

void AdController::Events::OnAdOpened(AdFormat format) {
    engine::LogDebug("----- {} {} opened", NetworkName(*owner_, owner_->*network_), FormatName(format));
}

void AdController::Events::OnAdShowFailed(AdFormat format, std::string_view message) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} show failed: {}", NetworkName(c, c.*network_), FormatName(format), message);
    if (c.*network_ == c.cobalt && format == AdFormat::Interstitial) c.CobaltAdCallbackHandler(nullptr);
}

void AdController::Events::OnAdRewarded(AdFormat format, std::string_view type, double amount) {
    engine::LogDebug("----- {} {} rewarded {} {}", NetworkName(*owner_, owner_->*network_), FormatName(format), amount,
                     type);
}

void AdController::Events::OnAdClosed(AdFormat format, AdEnd end) {
    AdController& c = *owner_;
    engine::LogDebug("----- {} {} closed", NetworkName(c, c.*network_), FormatName(format));
    if (c.*network_ == c.admob && format == AdFormat::Interstitial) {
        c.admob->Destroy(AdFormat::Interstitial);
        c.admobInterstitial_ = false;
    }
    if (c.*network_ == c.admob && format == AdFormat::RewardedVideo) c.IsRequestedAdmobRewardBasedVideo = false;
    if (c.*network_ == c.cobalt && format == AdFormat::Interstitial) c.CobaltAdCallbackHandler(&end);
}

}  // namespace game::promo
