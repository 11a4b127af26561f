/*
 * Forwards rewarded-video requests to the one registered provider and keeps the process-wide flag
 * telling whether a video is on screen.
 */
#include <game/core/seams/reward_video.h>

#include <engine/log.h>

#include <utility>

namespace game {

namespace {

// One for the process, as the promotion manager behind it is.
RewardVideos* registered = nullptr;
bool showing = false;

}  // namespace

void RegisterRewardVideos(RewardVideos& videos) { registered = &videos; }

void UnregisterRewardVideos(RewardVideos& videos) {
    // A provider already replaced must not clear its successor's registration or showing flag.
    if (registered != &videos) return;
    registered = nullptr;
    showing = false;
}

void ShowRewardVideoWithCallback(engine::Object& requester, RewardVideoCallback callback) {
    if (!registered) {
        engine::LogError("rewarded video: no promotion manager to show one for \"{}\"; nothing is shown",
                         requester.Name());
        // The callback is dropped uncalled, so a requester cannot count on an answer.
        return;
    }
    registered->ShowRewardVideoFor(requester, std::move(callback));
}

void WithdrawRewardVideoRequest(engine::Object& requester) {
    if (registered) registered->WithdrawRewardVideoRequest(requester);
}

bool IsRewardVideoShowing() { return showing; }

void SetRewardVideoShowing(bool on) { showing = on; }

}  // namespace game
