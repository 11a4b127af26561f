// The promotion manager's rewarded videos: a request stores what its result
// pays (coins or a callback), the rewarded-video rotation picks the network,
// and the adapter's word that a video ended is handed to the callback or to
// the default result handler. Rewarded videos are not paced.

#include <game/promo/ad_manager.h>

#include <game/promo/ad_network.h>
#include <game/promo/callbacks_controller.h>

#include <engine/log.h>

#include <climits>
#include <utility>

namespace game::promo {

namespace {

constexpr int32_t kIronSource = 1, kAdmob = 2, kCobalt = 3;

bool IsRewardType(RewardType type) {
    const int value = static_cast<int>(type);
    return value >= static_cast<int>(RewardType::WelcomeGift) && value <= static_cast<int>(RewardType::WatchVideoAgain);
}

}  // namespace

void AdManager::RegisterRewardOperations(engine::ComponentType& type) {
    type.Add("ShowCoinsRewardVideo", &AdManager::ShowCoinsRewardVideo).Range(0, INT32_MAX);
    type.Add("VideoWatchedSuccessfully", &AdManager::VideoWatchedSuccessfully);
}

void AdManager::ShowRewardVideo(int coins, RewardType type) {
    if (coins < 0 || !IsRewardType(type)) {
        engine::LogError("AdManager: ShowRewardVideo refuses {} coins of reward kind {}; nothing is shown", coins,
                         static_cast<int>(type));
        return;
    }
    engine::LogDebug("------------ ShowRewardVideo Ad ----------- AdIndexAtVideoRAdsList={}", AdIndexAtVideoRAdsList);
    VideoRewardCoins = coins;
    VideoRewardType = type;
    ShowRotationVideo("ShowRewardVideo");
}

void AdManager::ShowCoinsRewardVideo(int coins) { ShowRewardVideo(coins, RewardType::Coins); }

void AdManager::ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback) {
    engine::LogDebug("------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList={}",
                     AdIndexAtVideoRAdsList);
    RewardSuccessEvent = std::move(SuccessCallback);
    rewardRequester_ = nullptr;
    ShowRotationVideo("ShowRewardVideoWithCallback");
}

void AdManager::ShowRewardVideoFor(engine::Object& requester, RewardVideoCallback callback) {
    ShowRewardVideoWithCallback(std::move(callback));
    // Set after the request: no answer comes inside it, only from a later frame.
    rewardRequester_ = &requester;
}

void AdManager::WithdrawRewardVideoRequest(engine::Object& requester) {
    if (rewardRequester_ != &requester) return;
    rewardRequester_ = nullptr;
    if (!RewardSuccessEvent) return;
    // Still pending, but answering no one: the video it waits for must not
    // pay the default handler's coins instead.
    RewardSuccessEvent = [](bool) {};
    engine::LogDebug("------------ Reward video callback of {} dropped: it is gone", requester.Name());
}

void AdManager::ShowRotationVideo(const char* request) {
    const std::vector<int32_t>& list = config.RotationVideoAdsList;
    if (AdIndexAtVideoRAdsList < 0 || list.empty()) {
        engine::LogDebug("------------ {}: no rewarded-video rotation, nothing is shown", request);
        return;
    }
    // A position past the end (a document read stopped between the lists)
    // names no network, as an unknown code does.
    const bool inList = AdIndexAtVideoRAdsList < static_cast<int32_t>(list.size());
    const int32_t code = inList ? list[static_cast<size_t>(AdIndexAtVideoRAdsList)] : 0;
    AdNetwork* ads = AdNetwork::instance;
    switch (code) {
        case kIronSource:
            engine::LogDebug("-------- Show Iron Source reward based video");
            if (ads) ads->ShowIronSourceRewardVideo();
            break;
        case kAdmob:
            engine::LogDebug("-------- Show Admob reward based video");
            if (ads) ads->ShowAdmobRewardBasedVideo();
            break;
        case kCobalt:
            engine::LogDebug("-------- Show Cobalt reward based video");
            if (ads) ads->ShowCobaltRewardedVideoAd();
            break;
        default: break;
    }
    if (!ads && (code == kIronSource || code == kAdmob || code == kCobalt))
        engine::LogError("AdManager: no advertising adapter to show a rewarded video");
    RotationVideoAdCheckCount = 0;
    setNextVideoAdIndex();
}

void AdManager::VideoWatchedSuccessfully(bool isRewarded) {
    if (RewardSuccessEvent) {
        // Taken out before the call: a callback that asks for another video
        // stores its own, which must survive this one.
        RewardVideoCallback callback = std::move(RewardSuccessEvent);
        RewardSuccessEvent = nullptr;
        rewardRequester_ = nullptr;
        callback(isRewarded);
        return;
    }
    if (CallbacksController* callbacks = CallbacksController::instance) callbacks->VideoRewardCallback(isRewarded);
    else engine::LogError("AdManager: a rewarded video ended with no reward handler to pay it");
}

}  // namespace game::promo
