#pragma once
// The confirmation to quit when there is no network: hidden when created;
// NO hides it, YES ends the application. What shows it is the scene's wiring.

#include <engine/object.h>

namespace game::promo {

class ExitPopUp : public engine::ComponentOf<ExitPopUp> {
public:
    static constexpr const char* kTypeName = "ExitPopUp";
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline ExitPopUp* instance = nullptr;

    /// Scene parts, set when the scene is built.
    engine::Object* ExitInNoNet = nullptr;
    engine::Object* PopUp = nullptr;
    engine::Object* YesBtn = nullptr;
    engine::Object* NoBtn = nullptr;

    void NoClick();
    void YesClick();

    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
