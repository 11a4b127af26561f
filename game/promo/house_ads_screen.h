#pragma once
// What the house advertisements look like: a full-screen page promoting the
// game's own content with a close button after a short wait, a standard
// banner along the top edge and a medium rectangle in the top-left corner.
// A rewarded video is the same page with a countdown to its reward: a skip
// button (or Escape) ends it early with nothing earned, and once the count
// is over the close button collects the reward. While the full-screen page is
// up the game is suspended as when the window loses focus (time stands still,
// sound holds) and Escape and the pad's B belong to the page. It lives on the
// boot scene's kept-alive object.

#include <game/core/seams/full_screen_ad.h>
#include <game/promo/house_ads.h>

#include <engine/object.h>

#include <vector>

namespace engine {
class Image;
class Text;
}

namespace game::promo {

class HouseAdsScreen : public engine::ComponentOf<HouseAdsScreen>, public HouseAdScreen, public seams::FullScreenAd {
public:
    static constexpr const char* kTypeName = "HouseAdsScreen";
    static void RegisterOperations(engine::ComponentType& type);

    /// Real seconds before an interstitial's close button shows.
    static constexpr float kCloseWaitSeconds = 3;
    /// Real seconds a rewarded video plays before its reward is earned.
    static constexpr float kRewardSeconds = 5;

    /// The parts, set when the scene is built.
    engine::Object* Page = nullptr;
    engine::Text* Title = nullptr;
    engine::Text* Pitch = nullptr;
    engine::Text* Countdown = nullptr;
    engine::Object* CloseButton = nullptr;
    /// A rewarded video's parts: the skip button, and under RewardParts the
    /// line that counts down to the reward and the bar that fills meanwhile.
    engine::Object* SkipButton = nullptr;
    engine::Object* RewardParts = nullptr;
    engine::Text* RewardLine = nullptr;
    engine::Image* RewardProgress = nullptr;
    engine::Object* Banner = nullptr;
    engine::Object* MediumBanner = nullptr;
    /// The networks that draw here; they outlive the world and forget this
    /// screen when it goes.
    std::vector<HouseAdNetwork*> networks;

    bool ShowFullScreen(HouseAdNetwork& from, const HouseAd& ad, bool rewarded) override;
    void SetBanner(AdFormat format, BannerPosition position, bool visible) override;
    bool AdUp() const override { return network_ != nullptr; }
    /// The close button shows: after the interstitial's wait, or once the
    /// rewarded video has earned its reward.
    bool AdClosable() const override { return AdUp() && shownFor_ >= (rewarded_ ? kRewardSeconds : kCloseWaitSeconds); }
    /// A rewarded video is on screen.
    bool RewardedUp() const { return AdUp() && rewarded_; }

    /// The close button; nothing before it shows. A rewarded video closed
    /// here has earned its reward.
    void ClosePressed();
    /// The skip button of a rewarded video: it ends before its reward, and
    /// nothing is earned. Nothing once the close button shows.
    void SkipPressed();

    void OnCreate() override;
    void OnStart() override;
    /// Counts the wait on real time and takes Escape and the pad's B.
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    /// Takes the page down and gives the game back; `watched` tells the network.
    void ClosePage(bool watched);
    /// The rewarded video's countdown line and bar.
    void ShowRewardCount(int secondsLeft);

    HouseAdNetwork* network_ = nullptr;
    bool rewarded_ = false;
    float shownFor_ = 0;
    int lastCountdown_ = -1;
    float savedTimeScale_ = 1;
    bool savedAudioPause_ = false;
    int escapeKey_ = -1, padBKey_ = -1;
};

}  // namespace game::promo
