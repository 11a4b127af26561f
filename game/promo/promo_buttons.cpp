/*
 * Joins scene buttons to the promotion manager. At start a component adds its named operation to
 * the button on its own object; a press then looks the manager up and passes it one request, with
 * the component's coin amount where it has one. The rate button also reads the stored answer at
 * start and listens for a new one while it is enabled.
 */
#include <game/promo/promo_buttons.h>

#include <game/promo/ad_manager.h>
#include <game/promo/rate_page.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game::promo {

engine::Button* AttachPress(engine::Component& component, const char* operation) {
    engine::Button* button = component.GetObject().Get<engine::Button>();
    if (!button) {
        engine::LogError("{}: \"{}\" has no button to attach to", component.Type().Name(), component.GetObject().Name());
        return nullptr;
    }
    // Appended, so presses already on the button stay. The operation is found by name, so it must
    // be one the component's type registers.
    button->onClick.push_back({{&component, component.Type().Find(operation)}, {}});
    return button;
}

namespace {

AdManager* Manager(const char* handler) {
    if (!AdManager::instance) engine::LogError("{}: there is no promotion manager", handler);
    return AdManager::instance;
}

}  // namespace

void FBLikeHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->FBLike(RewardCoins);
}

void FBShareHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->FacebookShare(RewardCoins);
}

void YoutubeSubscribeHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->YoutubeSubscribe(RewardCoins);
}

void TwitterFollowHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->TwitterFollow(RewardCoins);
}

void InstagramFollowHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->InstagramFollow(RewardCoins);
}

void ShowLBHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->ShowLeaderBoards();
}

void ShowAchHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->ShowAchievements();
}

void RateBtnHandler::OnStart() {
    button_ = GetObject().Get<engine::Button>();
    if (!button_) {
        engine::LogError("RateBtnHandler: \"{}\" has no button", GetObject().Name());
        return;
    }
    // Once rated, the press is not even attached.
    if (GetWorld().GetStore().GetString(RatePage::kRatedKey, "false") == "true") {
        button_->interactable = false;
        return;
    }
    button_->interactable = true;
    AttachPress(*this, "Press");
}

void RateBtnHandler::OnEnable() {
    // An answer that comes before OnStart finds `button_` null and is passed over; OnStart then
    // reads the key, which the rate page stores before telling its subscribers.
    RatePage::Subscribe(this, [this] {
        if (button_) button_->interactable = false;
    });
}

void RateBtnHandler::OnDisable() { RatePage::Unsubscribe(this); }

void RateBtnHandler::Press() {
    if (AdManager* m = Manager(kTypeName)) m->ShowRatePopUp();
}

}  // namespace game::promo
