/*
 * Drives two AdMob banner formats through one client so that each show call first hides the other
 * format. Both are loaded hidden at start. The standard banner is shown by a named delayed call,
 * which hiding it cancels by that same name. Client calls are skipped while no client is set.
 */
#include <game/promo/banner_ad.h>

namespace game::promo {

namespace {
// The standard banner waits this long after the medium rectangle hides, so
// the two are never on screen together.
constexpr float kStandardBannerDelay = 0.2f;
}  // namespace

void bannerAd::RegisterOperations(engine::ComponentType& type) {
    type.Add("showBanner", &bannerAd::showBanner);
    type.Add("showMediumBanner", &bannerAd::showMediumBanner);
    type.Add("HideBanner", &bannerAd::HideBanner);
    type.Add("HideMediumBanner", &bannerAd::HideMediumBanner);
    type.Add("DestroyBanner", &bannerAd::DestroyBanner);
    type.Add("DestroyMediumBanner", &bannerAd::DestroyMediumBanner);
    type.Add("ShowStandardBannerNow", &bannerAd::ShowStandardBannerNow);
}

void bannerAd::OnCreate() {
    instance = this;
    seams::RegisterBanners(*this);
}

void bannerAd::OnDestroy() {
    // A newer component may have taken `instance` already; destroying the older one must not clear
    // it.
    if (instance == this) instance = nullptr;
    seams::UnregisterBanners(*this);
}

void bannerAd::OnStart() {
    if (!admob) return;
    admob->Load(AdFormat::MediumBanner, bannerId, BannerPosition::TopLeft);
    admob->Load(AdFormat::Banner, bannerId, BannerPosition::Top);
    admob->Hide(AdFormat::MediumBanner);
    admob->Hide(AdFormat::Banner);
}

void bannerAd::showBanner() {
    HideMediumBanner();
    // The string is the key HideBanner cancels by, so the two must change together.
    Invoke(&bannerAd::ShowStandardBannerNow, "ShowStandardBannerNow", kStandardBannerDelay);
}

void bannerAd::ShowStandardBannerNow() {
    if (admob) admob->Show(AdFormat::Banner);
}

void bannerAd::showMediumBanner() {
    // This also drops a pending delayed show: a showBanner from 0.1 s ago cannot bring the
    // standard banner up beside the rectangle.
    HideBanner();
    if (admob) admob->Show(AdFormat::MediumBanner);
}

void bannerAd::HideBanner() {
    // A standard banner still waiting to show would appear over what hid it.
    CancelInvoke("ShowStandardBannerNow");
    if (admob) admob->Hide(AdFormat::Banner);
}

void bannerAd::HideMediumBanner() {
    if (admob) admob->Hide(AdFormat::MediumBanner);
}

void bannerAd::DestroyBanner() {
    if (admob) admob->Destroy(AdFormat::Banner);
}

void bannerAd::DestroyMediumBanner() {
    if (admob) admob->Destroy(AdFormat::MediumBanner);
}

}  // namespace game::promo
