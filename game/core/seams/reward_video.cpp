#include <game/core/seams/reward_video.h>

#include <engine/tween.h>
#include <engine/world.h>

#include <utility>

namespace game {

namespace {

void ShowSimulatedVideo(engine::Object& requester, RewardVideoCallback callback) {
    // The wait belongs to the requester, so a scene left mid-video drops the
    // answer with it instead of calling into a pop-up that is gone.
    engine::TweenDef wait;
    wait.duration = kSimulatedRewardVideoSeconds;
    wait.unscaledTime = true;
    wait.onComplete = [callback = std::move(callback)] { callback(true); };
    requester.GetWorld().GetTweens().Delay(requester, wait);
}

RewardVideoProvider& Provider() {
    static RewardVideoProvider provider = ShowSimulatedVideo;
    return provider;
}

}  // namespace

void ShowRewardVideoWithCallback(engine::Object& requester, RewardVideoCallback callback) {
    Provider()(requester, std::move(callback));
}

void SetRewardVideoProvider(RewardVideoProvider provider) {
    Provider() = provider ? std::move(provider) : RewardVideoProvider(ShowSimulatedVideo);
}

}  // namespace game
