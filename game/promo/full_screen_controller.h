#pragma once
// The first start's switch to full screen: the window leaves full screen and
// enters it a second later, and the store remembers that it happened, so
// later starts keep the window as the player left it. A `fullscreen` the
// player wrote in the settings file wins over it.

#include <engine/object.h>

namespace game::promo {

class FullScreenController : public engine::ComponentOf<FullScreenController> {
public:
    static constexpr const char* kTypeName = "FullScreenController";
    static void RegisterOperations(engine::ComponentType& type);

    /// The player's settings file names `fullscreen`; set when the scene is built.
    bool ChosenInSettings = false;

    /// Enters full screen and stores "EnableFullScreen" = 1.
    void ShowFullScreen();

    /// On the first start: leaves full screen and calls ShowFullScreen 1 s later.
    void OnCreate() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
