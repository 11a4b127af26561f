/*
 * Runs a pop-up that hides itself on creation, waits for Open, pays its gift through the callbacks
 * controller and hands control to the manager's LoadFirstScene. Claiming ends in Close as well, so
 * both ways out continue the boot flow, paid or not.
 */
#include <game/promo/welcome_gift_page.h>

#include <game/promo/ad_manager.h>
#include <game/promo/callbacks_controller.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/tween.h>
#include <engine/world.h>

namespace game::promo {

namespace {
constexpr float kEntranceHeight = 1000, kEntranceSeconds = 0.4f;
}  // namespace

void WelcomeGiftPage::RegisterOperations(engine::ComponentType& type) {
    type.Add("claimBtnClick", &WelcomeGiftPage::claimBtnClick);
    type.Add("Close", &WelcomeGiftPage::Close);
    type.Add("Prviacy", &WelcomeGiftPage::Prviacy);
}

void WelcomeGiftPage::OnCreate() {
    instance = this;
    GetObject().SetActive(false);
}

void WelcomeGiftPage::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void WelcomeGiftPage::Open() {
    GetObject().SetActive(true);
    if (!PopUp) return;
    // Put back at the origin first, so a second opening does not start from wherever an
    // interrupted slide left the pop-up.
    PopUp->SetLocalPosition({0, 0, 0});
    GetWorld().GetTweens().MoveFrom(*PopUp, {0, kEntranceHeight, 0},
                                    {.duration = kEntranceSeconds, .ease = engine::Ease::OutBack});
}

void WelcomeGiftPage::claimBtnClick() {
    // A second press in the same frame finds the button switched off.
    if (ClaimBtn && !ClaimBtn->interactable) return;
    AdManager* manager = AdManager::instance;
    CallbacksController* callbacks = CallbacksController::instance;
    if (manager && callbacks)
        callbacks->AddCoins(manager->WelcomeGiftReward, RewardDescType::WelcomeGift, RewardType::WelcomeGift);
    else
        engine::LogError("WelcomeGiftPage: no promotion manager to pay the gift");
    // Nothing in this class switches the button on again, so the guard at the top also turns away
    // a press after the page is reopened.
    if (ClaimBtn) ClaimBtn->interactable = false;
    Close();
}

void WelcomeGiftPage::Close() {
    GetObject().SetActive(false);
    if (AdManager::instance) AdManager::instance->LoadFirstScene();
}

void WelcomeGiftPage::Prviacy() {
    if (AdManager::instance) GetWorld().GetPlatform().OpenURL(AdManager::instance->PrivacyUrl);
}

}  // namespace game::promo
