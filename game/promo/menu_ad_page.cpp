/*
 * Runs the menu advertisement from a delayed opening to its closing. Open schedules showMenuAd,
 * which activates the page and starts both the picture's fade, advanced by OnFrameStep, and the
 * close button's growth, run by the engine's tweens. MenuAdClick and Close both end in the same
 * cleanup.
 */
#include <game/promo/menu_ad_page.h>

#include <game/promo/ad_manager.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/tween.h>
#include <engine/world.h>

#include <algorithm>

namespace game::promo {

namespace {
constexpr float kFadeSeconds = 1;
constexpr float kCloseDelaySeconds = 2.5f, kCloseGrowSeconds = 0.4f;
}  // namespace

void MenuAdPage::RegisterOperations(engine::ComponentType& type) {
    type.Add("Open", &MenuAdPage::Open);
    type.Add("showMenuAd", &MenuAdPage::showMenuAd);
    type.Add("MenuAdClick", &MenuAdPage::MenuAdClick);
    type.Add("Close", &MenuAdPage::Close);
}

void MenuAdPage::OnCreate() {
    instance = this;
    GetObject().SetActive(false);
}

void MenuAdPage::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MenuAdPage::SetMenuAdTexture() {
    if (MenuAdImg) MenuAdImg->sprite = kMenuAdSprite;
}

void MenuAdPage::Open() {
    // Without a manager the delay is 0.
    const float delay = AdManager::instance ? AdManager::instance->menuAdDelay : 0;
    Invoke(&MenuAdPage::showMenuAd, "showMenuAd", delay);
}

void MenuAdPage::showMenuAd() {
    GetObject().SetActive(true);
    if (MenuAdImg) MenuAdImg->color.a = 0;
    fadeSeconds_ = 0;
    if (!CloseBtn) return;
    engine::Tweens& tweens = GetWorld().GetTweens();
    // A tween left from an earlier showing would compete with the new one, so it is cancelled and
    // the button put back to full size before growing from nothing.
    tweens.CancelAll(*CloseBtn);
    CloseBtn->SetLocalScale({1, 1, 1});
    tweens.ScaleFrom(*CloseBtn, {0, 0, 1},
                     {.duration = kCloseGrowSeconds, .delay = kCloseDelaySeconds, .ease = engine::Ease::OutBack});
}

void MenuAdPage::OnFrameStep(float) {
    if (fadeSeconds_ < 0 || !MenuAdImg) return;
    fadeSeconds_ += GetWorld().GetTime().unscaledDeltaTime;
    // After 0.25 s the alpha is 0.25; the cap holds it at 1 when the last frame overshoots.
    MenuAdImg->color.a = std::min(1.0f, fadeSeconds_ / kFadeSeconds);
    if (fadeSeconds_ >= kFadeSeconds) fadeSeconds_ = -1;
}

void MenuAdPage::MenuAdClick() {
    const AdManager* manager = AdManager::instance;
    if (!manager) {
        engine::LogError("MenuAdPage: no promotion manager to name the link");
        Close();
        return;
    }
    const std::string& link = manager->config.MenuAdLinkTo;
    engine::LogDebug("MenuAdLink={}", link);
    if (!link.empty()) GetWorld().GetPlatform().OpenURL(link);
    Close();
}

void MenuAdPage::Close() {
    // Closing during the delay must also drop the pending call, or the page would appear
    // afterwards.
    CancelInvoke("showMenuAd");
    fadeSeconds_ = -1;
    // A fade cut short would leave the picture partly transparent.
    if (MenuAdImg) MenuAdImg->color.a = 1;
    GetObject().SetActive(false);
}

}  // namespace game::promo
