#pragma once
// The rewarded-video request the level makes when the player asks to ride on.
// Until the promotion manager exists, a stand-in provider plays a short
// simulated video and grants the reward; a provider can be put in its place
// (the promotion manager later, tests now) without touching the callers.

#include <engine/object.h>

#include <functional>

namespace game {

/// Called once on the main thread: true when the video was watched to its reward.
using RewardVideoCallback = std::function<void(bool)>;

/// Shows a rewarded video on behalf of `requester` and answers through the callback.
using RewardVideoProvider = std::function<void(engine::Object& requester, RewardVideoCallback callback)>;

/// Real seconds the stand-in video lasts; it runs on real time because the
/// game is paused (time scale 0) while the player watches.
inline constexpr float kSimulatedRewardVideoSeconds = 1;

/// Asks the current provider for a rewarded video. With the stand-in, the
/// answer (true) comes kSimulatedRewardVideoSeconds of real time later, and
/// never when `requester` is destroyed first.
void ShowRewardVideoWithCallback(engine::Object& requester, RewardVideoCallback callback);

/// Puts `provider` in place of the current one; an empty function brings back the stand-in.
void SetRewardVideoProvider(RewardVideoProvider provider);

}  // namespace game
