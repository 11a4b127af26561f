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
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline CallbacksController* instance = nullptr;

    /// Adds `coins` to "TotalMoney" (held at the 32-bit limit) and, except for
    /// the welcome gift and a watch-again video, shows the confirmation pop-up.
    /// False, with nothing paid, for a negative amount.
    bool AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType);
    /// The default result handler, by the manager's VideoRewardType: a
    /// rewarded coin video pays the manager's VideoRewardCoins; double coins
    /// and resume only write their line; the other kinds do nothing.
    void VideoRewardCallback(bool isRewarded);

    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
