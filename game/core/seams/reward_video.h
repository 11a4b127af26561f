#pragma once
// The rewarded-video request the level makes when the player asks to ride on.
// Until the promotion manager exists, a stand-in provider plays a short
// simulated video and grants the reward; a provider can be put in its place
// (the promotion manager later, tests now) without touching the callers.
//
// On a phone a rewarded video is a full-screen activity of its own, and the
// game behind it is suspended until the video closes. Here the provider says
// when a video is on screen, and what the game counts in frames (the life
// pop-up's countdown) stands still meanwhile. The stand-in covers the screen
// with a panel that counts the video's seconds down, and silences the game.

#include <engine/object.h>

#include <functional>

namespace game {

/// Called once on the main thread: true when the video was watched to its reward.
using RewardVideoCallback = std::function<void(bool)>;

/// Shows a rewarded video on behalf of `requester` and answers through the callback.
using RewardVideoProvider = std::function<void(engine::Object& requester, RewardVideoCallback callback)>;

/// Real seconds the stand-in video lasts; it runs on real time because the
/// game is paused (time scale 0) while the player watches.
inline constexpr float kSimulatedRewardVideoSeconds = 3;

/// Asks the current provider for a rewarded video. With the stand-in, the
/// answer (true) comes kSimulatedRewardVideoSeconds of real time later, and
/// never when `requester`'s scene is left first; a request made while its
/// video is still on screen is refused (no second video, no answer).
void ShowRewardVideoWithCallback(engine::Object& requester, RewardVideoCallback callback);

/// Puts `provider` in place of the current one; an empty function brings back
/// the stand-in. No video is on screen afterwards.
void SetRewardVideoProvider(RewardVideoProvider provider);

/// True while a rewarded video covers the screen and the game behind it is suspended.
bool IsRewardVideoShowing();

/// For a provider: its video has come on screen (true) or closed (false), as
/// the advertising network's opening and closed events tell it. A video that
/// cannot be shown never comes on screen, so the game goes on meanwhile.
void SetRewardVideoShowing(bool showing);

}  // namespace game
