#include <game/promo/house_ads_screen.h>

#include <engine/audio.h>
#include <engine/input.h>
#include <engine/log.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <cmath>
#include <string>

namespace game::promo {

void HouseAdsScreen::RegisterOperations(engine::ComponentType& type) {
    type.Add("ClosePressed", &HouseAdsScreen::ClosePressed);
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

void HouseAdsScreen::ShowFullScreen(HouseAdNetwork& from, const HouseAd& ad, bool rewarded) {
    if (network_ || !Page) return;
    network_ = &from;
    shownFor_ = 0;
    lastCountdown_ = -1;
    engine::World& world = GetWorld();
    savedTimeScale_ = world.GetTime().timeScale;
    savedAudioPause_ = world.GetAudio().pause;
    world.GetTime().timeScale = 0;
    world.GetAudio().pause = true;
    if (Title) Title->text = ad.title;
    if (Pitch) Pitch->text = rewarded ? ad.pitch + " (watch to the end for your reward)" : ad.pitch;
    if (CloseButton) CloseButton->SetActive(false);
    Page->SetActive(true);
}

void HouseAdsScreen::SetBanner(AdFormat format, BannerPosition, bool visible) {
    engine::Object* banner = format == AdFormat::MediumBanner ? MediumBanner : Banner;
    if (banner) banner->SetActive(visible);
}

void HouseAdsScreen::OnFrameStep(float) {
    if (!network_) return;
    engine::World& world = GetWorld();
    shownFor_ += world.GetTime().unscaledDeltaTime;
    const int left = static_cast<int>(std::ceil(kCloseWaitSeconds - shownFor_));
    if (left != lastCountdown_ && Countdown) {
        lastCountdown_ = left;
        Countdown->text = left > 0 ? std::to_string(left) : "";
    }
    if (AdClosable() && CloseButton && !CloseButton->ActiveSelf()) CloseButton->SetActive(true);
    const engine::Input& input = world.GetInput();
    if (input.KeyDown(escapeKey_) || input.KeyDown(padBKey_)) ClosePressed();
}

void HouseAdsScreen::ClosePressed() {
    if (!AdClosable()) return;
    HouseAdNetwork* network = network_;
    network_ = nullptr;
    Page->SetActive(false);
    engine::World& world = GetWorld();
    world.GetTime().timeScale = savedTimeScale_;
    world.GetAudio().pause = savedAudioPause_;
    network->CloseFullScreen(true);
}

}  // namespace game::promo
