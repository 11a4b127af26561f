/*
 * Each HouseAdNetwork keeps one slot per format, moving from None through Loading to Ready, and
 * answers its listener later, from DispatchEvents, rather than inside the call. Load picks the
 * outcome from the fill setting, Show hands an advertisement to the screen, and the screen reports
 * back through CloseFullScreen. Events wait in `events_` until DispatchEvents runs unpaused, so
 * loads complete only while it keeps being called. HouseAdNetworks builds three networks over the
 * same game content.
 */
#include <game/promo/house_ads.h>

#include <game/core/game_data.h>

#include <engine/log.h>

#include <algorithm>
#include <string>

namespace game::promo {

namespace {
bool IsBanner(AdFormat format) { return format == AdFormat::Banner || format == AdFormat::MediumBanner; }
}  // namespace

AdFill HouseAdFill(const AdSettings& ads, AdFill network) { return ads.houseAds ? network : AdFill::neverFills; }

HouseAdNetwork::HouseAdNetwork(std::string name, AdFill fill, std::function<double()> now, std::vector<HouseAd> ads)
    : name_(std::move(name)), fill_(fill), now_(std::move(now)), ads_(std::move(ads)) {}

void HouseAdNetwork::Initialize(std::string_view appId) {
    for (size_t i = 0; i < selfLoading_.size(); ++i)
        if (selfLoading_[i]) Load(static_cast<AdFormat>(i), appId, BannerPosition::Top);
}

void HouseAdNetwork::Load(AdFormat format, std::string_view, BannerPosition position) {
    Slot& s = slot(format);
    s.position = position;
    // A slot already loading or ready is not loaded twice and queues no second answer, but the
    // position above is still updated for the next time the banner is drawn.
    if (s.state != State::None) return;
    switch (fill_) {
    case AdFill::fills:
    case AdFill::slowToLoad:
        s.state = State::Loading;
        // With now_() at 100, a slow network is ready at 105; a normal one is ready at 100, so the
        // next unpaused DispatchEvents completes it.
        s.readyAt = now_() + (fill_ == AdFill::slowToLoad ? kSlowLoadSeconds : 0);
        break;
    // Both failures leave the slot at None, so the same format can be asked for again at once.
    case AdFill::neverFills:
        Queue([format](AdNetworkListener& l) { l.OnAdFailedToLoad(format, "No fill"); });
        break;
    case AdFill::failsToLoad:
        Queue([format](AdNetworkListener& l) { l.OnAdFailedToLoad(format, "Network error"); });
        break;
    }
}

void HouseAdNetwork::Show(AdFormat format) {
    Slot& s = slot(format);
    if (IsBanner(format)) {
        // Remembered even when the banner is still loading; DispatchEvents then draws it as soon
        // as it is ready.
        s.visible = true;
        if (s.state == State::Ready && screen_) screen_->SetBanner(format, s.position, true);
        return;
    }
    if (s.state != State::Ready || !screen_ || fullScreen_ || ads_.empty()) {
        Queue([format](AdNetworkListener& l) { l.OnAdShowFailed(format, "No advertisement loaded"); });
        return;
    }
    // The counter grows without wrapping and the remainder picks the entry: with 3 advertisements,
    // 4 gives entry 1. It moves on only after the screen accepts, so a refused advertisement is
    // offered again.
    const HouseAd& ad = ads_[nextAd_ % ads_.size()];
    if (!screen_->ShowFullScreen(*this, ad, format == AdFormat::RewardedVideo)) {
        Queue([format](AdNetworkListener& l) { l.OnAdShowFailed(format, "Another advertisement is on screen"); });
        return;
    }
    // A full-screen advertisement is used up by showing it.
    ++nextAd_;
    s.state = State::None;
    fullScreen_ = format;
    engine::LogDebug("house ad {}: showing \"{}\"", name_, ad.title);
    Queue([format](AdNetworkListener& l) { l.OnAdOpened(format); });
}

void HouseAdNetwork::CloseFullScreen(bool watched) {
    // Ignores a close with nothing up, so one showing cannot pay or report closing twice.
    if (!fullScreen_) return;
    const AdFormat format = *fullScreen_;
    fullScreen_.reset();
    // The reward is queued ahead of the closing, so the listener hears of it first.
    if (format == AdFormat::RewardedVideo && watched)
        Queue([format](AdNetworkListener& l) { l.OnAdRewarded(format, "coins", 1); });
    const AdEnd end = watched ? AdEnd::Finished : AdEnd::Skipped;
    Queue([format, end](AdNetworkListener& l) { l.OnAdClosed(format, end); });
    // Load ignores its unit id, so the name passed here has no effect. The slot has been None
    // since Show, which lets this load start.
    if (selfLoading_[static_cast<size_t>(format)]) Load(format, name_, BannerPosition::Top);
}

void HouseAdNetwork::Hide(AdFormat format) {
    if (!IsBanner(format)) return;
    Slot& s = slot(format);
    s.visible = false;
    if (screen_) screen_->SetBanner(format, s.position, false);
}

void HouseAdNetwork::Destroy(AdFormat format) {
    // Back to None, hidden and at the top. A load still under way is forgotten and never reports;
    // events already queued are still delivered.
    Slot& s = slot(format);
    if (IsBanner(format) && s.visible && screen_) screen_->SetBanner(format, s.position, false);
    s = Slot{};
}

void HouseAdNetwork::DispatchEvents() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // A paused application hears nothing back, as a phone in the background.
        if (paused_ || s.state != State::Loading || now_() < s.readyAt) continue;
        s.state = State::Ready;
        const auto format = static_cast<AdFormat>(i);
        if (IsBanner(format) && s.visible && screen_) screen_->SetBanner(format, s.position, true);
        Queue([format](AdNetworkListener& l) { l.OnAdLoaded(format); });
    }
    if (paused_) return;
    // Taken out before the calls because a listener may load or show from inside an event. What
    // that queues lands in the emptied `events_` and waits for the next dispatch, leaving this
    // loop's vector untouched. Without a listener the events are dropped.
    auto events = std::move(events_);
    events_.clear();
    for (auto& event : events)
        if (listener_) event(*listener_);
}

}  // namespace game::promo

