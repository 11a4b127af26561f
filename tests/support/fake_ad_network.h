#pragma once
// A scripted advertising network for tests: each format is ready or not as
// the test sets it, every call is recorded, and events the test queues (or
// the ones a real network would send) reach the listener only at the next
// DispatchEvents, as on the main thread of a phone.

#include <game/promo/ad_network_client.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace test {

class FakeAdNetwork : public game::promo::AdNetworkClient {
public:
    using AdFormat = game::promo::AdFormat;

    void Initialize(std::string_view appId) override;
    void SetListener(game::promo::AdNetworkListener* listener) override { listener_ = listener; }
    void Load(AdFormat format, std::string_view unitId, game::promo::BannerPosition position) override;
    bool IsReady(AdFormat format) const override { return ready[Slot(format)]; }
    void Show(AdFormat format) override;
    void Hide(AdFormat format) override;
    void Destroy(AdFormat format) override;
    void OnPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void DispatchEvents() override;

    /// Whether each format reports ready; set by the test.
    std::array<bool, game::promo::kAdFormatCount> ready{};
    /// A load makes the format ready with a loaded event at the next dispatch.
    bool loadFills = false;
    /// Every call, e.g. "load interstitial unit", "show interstitial", "hide banner".
    std::vector<std::string> calls;
    /// Banners on screen now.
    std::array<bool, game::promo::kAdFormatCount> visible{};

    /// Queues an event for the next dispatch, e.g. [](auto& l) { l.OnAdClosed(...); }.
    void Queue(std::function<void(game::promo::AdNetworkListener&)> event) { queued_.push_back(std::move(event)); }
    /// The number of calls that start with `prefix`.
    int Count(std::string_view prefix) const;
    game::promo::AdNetworkListener* Listener() const { return listener_; }

    static size_t Slot(AdFormat format) { return static_cast<size_t>(format); }
    static const char* Name(AdFormat format);

private:
    game::promo::AdNetworkListener* listener_ = nullptr;
    std::vector<std::function<void(game::promo::AdNetworkListener&)>> queued_;
};

}  // namespace test
