/*
 * Shows the share page and carries out its share button. The page registers itself and hides on
 * creation; Open brings it back, slides the panel in and holds back the close button. ShareClick
 * stores the share, hands it to the manager and closes the page.
 */
#include <game/promo/share_page.h>

#include <game/promo/ad_manager.h>
#include <game/promo/pop_up_entrance.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/tween.h>
#include <engine/world.h>

namespace game::promo {

namespace {
constexpr float kCloseGrowSeconds = 0.5f, kCloseGrowDelay = 2.5f;
}  // namespace

void SharePage::RegisterOperations(engine::ComponentType& type) {
    type.Add("Open", &SharePage::Open);
    type.Add("ShareClick", &SharePage::ShareClick);
    type.Add("Close", &SharePage::Close);
}

void SharePage::OnCreate() {
    instance = this;
    GetObject().SetActive(false);
}

void SharePage::OnDestroy() {
    // Only the registered page clears the pointer, so destroying an older page leaves a newer one
    // reachable.
    if (instance == this) instance = nullptr;
}

void SharePage::Open() {
    GetObject().SetActive(true);
    const AdManager* manager = AdManager::instance;
    if (Desc && manager && !manager->config.ShareDesc.empty()) Desc->text = manager->config.ShareDesc;
    if (PopUp) PopUpEntrance(*PopUp);
    if (CloseBtn) {
        // A tween left from an earlier opening would scale the same button as the new one. The
        // button reaches full size 3 s after opening: 2.5 s of delay and 0.5 s of growth.
        GetWorld().GetTweens().Cancel(closeTween_);
        closeTween_ = GrowInLate(*CloseBtn, kCloseGrowSeconds, kCloseGrowDelay);
    }
}

void SharePage::ShareClick() {
    // The page's button: called by name while the page is closed it would pay
    // a share the player never made.
    if (!GetObject().ActiveInHierarchy()) {
        engine::LogError("SharePage.ShareClick: the page is not open; nothing done");
        return;
    }
    GetWorld().GetStore().SetString(kSharedKey, "true");
    if (AdManager* manager = AdManager::instance) {
        // Passes 0 coins, as the page's reward is the separate delayed payment of ShareCoins
        // below.
        manager->FacebookShare(0);
        if (manager->config.ShareCoins > 0)
            manager->AddCoinsWithDelay(AdManager::kPageRewardDelay, manager->config.ShareCoins, RewardDescType::Sharing);
    } else {
        engine::LogError("SharePage.ShareClick: no promotion manager to share through");
    }
    Close();
}

void SharePage::Close() { GetObject().SetActive(false); }

}  // namespace game::promo
