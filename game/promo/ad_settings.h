#pragma once
// The promotion manager's configuration: what the boot scene gives it until
// the configuration documents are read. The defaults are the shipped values.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game::promo {

struct AdSettings {
    /// Slot i is on when it holds i + 1: menu advertisement page, then the
    /// interstitials of level selection, upgrade, level complete, pre-fail, level fail.
    std::array<int32_t, 6> AdInPages{1, 0, 0, 4, 0, 6};
    /// Network codes: 1 ironSource, 2 AdMob, 3 Cobalt, 0 an empty slot.
    std::vector<int32_t> RotationAdsList{1, 2, 3};
    std::vector<int32_t> RotationVideoAdsList{1, 2, 3};
    /// Seconds of game clock between two interstitial attempts.
    int32_t AdDelay = 90;
    /// Seconds before the interstitial of each page.
    float LsAdDelay = 0.5f;
    float LcAdDelay = 0.5f;
    float LfAdDelay = 0.5f;
    float PreLfAdDelay = 0.5f;
    /// Coins of the first start's welcome gift.
    int32_t WelcomeGiftReward = 500;
    /// Coins of the confirmation pop-up's offer to watch another video.
    int32_t RewardToWatchAnotherVideo = 100;
    /// The privacy-policy page the welcome gift page links to.
    std::string PrivacyUrl = "https://motobrawl.example/privacy";
};

}  // namespace game::promo
