/*
 * Pays coin rewards into the stored balance and decides whether the confirmation pop-up follows. A
 * finished video's result enters at VideoRewardCallback, which takes the kind and the amount from
 * the promotion manager and passes coin rewards on to AddCoins.
 */
#include <game/promo/callbacks_controller.h>

#include <game/promo/coins_added_popup.h>
#include <game/core/seams/balance.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game::promo {

namespace {
constexpr const char* kBalanceKey = "TotalMoney";
}  // namespace

void CallbacksController::RegisterOperations(engine::ComponentType& type) {
    type.Add("VideoRewardCallback", &CallbacksController::VideoRewardCallback);
}

void CallbacksController::OnCreate() { instance = this; }

void CallbacksController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool CallbacksController::AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType) {
    if (coins < 0) {
        engine::LogError("CallbacksController: AddCoins refuses {} coins, an amount is never below 0", coins);
        return false;
    }
    engine::Store& store = GetWorld().GetStore();
    // A missing balance counts as 0. The sum below saturates: 2,147,483,600 plus 100 stays at
    // 2,147,483,647 instead of wrapping to a negative balance.
    const int32_t balance = store.ReadInt(kBalanceKey, 0, {0, INT32_MAX});
    seams::WriteBalance(store, engine::SaturatingAdd(balance, coins));
    // The balance is already written here, so a missing pop-up costs the player only the message
    // and the result is still true.
    if (rewardType != RewardType::WelcomeGift && rewardType != RewardType::WatchVideoAgain) {
        if (CoinsAddedPopUp::instance) CoinsAddedPopUp::instance->Open(coins, rewardDescType);
        else engine::LogError("CallbacksController: no coin confirmation pop-up to show {} coins", coins);
    }
    return true;
}

void CallbacksController::VideoRewardCallback(bool isRewarded) {
    if (!isRewarded) return;
    const AdManager* manager = AdManager::instance;
    if (!manager) {
        engine::LogError("CallbacksController: a rewarded video ended with no promotion manager to say its reward");
        return;
    }
    // The kind is read when the result arrives, not when the video was asked for, so the manager
    // must still hold that video's kind and amount.
    switch (manager->VideoRewardType) {
        case RewardType::Coins:
            engine::LogDebug("------ Give coins as reward");
            AddCoins(manager->VideoRewardCoins, RewardDescType::WatchVideo, RewardType::Coins);
            break;
        case RewardType::DoubleCoins: engine::LogDebug("----- Give Double coins as reward"); break;
        case RewardType::Resume: engine::LogDebug("----- Resume Game play"); break;
        default: break;
    }
}

}  // namespace game::promo
