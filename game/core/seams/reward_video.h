#pragma once
// The rewarded-video request the level makes when the player asks to ride on.
// The promotion manager serves it: it registers itself here when it is
// created and withdraws when destroyed. With nothing registered (a world
// without the promotion shell) a request is skipped with an error line and
// never answered, so the life pop-up's countdown goes on as for a refusal.
//
// On a phone a rewarded video is a full-screen activity of its own, and the
// game behind it is suspended until the video closes. Here the advertising
// adapter says when a video is on screen, and what the game counts in frames
// (the life pop-up's countdown) stands still meanwhile.

#include <engine/object.h>

#include <functional>

namespace game {

/// Called once on the main thread: true when the video was watched to its reward.
using RewardVideoCallback = std::function<void(bool)>;

/// What shows rewarded videos for the level.
class RewardVideos {
public:
    /// Shows a rewarded video on behalf of `requester` and answers through
    /// `callback`, later, from a frame step; maybe never (nothing to show).
    virtual void ShowRewardVideoFor(engine::Object& requester, RewardVideoCallback callback) = 0;
    /// `requester` is going: an answer still owed to it is dropped (the video
    /// it waits for ends answering no one).
    virtual void WithdrawRewardVideoRequest(engine::Object& requester) = 0;

protected:
    ~RewardVideos() = default;
};

/// Makes `videos` the one the calls below reach, in place of any other.
void RegisterRewardVideos(RewardVideos& videos);
/// Withdraws `videos`; nothing when another one has taken its place. No video
/// is on screen afterwards.
void UnregisterRewardVideos(RewardVideos& videos);

/// Asks for a rewarded video on behalf of `requester` (see RewardVideos).
void ShowRewardVideoWithCallback(engine::Object& requester, RewardVideoCallback callback);
/// Drops what is owed to `requester`; call it when the requester is destroyed.
void WithdrawRewardVideoRequest(engine::Object& requester);

/// True while a rewarded video covers the screen and the game behind it is suspended.
bool IsRewardVideoShowing();

/// For the advertising adapter: a video has come on screen (true) or closed
/// (false). A video that cannot be shown never comes on screen, so the game
/// goes on meanwhile.
void SetRewardVideoShowing(bool showing);

}  // namespace game
