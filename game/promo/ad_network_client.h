#pragma once
// An advertising network's client as the game uses it: load, ask whether an
// advertisement is ready, show, hide (banners). Results come back as events
// to the listener, on the main thread, from DispatchEvents, never inside the
// call that started them. A phone build puts a network's own client behind
// this interface; the desktop build uses the house advertisements
// (house_ads.h), and tests a scripted fake.

#include <string_view>

namespace game::promo {

/// What a network shows.
enum class AdFormat { Interstitial, RewardedVideo, Banner, MediumBanner };
inline constexpr int kAdFormatCount = 4;

/// Where a banner sits on the screen.
enum class BannerPosition { Top, TopLeft };

/// How a full-screen advertisement ended.
enum class AdEnd { Finished, Skipped };

/// The events of one network; each names the format it concerns.
class AdNetworkListener {
public:
    virtual void OnAdLoaded(AdFormat format) = 0;
    virtual void OnAdFailedToLoad(AdFormat format, std::string_view message) = 0;
    /// A full-screen advertisement covers the game.
    virtual void OnAdOpened(AdFormat format) = 0;
    /// It could not be shown (nothing loaded, or the network refused).
    virtual void OnAdShowFailed(AdFormat format, std::string_view message) = 0;
    /// A rewarded video was watched far enough to earn `amount` of `type`.
    virtual void OnAdRewarded(AdFormat format, std::string_view type, double amount) = 0;
    /// The full-screen advertisement is gone and the game shows again.
    virtual void OnAdClosed(AdFormat format, AdEnd end) = 0;

protected:
    ~AdNetworkListener() = default;
};

class AdNetworkClient {
public:
    virtual ~AdNetworkClient() = default;
    /// Starts the client with the identifier the network gave the game.
    virtual void Initialize(std::string_view appId) = 0;
    /// The listener of every later event; null for none.
    virtual void SetListener(AdNetworkListener* listener) = 0;
    /// Loads an advertisement of `format` from `unitId`; banners at `position`,
    /// hidden until Show. Loading again while one is loaded or loading does nothing.
    virtual void Load(AdFormat format, std::string_view unitId, BannerPosition position = BannerPosition::Top) = 0;
    /// An advertisement of `format` is loaded and can be shown now.
    virtual bool IsReady(AdFormat format) const = 0;
    /// Shows the loaded advertisement; a full-screen one is used up by showing.
    virtual void Show(AdFormat format) = 0;
    /// Hides a banner (it stays loaded); nothing for full-screen formats.
    virtual void Hide(AdFormat format) = 0;
    /// Drops what is loaded of `format`.
    virtual void Destroy(AdFormat format) = 0;
    /// The application was paused (true) or resumed (false).
    virtual void OnPause(bool paused) = 0;
    /// Delivers the events of what has happened since; main thread, once a frame.
    virtual void DispatchEvents() = 0;
};

}  // namespace game::promo
