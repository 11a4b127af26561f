#pragma once
// The adapter between the promotion manager and the three advertising
// networks (ironSource, AdMob, Cobalt): it loads interstitials and rewarded
// videos, and when the network asked for has nothing ready it shows another
// one's, each show in its own fixed order. A rewarded video's end goes back
// to the promotion manager. It lives on the boot scene's kept-alive object.

#include <game/core/seams/promo_hooks.h>
#include <game/promo/ad_network.h>
#include <game/promo/ad_network_client.h>

#include <engine/object.h>

#include <string>

namespace game::promo {

/// Reached by the promotion manager as its AdNetwork (the operations and the
/// two Cobalt flags, which only ever go from false to true), and by the
/// menu's exit page as its Cobalt advertisement.
class AdController : public engine::ComponentOf<AdController>, public AdNetwork, public seams::CobaltAds {
public:
    static constexpr const char* kTypeName = "AdController";
    static void RegisterOperations(engine::ComponentType& type);

    /// The adapter; set when it is created, null while there is none.
    static inline AdController* instance = nullptr;

    /// Identifiers the networks gave the game (scene values).
    std::string AdmobAdUnitID;
    std::string AdmobRewardID;
    std::string IronSourceID;
    std::string CobaltGameID;
    std::string CobaltPlacementId = "rewardedVideo";

    /// A Cobalt interstitial is on screen; cleared by its result.
    bool IsCobaltAdRequested = false;
    /// An AdMob rewarded video is loading or loaded.
    bool IsRequestedAdmobRewardBasedVideo = false;

    /// The three clients, set when the boot scene is built; they outlive the
    /// world. A missing one counts as never ready.
    AdNetworkClient* ironSource = nullptr;
    AdNetworkClient* admob = nullptr;
    AdNetworkClient* cobalt = nullptr;
    /// The device can run Cobalt (initialised only then).
    bool CobaltSupported = true;

    /// Loads an AdMob interstitial unless one exists.
    void RequestAdmobInterstitial() override;
    /// Asks ironSource for an interstitial unless one is ready.
    void LoadIronSourceInterstitial() override;
    /// Shows ironSource's interstitial, else AdMob's, else Cobalt's.
    void ShowIronSourceInterstitial() override;
    /// Shows AdMob's interstitial, else ironSource's, else Cobalt's.
    void ShowAdmobInterstitial() override;
    /// Shows a Cobalt interstitial when none is on screen and Cobalt has one ready.
    void ShowCobaltAd() override;

    // Rewarded videos ---------------------------------------------------------
    /// A rewarded video is on screen: every further show is refused until the
    /// network's rewarded or closed event, or Cobalt's result, clears it.
    bool IsRewardVideoRequested = false;
    /// The AdMob or ironSource video on screen has granted its reward.
    bool IsVideoRewarded = false;
    /// A Cobalt rewarded video is on screen; cleared by its result.
    bool IsCobaltVideoRequested = false;
    /// AdMob reloads made by the adapter after a failed load: 0 or 1.
    int RequestCount = 0;

    /// Loads the AdMob rewarded-video unit unless a load is under way.
    void RequestAdmobRewardBasedVideo() override;
    /// Shows ironSource's video, else AdMob's, else Cobalt's, else toasts.
    void ShowIronSourceRewardVideo() override;
    /// Shows AdMob's video, else ironSource's, else Cobalt's, else toasts.
    void ShowAdmobRewardBasedVideo() override;
    /// Shows Cobalt's video without asking whether it is ready: one that
    /// cannot play comes back as a failed result, which tries the others.
    void ShowCobaltRewardedVideoAd() override;
    bool AdmobRewardLoaded() const;
    bool IronSourceRewardAvailable() const;

    /// An AdMob interstitial exists and is loaded.
    bool AdmobInterstitialLoaded() const;
    bool IronSourceInterstitialReady() const;

    /// Takes `instance` (both) and the pages' Cobalt seam, clears the request flags.
    void OnCreate() override;
    /// Initialises the networks and attaches their event handlers.
    void OnStart() override;
    /// Delivers the networks' events on the main thread.
    void OnFrameStep(float dt) override;
    void OnDestroy() override;


private:
    /// One network's events, told apart by which network sent them.
    class Events : public AdNetworkListener {
    public:
        Events(AdController& owner, AdNetworkClient* AdController::*network) : owner_(&owner), network_(network) {}
        void Rebind(AdController& owner) { owner_ = &owner; }
        void OnAdLoaded(AdFormat format) override;
        void OnAdFailedToLoad(AdFormat format, std::string_view message) override;
        void OnAdOpened(AdFormat format) override;
        void OnAdShowFailed(AdFormat format, std::string_view message) override;
        void OnAdRewarded(AdFormat format, std::string_view type, double amount) override;
        void OnAdClosed(AdFormat format, AdEnd end) override;

    private:
        AdController* owner_;
        AdNetworkClient* AdController::*network_;
    };
    Events ironSourceEvents_{*this, &AdController::ironSource};
    Events admobEvents_{*this, &AdController::admob};
    Events cobaltEvents_{*this, &AdController::cobalt};
    /// An AdMob interstitial object exists: created by a load request,
    /// dropped when it closes or fails to load.
    bool admobInterstitial_ = false;

    /// Cobalt's interstitial result: finished, skipped, or failed (`end` empty).
    void CobaltAdCallbackHandler(const AdEnd* end);
    void ShowAdmobInterstitialNow();

    /// Puts `network`'s rewarded video on screen; the game is suspended until it ends.
    void ShowRewardVideoOf(AdNetworkClient& network);
    /// The rewarded-video events of each network.
    void AdmobRewardOpened();
    void AdmobRewarded(std::string_view type, double amount);
    void AdmobRewardClosed();
    void AdmobRewardFailedToLoad(std::string_view message);
    void IronSourceRewardOpened();
    void IronSourceRewarded();
    void IronSourceRewardClosed();
    /// Cobalt's rewarded result: finished, skipped, or failed (`end` empty).
    void CobaltRewardCallbackHandler(const AdEnd* end);
    /// Hands a rewarded video's end to the promotion manager.
    void VideoEnded(bool rewarded);
};

}  // namespace game::promo
