#pragma once
// The coin-adding operation every reward pays through, and the default
// handler of a rewarded video's result. On the boot scene's kept-alive
// object, so it is there wherever a reward can be paid.

#include <game/promo/ad_manager.h>

#include <engine/object.h>

namespace game::promo {

class CallbacksController : public engine::ComponentOf<CallbacksController> {
public:
    static constexpr const char* kTypeName = "CallbacksController";

    /// Set when it is created.
    static inline CallbacksController* instance = nullptr;

    /// Coins and kind of the video started with a coin amount.
    int32_t VideoRewardCoins = 0;
    RewardType VideoRewardType = RewardType::WelcomeGift;

    /// Adds `coins` to "TotalMoney" (held at the 32-bit limit) and, except for
    /// the welcome gift and a watch-again video, shows the confirmation pop-up.
    /// False, with nothing paid, for a negative amount.
    bool AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType);
    /// The default result handler: a rewarded coin video pays its coins.
    void VideoRewardCallback(bool isRewarded);

    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
