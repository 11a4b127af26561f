#pragma once
// What the house advertisements look like: a full-screen page promoting the
// game's own content with a close button after a short wait, a standard
// banner along the top edge and a medium rectangle in the top-left corner.
// While the full-screen page is up the game is suspended as when the window
// loses focus (time stands still, sound holds) and Escape and the pad's B
// belong to the page. It lives on the boot scene's kept-alive object.

#include <game/core/seams/full_screen_ad.h>
#include <game/promo/house_ads.h>

#include <engine/object.h>

#include <vector>

namespace engine {
class Text;
}

namespace game::promo {

class HouseAdsScreen : public engine::ComponentOf<HouseAdsScreen>, public HouseAdScreen, public seams::FullScreenAd {
public:
    static constexpr const char* kTypeName = "HouseAdsScreen";
    static void RegisterOperations(engine::ComponentType& type);

    /// Real seconds before the close button shows.
    static constexpr float kCloseWaitSeconds = 3;

    /// The parts, set when the scene is built.
    engine::Object* Page = nullptr;
    engine::Text* Title = nullptr;
    engine::Text* Pitch = nullptr;
    engine::Text* Countdown = nullptr;
    engine::Object* CloseButton = nullptr;
    engine::Object* Banner = nullptr;
    engine::Object* MediumBanner = nullptr;
    /// The networks that draw here; they outlive the world and forget this
    /// screen when it goes.
    std::vector<HouseAdNetwork*> networks;

    void ShowFullScreen(HouseAdNetwork& from, const HouseAd& ad, bool rewarded) override;
    void SetBanner(AdFormat format, BannerPosition position, bool visible) override;
    bool AdUp() const override { return network_ != nullptr; }
    bool AdClosable() const override { return AdUp() && shownFor_ >= kCloseWaitSeconds; }

    /// The close button; nothing before it shows.
    void ClosePressed();

    void OnCreate() override;
    void OnStart() override;
    /// Counts the wait on real time and takes Escape and the pad's B.
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    HouseAdNetwork* network_ = nullptr;
    float shownFor_ = 0;
    int lastCountdown_ = -1;
    float savedTimeScale_ = 1;
    bool savedAudioPause_ = false;
    int escapeKey_ = -1, padBKey_ = -1;
};

}  // namespace game::promo
