#pragma once
// The adapter between the promotion manager and the three advertising
// networks (ironSource, AdMob, Cobalt): it loads interstitials, and when the
// network asked for has nothing ready it shows another one's, each show in
// its own fixed order. It lives on the boot scene's kept-alive object.

#include <game/promo/ad_network.h>

#include <engine/object.h>

#include <string>

namespace game::promo {

class AdController : public engine::ComponentOf<AdController> {
public:
    static constexpr const char* kTypeName = "AdController";
    static void RegisterOperations(engine::ComponentType& type);

    /// The adapter; set when it is created, null while there is none.
    static inline AdController* instance = nullptr;

    /// Identifiers the networks issued (scene values).
    std::string AdmobAdUnitID;
    std::string AdmobRewardID;
    std::string IronSourceID;
    std::string CobaltGameID;
    std::string CobaltPlacementId = "rewardedVideo";

    /// Cobalt may serve interstitials; only ever goes from false to true.
    bool IsEnableCobaltInterstital = false;
    /// A Cobalt interstitial is on screen; cleared by its result.
    bool IsCobaltAdRequested = false;
    /// Cobalt may serve rewarded videos; only ever goes from false to true.
    bool IsEnableCobaltReward = false;
    /// An AdMob rewarded video is loading or loaded.
    bool IsRequestedAdmobRewardBasedVideo = false;

    /// The three clients, set when the boot scene is built; they outlive the
    /// world. A missing one counts as never ready.
    AdNetwork* ironSource = nullptr;
    AdNetwork* admob = nullptr;
    AdNetwork* cobalt = nullptr;
    /// The device can run Cobalt (initialised only then).
    bool CobaltSupported = true;

    /// Loads an AdMob interstitial unless one exists.
    void RequestAdmobInterstitial();
    /// Asks ironSource for an interstitial unless one is ready.
    void LoadIronSourceInterstitial();
    /// Shows ironSource's interstitial, else AdMob's, else Cobalt's.
    void ShowIronSourceInterstitial();
    /// Shows AdMob's interstitial, else ironSource's, else Cobalt's.
    void ShowAdmobInterstitial();
    /// Shows a Cobalt interstitial when none is on screen and Cobalt has one ready.
    void ShowCobaltAd();
    /// Loads the AdMob rewarded-video unit unless a load is under way.
    void RequestAdmobRewardBasedVideo();

    /// An AdMob interstitial exists and is loaded.
    bool AdmobInterstitialLoaded() const;
    bool IronSourceInterstitialReady() const;

    /// Takes `instance`, clears the request flags.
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
        Events(AdController& owner, AdNetwork* AdController::*network) : owner_(&owner), network_(network) {}
        void Rebind(AdController& owner) { owner_ = &owner; }
        void OnAdLoaded(AdFormat format) override;
        void OnAdFailedToLoad(AdFormat format, std::string_view message) override;
        void OnAdOpened(AdFormat format) override;
        void OnAdShowFailed(AdFormat format, std::string_view message) override;
        void OnAdRewarded(AdFormat format, std::string_view type, double amount) override;
        void OnAdClosed(AdFormat format, AdEnd end) override;

    private:
        AdController* owner_;
        AdNetwork* AdController::*network_;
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
};

}  // namespace game::promo
