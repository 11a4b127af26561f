/*
 * Stands in for an ad network by logging calls as text and keeping a ready and a visible flag per
 * format. Load, Show, Hide and Destroy update the log and flags at once, while events wait in a
 * queue until DispatchEvents hands them to the listener. Tests read the log directly or through
 * Count.
 */
#include "fake_ad_network.h"

namespace test {

const char* FakeAdNetwork::Name(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::RewardedVideo: return "rewarded";
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumBanner: return "medium";
    }
    return "?";
}

void FakeAdNetwork::Initialize(std::string_view appId) { calls.push_back("init " + std::string(appId)); }

void FakeAdNetwork::Load(AdFormat format, std::string_view unitId, game::promo::BannerPosition position) {
    std::string call = std::string("load ") + Name(format) + " " + std::string(unitId);
    // Only banners have a place on the screen, so the other formats' lines end with the unit.
    if (format == AdFormat::Banner || format == AdFormat::MediumBanner)
        call += position == game::promo::BannerPosition::Top ? " top" : " top-left";
    calls.push_back(call);
    if (loadFills) {
        ready[Slot(format)] = true;
        Queue([format](game::promo::AdNetworkListener& l) { l.OnAdLoaded(format); });
    }
}

void FakeAdNetwork::Show(AdFormat format) {
    calls.push_back(std::string("show ") + Name(format));
    // Showing a full-screen ad uses it up, so it needs another filled load or the test to set it
    // ready; a banner stays ready.
    if (format == AdFormat::Banner || format == AdFormat::MediumBanner) visible[Slot(format)] = true;
    else ready[Slot(format)] = false;
}

void FakeAdNetwork::Hide(AdFormat format) {
    calls.push_back(std::string("hide ") + Name(format));
    visible[Slot(format)] = false;
}

void FakeAdNetwork::Destroy(AdFormat format) {
    calls.push_back(std::string("destroy ") + Name(format));
    ready[Slot(format)] = false;
    visible[Slot(format)] = false;
}

void FakeAdNetwork::DispatchEvents() {
    // Taking the queue out first lets a listener cause new events while this loop runs; they wait
    // for the next dispatch.
    auto events = std::move(queued_);
    queued_.clear();
    // Without a listener the events are dropped, not kept.
    for (auto& event : events)
        if (listener_) event(*listener_);
}

int FakeAdNetwork::Count(std::string_view prefix) const {
    int n = 0;
    for (const auto& call : calls) n += call.starts_with(prefix);
    return n;
}

}  // namespace test