namespace game::promo {

std::vector<HouseAd> HouseAdsFor(const GameData& data) {
    std::vector<HouseAd> ads;
    const size_t bikes = data.bikes.size(), weapons = data.frontend.weapons.size(),
                 bosses = data.levels.bossLevels.size();
    // Interleaved, so that successive advertisements show different kinds.
    for (size_t i = 0; i < std::max({bikes, weapons, bosses}); ++i) {
        // A list that runs out is simply passed over: 2 bikes, 1 weapon and 1 boss level give
        // bike, weapon, boss level, bike.
        if (i < bikes)
            ads.push_back({HouseAd::Kind::Bike, "Bike " + data.bikes[i].name,
                           "New in the garage: ride it in the next level"});
        if (i < weapons)
            ads.push_back({HouseAd::Kind::Weapon, "Weapon " + data.frontend.weapons[i].name,
                           "Strike harder: find it in the weapon shop"});
        if (i < bosses)
            ads.push_back({HouseAd::Kind::BossLevel, "Boss level " + std::to_string(data.levels.bossLevels[i]),
                           "A boss rides this level. Can you beat him?"});
    }
    return ads;
}

namespace {

// The game's advertisements starting `turn` places on, so that the three
// networks do not all open with the same one.
std::vector<HouseAd> StartingAt(std::vector<HouseAd> ads, size_t turn) {
    // Turn 1 makes A B C into B C A. The remainder keeps the start within a list shorter than the
    // turn, and the empty check avoids dividing by zero.
    if (!ads.empty()) std::rotate(ads.begin(), ads.begin() + static_cast<std::ptrdiff_t>(turn % ads.size()), ads.end());
    return ads;
}

}  // namespace

HouseAdNetworks::HouseAdNetworks(const AdSettings& settings, const GameData& data, std::function<double()> now)
    : ironSource("ironSource", HouseAdFill(settings, settings.ironSource), now, StartingAt(HouseAdsFor(data), 0)),
      admob("AdMob", HouseAdFill(settings, settings.admob), now, StartingAt(HouseAdsFor(data), 1)),
      cobalt("Cobalt", HouseAdFill(settings, settings.cobalt), now, StartingAt(HouseAdsFor(data), 2)) {
    // These two networks keep a rewarded video ready by themselves; AdMob's
    // is loaded when the game asks. The game never asks Cobalt to load an
    // interstitial either: it keeps one ready once started.
    ironSource.LoadByItself(AdFormat::RewardedVideo);
    cobalt.LoadByItself(AdFormat::RewardedVideo);
    cobalt.LoadByItself(AdFormat::Interstitial);
}

}  // namespace game::promo
