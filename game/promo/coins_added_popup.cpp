#include <game/promo/coins_added_popup.h>

#include <engine/tween.h>
#include <engine/world.h>

#include <string>

namespace game::promo {

namespace {
constexpr float kEntranceHeight = 1000, kEntranceSeconds = 0.4f;
constexpr float kCloseGrowSeconds = 0.5f, kCloseGrowDelay = 2.5f;
}  // namespace

void CoinsAddedPopUp::RegisterOperations(engine::ComponentType& type) { type.Add("Close", &CoinsAddedPopUp::Close); }

void CoinsAddedPopUp::OnCreate() {
    instance = this;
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
            case RewardDescType::WelcomeGift: break;
        }
    }
    if (RewardDesc) RewardDesc->text = "Your reward " + std::to_string(Coins) + " Coins";
    engine::Tweens& tweens = GetWorld().GetTweens();
    if (PopUp) {
        PopUp->SetLocalPosition({0, 0, 0});
        tweens.MoveFrom(*PopUp, {0, kEntranceHeight, 0}, {.duration = kEntranceSeconds, .ease = engine::Ease::OutBack});
    }
    if (CloseBtn) {
        tweens.Cancel(closeTween_);
        CloseBtn->SetLocalScale({1, 1, 1});
        closeTween_ = tweens.ScaleFrom(*CloseBtn, {0, 0, 0},
                                       {.duration = kCloseGrowSeconds, .delay = kCloseGrowDelay, .ease = engine::Ease::OutBack});
    }
}

void CoinsAddedPopUp::Close() { GetObject().SetActive(false); }

}  // namespace game::promo
