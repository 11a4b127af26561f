/*
 * Shows what a coin reward paid and offers one more video for further coins. Open fills the texts
 * and starts the entrance on an object that otherwise stays inactive. WatchVideoClick asks the
 * manager for a video, and its answer pays through CallbacksController, then closes the pop-up.
 */
#include <game/promo/coins_added_popup.h>

#include <game/promo/callbacks_controller.h>

#include <engine/log.h>
#include <engine/tween.h>
#include <engine/world.h>

#include <string>

namespace game::promo {

namespace {
// Real seconds: a reward may be paid while the game is paused, and the
// pop-up must still come in and be closable.
constexpr float kEntranceHeight = 1000, kEntranceSeconds = 0.4f;
constexpr float kCloseGrowSeconds = 0.5f, kCloseGrowDelay = 2.5f;
}  // namespace

void CoinsAddedPopUp::RegisterOperations(engine::ComponentType& type) {
    type.Add("Close", &CoinsAddedPopUp::Close);
    type.Add("WatchVideoClick", &CoinsAddedPopUp::WatchVideoClick);
}

void CoinsAddedPopUp::OnCreate() {
    instance = this;
    // The object starts hidden; callers still reach it through `instance`, and Open activates it
    // again.
    GetObject().SetActive(false);
}

void CoinsAddedPopUp::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CoinsAddedPopUp::Open(int Coins, RewardDescType rewardType) {
    GetObject().SetActive(true);
    if (Desc) {
        switch (rewardType) {
            case RewardDescType::WatchVideo: Desc->text = "Thank you for Watching!"; break;
            case RewardDescType::Sharing: Desc->text = "Thank you for Sharing!"; break;
            case RewardDescType::Rating: Desc->text = "Thank you for Rating!"; break;
            case RewardDescType::Notification:
            case RewardDescType::Other: Desc->text.clear(); break;
            // The text stays as it was, unlike the two kinds above, which clear it.
            case RewardDescType::WelcomeGift: break;
        }
    }
    if (RewardDesc) RewardDesc->text = "Your reward " + std::to_string(Coins) + " Coins";
    engine::Tweens& tweens = GetWorld().GetTweens();
    if (PopUp) {
        // The resting place is set first because the tween starts at the given offset and ends
        // where the object stands now.
        PopUp->SetLocalPosition({0, 0, 0});
        tweens.MoveFrom(*PopUp, {0, kEntranceHeight, 0},
                        {.duration = kEntranceSeconds, .ease = engine::Ease::OutBack, .unscaledTime = true});
    }
    if (CloseBtn) {
        // Opening again while the button still grows would leave it at a partial scale, so the old
        // tween is cancelled and full size restored before the new one takes it as its end. The
        // button is full size 3 s after opening: 2.5 s of delay and 0.5 s of growth.
        tweens.Cancel(closeTween_);
        CloseBtn->SetLocalScale({1, 1, 1});
        closeTween_ = tweens.ScaleFrom(
            *CloseBtn, {0, 0, 0},
            {.duration = kCloseGrowSeconds, .delay = kCloseGrowDelay, .ease = engine::Ease::OutBack, .unscaledTime = true});
    }
}

void CoinsAddedPopUp::Close() { GetObject().SetActive(false); }

void CoinsAddedPopUp::WatchVideoClick() {
    AdManager* manager = AdManager::instance;
    if (!manager) {
        engine::LogError("CoinsAddedPopUp: no promotion manager to show another video");
        return;
    }
    // The answer may come after any number of scenes: it reaches the pop-up
    // through its instance, as it reaches the manager.
    manager->ShowRewardVideoWithCallback([](bool rewarded) {
        if (!rewarded) return;
        AdManager* m = AdManager::instance;
        CallbacksController* callbacks = CallbacksController::instance;
        // Both are needed before anything is paid: the manager holds the amount, the callbacks
        // object writes the balance.
        if (!m || !callbacks) {
            engine::LogError("CoinsAddedPopUp: no promotion manager to pay the video's coins");
            return;
        }
        const std::string amount = std::to_string(m->RewardToWatchAnotherVideo);
        // The WatchVideoAgain kind keeps AddCoins from opening this same pop-up again just before
        // it is closed below.
        callbacks->AddCoins(m->RewardToWatchAnotherVideo, RewardDescType::WatchVideo, RewardType::WatchVideoAgain);
        m->ShowToast(amount + " coins added successfully");
        if (CoinsAddedPopUp::instance) CoinsAddedPopUp::instance->Close();
        m->ShowToast(amount + " Coins added successfully");
    });
}

}  // namespace game::promo
