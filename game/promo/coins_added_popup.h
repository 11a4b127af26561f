#pragma once
// The confirmation pop-up of a coin reward: a thanks line by the reward's
// kind and "Your reward N Coins", sliding in; its close button grows in late
// so that the player reads it first. It offers another video for the
// manager's RewardToWatchAnotherVideo coins.

#include <game/promo/ad_manager.h>

#include <engine/object.h>
#include <engine/ui.h>

namespace game::promo {

class CoinsAddedPopUp : public engine::ComponentOf<CoinsAddedPopUp> {
public:
    static constexpr const char* kTypeName = "CoinsAddedPopUp";
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline CoinsAddedPopUp* instance = nullptr;

    /// Scene parts, set when the scene is built.
    engine::Object* PopUp = nullptr;
    engine::Object* CloseBtn = nullptr;
    engine::Text* Desc = nullptr;
    engine::Text* RewardDesc = nullptr;

    void Open(int Coins, RewardDescType rewardType);
    void Close();
    /// The offer's button: a rewarded video that, watched, adds the manager's
    /// RewardToWatchAnotherVideo coins (no second pop-up), closes this one and
    /// says so in two toasts. Unwatched, nothing.
    void WatchVideoClick();

    /// Registers `instance` and hides itself.
    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }

private:
    int closeTween_ = 0;
};

}  // namespace game::promo
