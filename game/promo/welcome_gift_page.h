#pragma once
// The first start's welcome gift: a pop-up over the boot scene whose claim
// button pays the gift and lets the boot flow go on to the menu, and a link
// to the privacy policy.

#include <engine/object.h>
#include <engine/ui.h>

namespace game::promo {

class WelcomeGiftPage : public engine::ComponentOf<WelcomeGiftPage> {
public:
    static constexpr const char* kTypeName = "WelcomeGiftPage";
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline WelcomeGiftPage* instance = nullptr;

    /// Scene parts, set when the scene is built.
    engine::Object* PopUp = nullptr;
    engine::Button* ClaimBtn = nullptr;
    engine::Text* Desc = nullptr;

    /// Shows the page; the pop-up slides in.
    void Open();
    /// Pays the manager's WelcomeGiftReward without a confirmation pop-up, then closes.
    void claimBtnClick();
    /// Hides the page and lets the boot flow open the menu.
    void Close();
    /// Opens the privacy-policy page.
    void Prviacy();

    /// Registers `instance` and hides itself.
    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
