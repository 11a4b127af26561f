// The promotion manager's side of the promotion pages: the rate-or-share
// check after a completed level, sharing and the social follows with their
// delayed coins, the strips and the game-services forwards.

#include <game/promo/ad_manager.h>

#include <game/promo/callbacks_controller.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/rate_page.h>
#include <game/promo/share_page.h>
#include <game/promo/social_btns_controller.h>
#include <game/promo/web_view_controller.h>
#include <game/services/play_services_controller.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <cmath>

namespace game::promo {

namespace {

// Both ends of the range are accepted by AddCoinsWithDelay: a wait of 0 or 600 seconds is
// scheduled, 600.5 is refused.
constexpr float kMaxRewardDelaySeconds = 600;

// A plain linear search. An empty list matches no level, which switches that offer off.
bool Contains(const std::vector<int>& levels, int level) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

// Gives null both when there is no bridge and when the bridge has no plug-in. The failure is
// logged here under the caller's name, so callers only test the pointer.
WebViewPlugin* Plugin(const char* call) {
    WebViewController* bridge = WebViewController::instance;
    if (bridge && bridge->plugin) return bridge->plugin;
    engine::LogError("AdManager.{}: no web-view plug-in to hand it to", call);
    return nullptr;
}

}  // namespace

// The strings are the names that by-name callers use, so renaming a method must leave them as they
// are. The ranges belong to these entries only: a direct C++ call does not pass through them,
// which is why SubmitScore and the coin-paying methods test their own arguments.
void AdManager::RegisterPageOperations(engine::ComponentType& type) {
    type.Add("ShowRatePopUp", &AdManager::ShowRatePopUp);
    type.Add("ShowSharePopUp", &AdManager::ShowSharePopUp);
    type.Add("FacebookShare", &AdManager::FacebookShare).Range(0, PromoData::kMaxReward);
    type.Add("ShareIT", &AdManager::ShareIT);
    type.Add("YoutubeSubscribe", &AdManager::YoutubeSubscribe).Range(0, PromoData::kMaxReward);
    type.Add("TwitterFollow", &AdManager::TwitterFollow).Range(0, PromoData::kMaxReward);
    type.Add("FBLike", &AdManager::FBLike).Range(0, PromoData::kMaxReward);
    type.Add("InstagramFollow", &AdManager::InstagramFollow).Range(0, PromoData::kMaxReward);
    type.Add("ShowMoreGames", &AdManager::ShowMoreGames);
    type.Add("ShowSocialBtns", &AdManager::ShowSocialBtns);
    type.Add("HideSocialBtns", &AdManager::HideSocialBtns);
    type.Add("ShowLCMoreGames", &AdManager::ShowLCMoreGames);
    type.Add("HideLCMoreGames", &AdManager::HideLCMoreGames);
    type.Add("SubmitScore", &AdManager::SubmitScore).Range(0, INT32_MAX);
    type.Add("UnlockAchievements", &AdManager::UnlockAchievements).Range(1, INT32_MAX);
}

bool AdManager::CheckAndDisplayPopUp(int LvlNo) {
    engine::Store& store = GetWorld().GetStore();
    // One check of the network for both offers: the answer cannot differ
    // between two lines, and each check may list the machine's interfaces.
    const bool online = isWifi_OR_Data_Availble();
    // Rating goes before sharing. With level 5 in both lists, completing it offers the rate page
    // until the stored value is something other than "false"; from then on the same level offers
    // the share page. A key never written reads as "false", so a new player counts as not having
    // rated.
    if (online && Contains(config.RatingPopInLevels, LvlNo) && store.GetString(RatePage::kRatedKey, "false") == "false") {
        // Only schedules the page: true tells the caller that an offer is on its way, not that a
        // page is open.
        Invoke(&AdManager::ShowRatePopUp, "ShowRatePopUp", PopUpDelayTime);
        return true;
    }
    if (online && Contains(config.SharingPopInLevels, LvlNo) &&
        store.GetString(SharePage::kSharedKey, "false") == "false") {
        Invoke(&AdManager::ShowSharePopUp, "ShowSharePopUp", PopUpDelayTime);
        return true;
    }
    return false;
}

// Runs after the delay, so the page is looked up when it is to open and not when the offer was
// made.
void AdManager::ShowRatePopUp() {
    if (RatePage::instance) RatePage::instance->Open();
    else engine::LogError("AdManager.ShowRatePopUp: there is no rate page");
}

void AdManager::ShowSharePopUp() {
    if (SharePage::instance) SharePage::instance->Open();
    else engine::LogError("AdManager.ShowSharePopUp: there is no share page");
}

void AdManager::FacebookShare(int rewardCoins) {
    if (WebViewPlugin* plugin = Plugin("FacebookShare")) plugin->FBShare(config.ShareUrl);
    // Tested here because AddCoinsWithDelay accepts 0 and would still call AddCoins for it; with 0
    // nothing is scheduled.
    if (rewardCoins > 0) AddCoinsWithDelay(AdManager::kPageRewardDelay, rewardCoins, RewardDescType::Sharing);
}

void AdManager::ShareIT() {
    // The plug-in takes the reason as a plain number, here 2. No coins are scheduled on this path.
    if (WebViewPlugin* plugin = Plugin("ShareIT")) plugin->shareIt(static_cast<int>(RewardDescType::Sharing));
}

namespace {

// One follow: the profile page, the network marked used, the coins paid
// whether or not it was used before.
void Follow(AdManager& manager, const std::string& url, const char* usedKey, int rewardCoins) {
    manager.GetWorld().GetPlatform().OpenURL(url);
    manager.GetWorld().GetStore().SetString(usedKey, "true");
    if (rewardCoins > 0) manager.AddCoinsWithDelay(AdManager::kPageRewardDelay, rewardCoins, RewardDescType::Sharing);
}

}  // namespace

// The four follows differ only in their address and key. Both must belong to the same network, or
// following one would mark another as used.
void AdManager::YoutubeSubscribe(int rewardCoins) { Follow(*this, YoutubeUrl, SocialBtnsController::kYoutubeUsedKey, rewardCoins); }
void AdManager::TwitterFollow(int rewardCoins) { Follow(*this, TwitterUrl, SocialBtnsController::kTwitterUsedKey, rewardCoins); }
void AdManager::FBLike(int rewardCoins) { Follow(*this, FacebookUrl, SocialBtnsController::kFacebookUsedKey, rewardCoins); }
void AdManager::InstagramFollow(int rewardCoins) {
    Follow(*this, InstagramUrl, SocialBtnsController::kInstagramUsedKey, rewardCoins);
}

void AdManager::ShowMoreGames() {
    if (WebViewController::instance) WebViewController::instance->ShowMoreGames();
    else engine::LogError("AdManager.ShowMoreGames: there is no web-view bridge");
}

// The strips belong to pages the player may meet without them (a test's
// scene, a run without the shell's strips): a missing strip is skipped.
void AdManager::ShowSocialBtns() {
    if (SocialBtnsController::instance) SocialBtnsController::instance->Open();
}

void AdManager::HideSocialBtns() {
    if (SocialBtnsController::instance) SocialBtnsController::instance->Close();
}

void AdManager::ShowLCMoreGames() {
    if (LCMoreGames::instance) LCMoreGames::instance->Open();
}

void AdManager::HideLCMoreGames() {
    if (LCMoreGames::instance) LCMoreGames::instance->Close();
}

// Zero is a valid score. Without the game services the score is dropped with no log line.
void AdManager::SubmitScore(int score) {
    if (score < 0) {
        engine::LogError("AdManager.SubmitScore: a score is never below 0, not {}", score);
        return;
    }
    if (auto* services = services::PlayServicesController::instance) services->SubmitScoreToLB(score);
}

void AdManager::UnlockAchievements(int LvlNo) {
    if (auto* services = services::PlayServicesController::instance) services->Check_UnlockAchievement(LvlNo);
}

bool AdManager::AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
    // The finite test is needed for NaN, which compares false with both limits and would otherwise
    // pass; infinity would already fail the upper limit.
    if (!std::isfinite(waitTime) || waitTime < 0 || waitTime > kMaxRewardDelaySeconds || coins < 0) {
        engine::LogError("AdManager.AddCoinsWithDelay: refuses {} coins after {} s (coins 0 or more, 0 … {} s)", coins,
                         waitTime, kMaxRewardDelaySeconds);
        return false;
    }
    // The amount and pop-up kind are copied into the step, while the paying component is looked up
    // only when the wait is over. The reward kind is fixed as Coins, so TypeofDesc does not change
    // it: YoutubeSubscribe(50) ends 2 seconds later in AddCoins(50, Sharing, Coins). The wait
    // follows the game clock, so time scale 0 holds the payment back.
    StartSequence(engine::Sequence().Wait(waitTime).Then([this, coins, TypeofDesc] {
        if (CallbacksController::instance)
            CallbacksController::instance->AddCoins(coins, TypeofDesc, RewardType::Coins);
        else
            engine::LogError("AdManager.AddCoinsWithDelay: no coin-adding component to pay {} coins", coins);
    }));
    // True means scheduled, not paid: if no paying component exists when the wait ends, the only
    // trace is the log line.
    return true;
}

}  // namespace game::promo
