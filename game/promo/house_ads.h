#pragma once
// The game's own advertisements, standing in for an advertising network on
// the desktop: full-screen advertisements for the game's own content (a bike
// or a weapon from the shop, a boss level) and the two banners. How a load
// answers is the player's setting (fills, never fills, fails, slow), so a
// tester can watch every fallback. What is on screen is drawn by a
// HouseAdScreen; this side only decides and reports.

#include <game/core/settings.h>
#include <game/promo/ad_network_client.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game::promo {

class HouseAdNetwork;

/// What a full-screen house advertisement promotes.
struct HouseAd {
    enum class Kind { Bike, Weapon, BossLevel };
    Kind kind = Kind::Bike;
    /// "Bike", "Weapon" or "Boss level" with its name or number, e.g. "Boss level 10".
    std::string title;
    /// The line under the title.
    std::string pitch;
};

/// Draws what a house network shows; the presentation side of the scene.
class HouseAdScreen {
public:
    /// Covers the game with `ad` of `from`; `rewarded` tells a rewarded video.
    /// The screen calls from.CloseFullScreen when the player closes it. False,
    /// with nothing shown, while another network's advertisement is up.
    virtual bool ShowFullScreen(HouseAdNetwork& from, const HouseAd& ad, bool rewarded) = 0;
    /// Shows or hides a banner at its place.
    virtual void SetBanner(AdFormat format, BannerPosition position, bool visible) = 0;

protected:
    ~HouseAdScreen() = default;
};

class HouseAdNetwork : public AdNetworkClient {
public:
    /// Real seconds a slow network takes to answer a load.
    static constexpr double kSlowLoadSeconds = 5;

    /// `fill` is this network's setting; `now` gives real seconds (it runs on
    /// while the game is suspended); `ads` is what it promotes, in turn.
    HouseAdNetwork(std::string name, AdFill fill, std::function<double()> now, std::vector<HouseAd> ads);

    /// Where it draws; null draws nothing (and a show fails).
    void SetScreen(HouseAdScreen* screen) { screen_ = screen; }
    /// Loads `format` by itself, as some networks' clients keep their
    /// rewarded videos: once initialised, and again after each one closes.
    void LoadByItself(AdFormat format) { selfLoading_[static_cast<size_t>(format)] = true; }
    /// The player closed the full-screen advertisement on screen; `watched`
    /// when it stayed up to its close button (a rewarded video then pays).
    void CloseFullScreen(bool watched);
    /// A full-screen advertisement of this network covers the game.
    bool FullScreenUp() const { return fullScreen_.has_value(); }

    void Initialize(std::string_view appId) override;
    void SetListener(AdNetworkListener* listener) override { listener_ = listener; }
    void Load(AdFormat format, std::string_view unitId, BannerPosition position) override;
    bool IsReady(AdFormat format) const override { return slot(format).state == State::Ready; }
    void Show(AdFormat format) override;
    void Hide(AdFormat format) override;
    void Destroy(AdFormat format) override;
    void OnPause(bool paused) override { paused_ = paused; }
    void DispatchEvents() override;

private:
    enum class State { None, Loading, Ready };
    struct Slot {
        State state = State::None;
        double readyAt = 0;
        BannerPosition position = BannerPosition::Top;
        bool visible = false;
    };
    Slot& slot(AdFormat format) { return slots_[static_cast<size_t>(format)]; }
    const Slot& slot(AdFormat format) const { return slots_[static_cast<size_t>(format)]; }
    void Queue(std::function<void(AdNetworkListener&)> event) { events_.push_back(std::move(event)); }

    std::string name_;
    AdFill fill_;
    std::function<double()> now_;
    std::vector<HouseAd> ads_;
    size_t nextAd_ = 0;
    HouseAdScreen* screen_ = nullptr;
    AdNetworkListener* listener_ = nullptr;
    std::array<Slot, kAdFormatCount> slots_{};
    std::array<bool, kAdFormatCount> selfLoading_{};
    std::optional<AdFormat> fullScreen_;
    bool paused_ = false;
    std::vector<std::function<void(AdNetworkListener&)>> events_;
};

/// The fill a network's house advertisements use: the network's own
/// setting, or never fills when house advertisements are switched off.
AdFill HouseAdFill(const AdSettings& ads, AdFill network);

}  // namespace game::promo

namespace game {
struct GameData;
}

namespace game::promo {

/// What the house advertisements promote: every bike and weapon of the shop
/// and every boss level, taking turns.
std::vector<HouseAd> HouseAdsFor(const GameData& data);

/// The three networks' house clients, made by the application before the
/// world and outliving it.
struct HouseAdNetworks {
    HouseAdNetworks(const AdSettings& settings, const GameData& data, std::function<double()> now);
    HouseAdNetwork ironSource, admob, cobalt;
};

}  // namespace game::promo
