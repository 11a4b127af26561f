/*
 * Offers one social network at a time, taking turns across openings. The turn and a used mark for
 * each network live in the store, so the rotation carries on from what was last saved. Open or
 * OnEnable leads to ShowTurn, which writes the coin amounts and lets GetBtnDisplay pick the
 * button; each click passes its reward to the manager and then picks again.
 */
#include <game/promo/social_btns_controller.h>

#include <game/promo/ad_manager.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <string>

namespace game::promo {

namespace {
constexpr int kNetworks = 4;
// A turn past Instagram (4) is stored after its button shows; it wraps on the next choice.
constexpr engine::IntRange kTurnRange{0, kNetworks};
}  // namespace

void SocialBtnsController::RegisterOperations(engine::ComponentType& type) {
    type.Add("Open", &SocialBtnsController::Open);
    type.Add("Close", &SocialBtnsController::Close);
    type.Add("FacebookBtnClick", &SocialBtnsController::FacebookBtnClick);
    type.Add("YoutubeBtnClick", &SocialBtnsController::YoutubeBtnClick);
    type.Add("TwitterBtnClick", &SocialBtnsController::TwitterBtnClick);
    type.Add("InstagramBtnClick", &SocialBtnsController::InstagramBtnClick);
}

void SocialBtnsController::OnCreate() {
    instance = this;
    GetObject().SetActive(false);
}

void SocialBtnsController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SocialBtnsController::Open() {
    // Switching the strip on runs OnEnable; a strip already on chooses again here.
    const bool wasOn = IsActiveAndEnabled();
    GetObject().SetActive(true);
    if (wasOn) ShowTurn();
}

void SocialBtnsController::OnEnable() { ShowTurn(); }

// The amounts are written on each showing, so a reward changed since the last one is seen.
void SocialBtnsController::ShowTurn() {
    const std::pair<engine::Text*, int32_t> coins[] = {{FBCoinsTxt, FBRewardCoins},
                                                       {YoutubeCoinsTxt, YoutubeRewardCoins},
                                                       {TwitterCoinsTxt, TwitterRewardCoins},
                                                       {InstagramCoinsTxt, InstagramRewardCoins}};
    for (auto [text, amount] : coins)
        if (text) text->text = std::to_string(amount);
    BtnType = GetWorld().GetStore().ReadInt(kTurnKey, 0, kTurnRange);
    GetBtnDisplay();
}

void SocialBtnsController::Close() { GetObject().SetActive(false); }

// Shows the button of the first unused network from the stored turn on and saves the turn after
// it. With turn 3 stored and network 3 unused, its button shows and 4 is saved; the next choice
// finds 4, wraps to 0 and looks there in its second pass.
void SocialBtnsController::GetBtnDisplay() {
    engine::Store& store = GetWorld().GetStore();
    const std::array<engine::Object*, 4> buttons = Buttons();
    // Each pass looks at one turn; five reach every network from any stored turn.
    for (int pass = 0; pass <= kNetworks; ++pass) {
        for (engine::Object* button : buttons)
            if (button) button->SetActive(false);
        bool anyUnused = false;
        // A key not yet stored reads as "false", so a network counts as unused until it is marked.
        for (const char* key : kUsedKeys) anyUnused |= store.GetString(key, "false") == "false";
        // With every network used, the strip stays on but its buttons remain hidden by the loop
        // above.
        if (!anyUnused) return;
        BtnType = store.ReadInt(kTurnKey, 0, kTurnRange);
        // The range test must come first: a stored turn of 4 would index past the four keys.
        if (BtnType < kNetworks && store.GetString(kUsedKeys[static_cast<size_t>(BtnType)], "false") == "false") {
            if (engine::Object* button = buttons[static_cast<size_t>(BtnType)]) button->SetActive(true);
            // The turn moves on when the button is shown, not when it is pressed, so an ignored
            // offer also gives way to the next network. `BtnType` keeps the turn on screen.
            store.SetInt(kTurnKey, BtnType + 1);
            return;
        }
        // Turns 3 and 4 both go back to 0.
        const int32_t next = BtnType + 1 >= kNetworks ? 0 : BtnType + 1;
        store.SetInt(kTurnKey, next);
    }
}

void SocialBtnsController::FacebookBtnClick() {
    if (AdManager::instance) AdManager::instance->FBLike(FBRewardCoins);
    // The click marks nothing as used itself; the new choice goes by the marks and the turn stored
    // by now.
    GetBtnDisplay();
}

void SocialBtnsController::YoutubeBtnClick() {
    if (AdManager::instance) AdManager::instance->YoutubeSubscribe(YoutubeRewardCoins);
    GetBtnDisplay();
}

void SocialBtnsController::TwitterBtnClick() {
    if (AdManager::instance) AdManager::instance->TwitterFollow(TwitterRewardCoins);
    GetBtnDisplay();
}

void SocialBtnsController::InstagramBtnClick() {
    if (AdManager::instance) AdManager::instance->InstagramFollow(InstagramRewardCoins);
    GetBtnDisplay();
}

}  // namespace game::promo
