/*
 * Puts one full-screen advertisement at a time over the game and holds the game still behind it.
 * ShowFullScreen records the network and saves the time scale and audio pause before changing
 * them; OnFrameStep counts the wait; the buttons and keys go through ClosePressed or SkipPressed
 * to ClosePage, which restores the game and tells the network. A set `network_` means that a page
 * is up and that the saved values are the ones to restore.
 */
#include <game/promo/house_ads_screen.h>

#include <engine/audio.h>
#include <engine/input.h>
#include <engine/log.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace game::promo {

void HouseAdsScreen::RegisterOperations(engine::ComponentType& type) {
    type.Add("ClosePressed", &HouseAdsScreen::ClosePressed);
    type.Add("SkipPressed", &HouseAdsScreen::SkipPressed);
}

void HouseAdsScreen::OnCreate() {
    seams::RegisterFullScreenAd(*this);
    for (HouseAdNetwork* network : networks) network->SetScreen(this);
}

void HouseAdsScreen::OnStart() {
    engine::Input& input = GetWorld().GetInput();
    escapeKey_ = input.KeyId("escape");
    padBKey_ = input.KeyId("pad b");
    if (Page) Page->SetActive(false);
    if (SkipButton) SkipButton->SetActive(false);
    if (Banner) Banner->SetActive(false);
    if (MediumBanner) MediumBanner->SetActive(false);
}

void HouseAdsScreen::OnDestroy() {
    // Leaves the game as it found it when the run ends with a page up.
    if (network_) {
        engine::World& world = GetWorld();
        world.GetTime().timeScale = savedTimeScale_;
        world.GetAudio().pause = savedAudioPause_;
    }
    seams::UnregisterFullScreenAd(*this);
    for (HouseAdNetwork* network : networks) network->SetScreen(nullptr);
}

bool HouseAdsScreen::ShowFullScreen(HouseAdNetwork& from, const HouseAd& ad, bool rewarded) {
    // Refusing a second page also protects the saved time scale and audio pause, which would
    // otherwise be overwritten with the suspended values.
    if (network_ || !Page) return false;
    network_ = &from;
    rewarded_ = rewarded;
    shownFor_ = 0;
    // Below any count shown during the wait, so the first frame step writes the number.
    lastCountdown_ = -1;
    engine::World& world = GetWorld();
    savedTimeScale_ = world.GetTime().timeScale;
    savedAudioPause_ = world.GetAudio().pause;
    world.GetTime().timeScale = 0;
    world.GetAudio().pause = true;
    if (Title) Title->text = ad.title;
    if (Pitch) Pitch->text = ad.pitch;
    if (CloseButton) CloseButton->SetActive(false);
    if (SkipButton) SkipButton->SetActive(rewarded);
    if (RewardParts) RewardParts->SetActive(rewarded);
    if (RewardProgress) RewardProgress->fillAmount = 0;
    if (Countdown) Countdown->text.clear();
    Page->SetActive(true);
    return true;
}

// The position is unused: each banner object stays where the scene put it.
void HouseAdsScreen::SetBanner(AdFormat format, BannerPosition, bool visible) {
    engine::Object* banner = format == AdFormat::MediumBanner ? MediumBanner : Banner;
    if (banner) banner->SetActive(visible);
}

void HouseAdsScreen::OnFrameStep(float) {
    if (!network_) return;
    engine::World& world = GetWorld();
    // Real time: the game's clock stands still behind the page.
    shownFor_ += world.GetTime().unscaledDeltaTime;
    const float wait = rewarded_ ? kRewardSeconds : kCloseWaitSeconds;
    // Rounded up, so an interstitial shows 3 after 0.4 s, 1 after 2.1 s, and reaches 0 as the
    // close button becomes due.
    const int left = static_cast<int>(std::ceil(wait - shownFor_));
    if (left != lastCountdown_) {
        lastCountdown_ = left;
        if (rewarded_) ShowRewardCount(left);
        else if (Countdown) Countdown->text = left > 0 ? std::to_string(left) : "";
    }
    if (RewardProgress && rewarded_) RewardProgress->fillAmount = std::min(shownFor_ / kRewardSeconds, 1.0f);
    // The ActiveSelf check makes the swap from skip to close button happen once per page.
    if (AdClosable() && CloseButton && !CloseButton->ActiveSelf()) {
        CloseButton->SetActive(true);
        if (SkipButton) SkipButton->SetActive(false);
    }
    const engine::Input& input = world.GetInput();
    if (!input.KeyDown(escapeKey_) && !input.KeyDown(padBKey_)) return;
    // Before an interstitial's wait is over the key does nothing, since SkipPressed accepts only
    // rewarded videos.
    if (AdClosable()) ClosePressed();
    else SkipPressed();
}

void HouseAdsScreen::ShowRewardCount(int secondsLeft) {
    if (!RewardLine) return;
    if (secondsLeft <= 0) {
        RewardLine->text = "Reward earned! Close to collect it";
        return;
    }
    // format_to_n writes no terminator; one byte is held back for it, and `out` points just past
    // the text.
    char buffer[48];
    *fmt::format_to_n(buffer, sizeof buffer - 1, "Reward in {}", secondsLeft).out = '\0';
    RewardLine->text.assign(buffer);
}

void HouseAdsScreen::ClosePressed() {
    if (!AdClosable()) return;
    ClosePage(true);
}

void HouseAdsScreen::SkipPressed() {
    if (!RewardedUp() || AdClosable()) return;
    engine::LogDebug("house ad: rewarded video skipped after {:.1f} s, nothing earned", shownFor_);
    ClosePage(false);
}

void HouseAdsScreen::ClosePage(bool watched) {
    // Kept in a local because `network_` is cleared first: by the time the network hears of the
    // closing, AdUp is false and the game's time and sound are restored.
    HouseAdNetwork* network = network_;
    network_ = nullptr;
    rewarded_ = false;
    Page->SetActive(false);
    engine::World& world = GetWorld();
    world.GetTime().timeScale = savedTimeScale_;
    world.GetAudio().pause = savedAudioPause_;
    network->CloseFullScreen(watched);
}

}  // namespace game::promo
