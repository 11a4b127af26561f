#pragma once
// The two AdMob banners: a standard banner along the top edge and a medium
// rectangle in the top-left corner. At most one shows at a time. It lives on
// the boot scene's kept-alive object; the level and the pages reach it
// through the banner seam.

#include <game/core/seams/promo_hooks.h>
#include <game/promo/ad_network_client.h>

#include <engine/object.h>

#include <string>

namespace game::promo {

class bannerAd : public engine::ComponentOf<bannerAd>, public seams::Banners {
public:
    static constexpr const char* kTypeName = "bannerAd";
    static void RegisterOperations(engine::ComponentType& type);

    /// The banners; set when created, null while there is none.
    static inline bannerAd* instance = nullptr;

    /// The AdMob banner unit (scene value).
    std::string bannerId;
    /// The client that draws them, set when the boot scene is built; it outlives the world.
    AdNetworkClient* admob = nullptr;

    /// Hides the medium rectangle, shows the standard banner 0.2 s later.
    void showBanner() override;
    /// Hides the standard banner, shows the medium rectangle at once.
    void showMediumBanner() override;
    void HideBanner();
    void HideMediumBanner();
    void DestroyBanner();
    void DestroyMediumBanner();
    /// The delayed half of showBanner.
    void ShowStandardBannerNow();

    /// Takes `instance` and the banner seam.
    void OnCreate() override;
    /// Creates, loads and hides both banners.
    void OnStart() override;
    void OnDestroy() override;
};

}  // namespace game::promo
