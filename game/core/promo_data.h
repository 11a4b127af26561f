#pragma once
// The promotion shell's scene values, read from assets/promo.json: where the
// configuration documents come from, which category document and which
// application entry to read, the advertising networks' unit identifiers, the
// page delays and reward amounts, and the links of the privacy and social pages.

#include <string>

namespace game {

/// The category of the game, which picks the category document.
enum class GameCategory { Driving = 0, Simulation, Action, Racing, Casual, Tapping, Match3, Other };

struct PromoData {
    static constexpr int kMaxReward = 1000000;
    static constexpr float kMaxPageDelay = 600;  ///< seconds

    /// The common document. promo.json gives an http(s) URL, or a packaged
    /// one as "file:promo/<name>", which is read here as a file URL inside
    /// packagedFolder.
    std::string AllCommonUrl;
    /// The category of the game.
    GameCategory Game_Category = GameCategory::Racing;
    /// The element of the category document read before its `common` fallback.
    std::string ApplicationId;
    std::string AdmobAdUnitID, AdmobRewardID, IronSourceID, CobaltGameID;
    std::string CobaltPlacementId = "rewardedVideo";
    /// The AdMob unit of both banners.
    std::string bannerId;
    /// Seconds before the interstitial of each page; 0 … kMaxPageDelay.
    float LsAdDelay = 0, LcAdDelay = 0, LfAdDelay = 0, PreLfAdDelay = 0;
    /// Coins, 0 … kMaxReward.
    int WelcomeGiftReward = 0, RewardToWatchAnotherVideo = 0;
    std::string PrivacyPolicyUrl, FacebookUrl, TwitterUrl, YoutubeUrl, InstagramUrl;
    /// "<assetDir>/promo": the one folder a file URL may be read from.
    std::string packagedFolder;
    /// Not in promo.json: the player chose full screen or a window (settings
    /// file or command line), which the first start's switch leaves alone.
    bool fullScreenChosen = false;
};

/// The category document's file name for `category`: "Driving.xml" … "Innovative.xml".
const char* CategoryDocumentFile(GameCategory category);

/// The category document beside the common document at `commonUrl` (same
/// folder, the file of `category`); empty when `commonUrl` names no folder.
std::string CategoryDocumentUrl(const std::string& commonUrl, GameCategory category);

/// Reads "<assetDir>/promo.json"; throws DataError ("promo.json: <field>: <problem>").
PromoData LoadPromoData(const std::string& assetDir);

}  // namespace game
