#pragma once
// What the promotion manager asks of the advertising adapter: pre-loads and
// shows of interstitials and rewarded videos across the three networks, and
// the two flags the manager sets. The adapter registers itself in `instance`
// when it is created; with none, the manager's calls are skipped and nothing
// is shown.

namespace game::promo {

class AdNetwork {
public:
    /// The adapter; null while there is none.
    static inline AdNetwork* instance = nullptr;

    /// Cobalt may serve interstitials; only ever goes from false to true.
    bool IsEnableCobaltInterstital = false;
    /// Cobalt may serve rewarded videos; only ever goes from false to true.
    bool IsEnableCobaltReward = false;

    virtual void RequestAdmobInterstitial() = 0;
    virtual void LoadIronSourceInterstitial() = 0;
    virtual void ShowIronSourceInterstitial() = 0;
    virtual void ShowAdmobInterstitial() = 0;
    virtual void ShowCobaltAd() = 0;
    virtual void RequestAdmobRewardBasedVideo() = 0;
    /// The rewarded-video shows, each with its own fallbacks; a show asked
    /// while a rewarded video is on screen is refused.
    virtual void ShowIronSourceRewardVideo() = 0;
    virtual void ShowAdmobRewardBasedVideo() = 0;
    virtual void ShowCobaltRewardedVideoAd() = 0;

protected:
    ~AdNetwork() = default;
};

}  // namespace game::promo
