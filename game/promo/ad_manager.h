#pragma once
// The promotion manager on the boot scene's kept-alive object "AdManager":
// the boot flow (welcome gift on the first start, then the menu), the pages'
// page action, the interstitial and rewarded-video rotations and the pacing
// of interstitials on the game clock. It lives for the whole run.

#include <game/core/seams/promo_hooks.h>
#include <game/core/seams/reward_video.h>
#include <game/core/promo_data.h>
#include <game/promo/promo_documents.h>
#include <game/promo/xml_reader.h>

#include <engine/object.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game::promo {

class WelcomeGiftPage;
class MenuAdPage;

/// Reward kinds of the coin-adding operation.
enum class RewardType { WelcomeGift = 0, Coins = 1, DoubleCoins = 2, Resume = 3, WatchVideoAgain = 4 };
/// Which thanks the coin confirmation pop-up shows.
enum class RewardDescType { WelcomeGift = 0, WatchVideo = 1, Sharing = 2, Rating = 3, Notification = 4, Other = 5 };

class AdManager : public engine::ComponentOf<AdManager>, public seams::PageActions, public RewardVideos {
public:
    static constexpr const char* kTypeName = "AdManager";
    static void RegisterOperations(engine::ComponentType& type);
    /// The promotion pages' operations callable by name.
    static void RegisterPageOperations(engine::ComponentType& type);

    /// The manager; set when it is created.
    static inline AdManager* instance = nullptr;

    using PageType = seams::PageType;

    // Boot flow --------------------------------------------------------------
    /// The boot scene's loading indicator; set when the scene is built.
    engine::Object* Loading = nullptr;
    /// The first start's gift page; set when the scene is built.
    WelcomeGiftPage* welcomeGift = nullptr;
    /// The page over the run's first menu; set when the scene is built.
    MenuAdPage* menuAdPage = nullptr;
    /// Seconds between the menu's first arrival and the menu advertisement page.
    float menuAdDelay = 1;
    bool IsMenuLoaded = false;
    bool IsMenuAdOpened = false;
    /// Earlier starts, read at start.
    int32_t SessionCount = 0;
    /// The menu advertisement picture has arrived.
    bool menuAdImg = false;
    /// The manager runs the boot flow when it starts: the gift or the menu,
    /// and the configuration documents. False when a run starts in another
    /// scene than the boot scene: the shell is there, its start is not.
    bool RunsBootFlow = true;
    /// The configuration documents and their pictures, fetched once at start
    /// and applied between frames as they arrive (shared, as components are
    /// copyable; there is one manager a run).
    std::shared_ptr<PromoDocuments> documents = std::make_shared<PromoDocuments>();

    // Rotation and pacing ----------------------------------------------------
    /// The values the configuration documents set (page slots, rotation
    /// lists, delays, rate and share offers, links and pictures); the
    /// packaged defaults until a document arrives.
    PromoConfig config;
    int32_t AdIndexAtRAdsList = -1;
    int32_t AdIndexAtVideoRAdsList = -1;
    int32_t RotationAdCheckCount = 0;
    int32_t RotationVideoAdCheckCount = 0;
    float LastAdShownTime = -90;
    int32_t WelcomeGiftReward = 0;
    int32_t RewardToWatchAnotherVideo = 0;
    std::string PrivacyUrl;

    /// Takes the scene values of promo.json and the configuration in force
    /// before any document arrives; called when the boot scene is built.
    void Configure(const PromoData& data);
    /// promo.json's values, kept for the document fetches at start.
    PromoData sceneValues;

    /// Gift or menu: the first start opens the welcome gift page, later ones the menu.
    void LoadFirstScene();
    /// After `waitTime` seconds of game clock, the menu scene once.
    void OpenMenuScene(float waitTime, bool IsFromXml);
    /// Every scene load: the menu's first arrival opens the menu advertisement page.
    void OnSceneLoaded(int buildIndex, engine::LoadMode mode);
    /// The menu advertisement picture has arrived: the menu opens at once
    /// unless the welcome gift page is up.
    void MenuAdPictureArrived();
    /// Applies what the document fetches finished since the last frame.
    void PollDocuments();
    /// Loads the scene "PushController", which this game does not have: the world refuses it with a log line.
    void GoToPush();

    // Page actions -----------------------------------------------------------
    /// The page action of a page that has just been shown.
    void RunActions(PageType CurrentPage, int LvlNo, int score);
    void PageShown(PageType page, int level, int score) override { RunActions(page, level, score); }
    void ShowAchievements() override;
    void ShowLeaderBoards() override;
    /// Slot `slot` of AdInPages is on.
    bool PageOn(int slot) const;

