#pragma once
// The menu advertisement page: the configuration documents' picture over the
// run's first menu, a moment after it arrives. The picture fades in, its
// close button grows a while later; tapping the picture opens its link.

#include <engine/object.h>
#include <engine/ui.h>

namespace game::promo {

/// The name the menu advertisement picture has as a texture, which the page's image draws.
inline constexpr const char* kMenuAdSprite = "MenuAdPicture";

class MenuAdPage : public engine::ComponentOf<MenuAdPage> {
public:
    static constexpr const char* kTypeName = "MenuAdPage";
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline MenuAdPage* instance = nullptr;

    /// Scene parts, set when the scene is built.
    engine::Image* MenuAdImg = nullptr;
    engine::Object* CloseBtn = nullptr;

    /// The picture has arrived: the image shows it.
    void SetMenuAdTexture();
    /// Shows the page after the manager's menuAdDelay.
    void Open();
    /// Shows the page: the picture fades in over a second of real time and
    /// the close button grows after 2.5 s.
    void showMenuAd();
    /// Tapping the picture: opens the manager's MenuAdLinkTo, then closes.
    void MenuAdClick();
    void Close();

    /// Registers `instance` and hides the page.
    void OnCreate() override;
    void OnDestroy() override;
    /// The fade, in real time: a menu paused at time scale 0 still sees it.
    void OnFrameStep(float dt) override;

private:
    /// Seconds of the fade so far; negative when none runs.
    float fadeSeconds_ = -1;
};

}  // namespace game::promo
