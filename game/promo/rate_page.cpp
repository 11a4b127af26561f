#include <game/promo/rate_page.h>

#include <game/promo/ad_manager.h>
#include <game/promo/pop_up_entrance.h>
#include <game/services/firebase_manager.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game::promo {

namespace {
// Stars from which the page offers the store page rather than a thank-you.
constexpr int kStoreStars = 4;
}  // namespace

void RatePage::RegisterOperations(engine::ComponentType& type) {
    type.Add("Open", &RatePage::Open);
    type.Add("StarClick", &RatePage::StarClick).Accepts(&RatePage::IsStar, "a star of the page");
    type.Add("RateClick", &RatePage::RateClick);
    type.Add("ThankYouClick", &RatePage::ThankYouClick);
    type.Add("Close", &RatePage::Close);
}

void RatePage::Subscribe(const void* owner, std::function<void()> onRated) {
    Unsubscribe(owner);
    subscribers_.emplace_back(owner, std::move(onRated));
}

void RatePage::Unsubscribe(const void* owner) {
    std::erase_if(subscribers_, [owner](const auto& s) { return s.first == owner; });
}

void RatePage::OnCreate() {
    instance = this;
    GetObject().SetActive(false);
}

void RatePage::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RatePage::Open() {
    GetObject().SetActive(true);
    for (engine::Object* star : FillStars)
        if (star) star->SetActive(false);
    if (ThankYouBtn) ThankYouBtn->SetActive(false);
    if (RateBtn) RateBtn->SetActive(false);
    const AdManager* manager = AdManager::instance;
    if (Desc && manager && !manager->config.RateDesc.empty()) Desc->text = manager->config.RateDesc;
    if (PopUp) PopUpEntrance(*PopUp);
}

// The answers are the page's buttons: called by name while the page is
// closed they would store an answer, or pay the rating, the player never gave.
bool RatePage::IsOpen(const char* operation) const {
    if (GetObject().ActiveInHierarchy()) return true;
    engine::LogError("RatePage.{}: the page is not open; nothing done", operation);
    return false;
}

void RatePage::StarClick(int StarCount) {
    if (!IsOpen("StarClick")) return;
    if (!IsStar(StarCount)) {
        engine::LogError("RatePage.StarClick: no star {} of {}", StarCount, FillStars.size());
        return;
    }
    if (RateBtn) RateBtn->SetActive(false);
    if (ThankYouBtn) ThankYouBtn->SetActive(false);
    // Only lit: a lower star after a higher one leaves the higher ones lit.
    for (int i = 0; i < StarCount; ++i)
        if (engine::Object* star = FillStars[static_cast<size_t>(i)]) star->SetActive(true);
    const bool offersStore = StarCount >= kStoreStars;
    if (engine::Object* answer = offersStore ? RateBtn : ThankYouBtn) answer->SetActive(true);
    if (auto* analytics = services::FirebaseManager::instance) analytics->RatePopup(offersStore);
}

void RatePage::RateClick() {
    if (!IsOpen("RateClick")) return;
    engine::World& world = GetWorld();
    world.GetStore().SetString(kRatedKey, "true");
    world.GetPlatform().OpenURL("market://details?id=" + world.GetPlatform().ApplicationId());
    if (AdManager* manager = AdManager::instance; manager && manager->config.RateCoins > 0)
        manager->AddCoinsWithDelay(AdManager::kPageRewardDelay, manager->config.RateCoins, RewardDescType::Rating);
    Answered();
}

void RatePage::ThankYouClick() {
    if (!IsOpen("ThankYouClick")) return;
    GetWorld().GetStore().SetString(kRatedKey, "true");
    Answered();
}

void RatePage::Answered() {
    // A copy: a subscriber may end its subscription when told.
    const auto subscribers = subscribers_;
    for (const auto& [owner, onRated] : subscribers) onRated();
    Close();
}

void RatePage::Close() { GetObject().SetActive(false); }

}  // namespace game::promo