    void SetInitialAdIndex();
    void setNextInterstitialAdIndex();
    void setNextVideoAdIndex();
    /// Paced pre-load of the next interstitial.
    void RequestAd();
    void RequestAdWithDelay();
    void RequestRewardVideo();
    /// Paced show of the next interstitial.
    void ShowAd();
    bool isWifi_OR_Data_Availble() const;
    /// A short message over the game, through the web-view bridge.
    void ShowToast(const std::string& msg);
    /// The game clock in seconds: stands still at time scale 0.
    float Clock() const;

    // Promotion pages --------------------------------------------------------
    /// Seconds from the level-complete page action to the rate or share page.
    float PopUpDelayTime = 1;
    /// Seconds between a rating, share or follow and its coins.
    static constexpr float kPageRewardDelay = 2;
    /// The maker's profile pages on the four social networks; set when the
    /// boot scene is built, from promo.json.
    std::string FacebookUrl, YoutubeUrl, TwitterUrl, InstagramUrl;

    /// The rate-or-share check after a completed level `LvlNo`: with the
    /// network on, the rate page while the level is one of RatingPopInLevels
    /// and the player has not rated, else the share page likewise; each opens
    /// PopUpDelayTime seconds later. True when one was offered.
    bool CheckAndDisplayPopUp(int LvlNo);
    void ShowRatePopUp();
    void ShowSharePopUp();
    /// Shares ShareUrl through the web-view plug-in; pays `rewardCoins` 2 s later when above 0.
    void FacebookShare(int rewardCoins);
    /// The plug-in's own share action.
    void ShareIT();
    /// Opens the maker's profile on that network and marks it used; pays
    /// `rewardCoins` 2 s later when above 0, on every call.
    void YoutubeSubscribe(int rewardCoins);
    void TwitterFollow(int rewardCoins);
    void FBLike(int rewardCoins);
    void InstagramFollow(int rewardCoins);
    void ShowMoreGames();
    /// The social-follow strip and the more-games strip, shown or hidden.
    void ShowSocialBtns();
    void HideSocialBtns();
    void ShowLCMoreGames();
    void HideLCMoreGames();
    /// Hands `score` (0 or more) to the leaderboard.
    void SubmitScore(int score);
    /// The achievements that completing level `LvlNo` earns.
    void UnlockAchievements(int LvlNo);
    /// After `waitTime` seconds of game clock (0 … 600), pays `coins` (0 or
    /// more) with the confirmation pop-up of `TypeofDesc`. Runs on the
    /// manager, so a scene load does not stop it. False, with nothing
    /// scheduled, for a value out of range.
    bool AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);

    // Rewarded videos ------------------------------------------------------
    /// Called once with true when the video was watched to its reward.
    using RewardVideoCallback = game::RewardVideoCallback;
    /// Coins and kind of the video started by ShowRewardVideo, paid by the
    /// default result handler.
    int32_t VideoRewardCoins = 0;
    RewardType VideoRewardType = RewardType::WelcomeGift;
    /// The pending result callback: at most one, replaced by a newer request,
    /// kept until some video ends (even one that a later request started).
    RewardVideoCallback RewardSuccessEvent;

    /// A rewarded video whose reward the default result handler pays: `coins`
    /// of kind `type`. Refused, with nothing stored, for a negative amount or
    /// a kind that is not one of RewardType.
    void ShowRewardVideo(int coins, RewardType type);
    /// A rewarded video whose result goes to `SuccessCallback`.
    void ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback);
    /// The adapter's word that a rewarded video has ended: the pending
    /// callback gets the result, else the default result handler does.
    void VideoWatchedSuccessfully(bool isRewarded);
    /// Coins through the default result handler, for buttons and scripts:
    /// ShowRewardVideo(coins, Coins).
    void ShowCoinsRewardVideo(int coins);
    /// The level's request through the rewarded-video seam.
    void ShowRewardVideoFor(engine::Object& requester, RewardVideoCallback callback) override;
    void WithdrawRewardVideoRequest(engine::Object& requester) override;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }

private:
    /// The rewarded videos' operations callable by name.
    static void RegisterRewardOperations(engine::ComponentType& type);
    /// Shows the video at the rewarded-video rotation's position, then advances it.
    void ShowRotationVideo(const char* request);
    /// The object whose seam request stored RewardSuccessEvent; null for any other.
    engine::Object* rewardRequester_ = nullptr;
};

}  // namespace game::promo
