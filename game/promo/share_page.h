#pragma once
// The share page: one button shares the game's link (and pays the sharing
// reward); the close button comes in late. Sharing ends the offers for good.

#include <engine/object.h>
#include <engine/ui.h>

namespace game::promo {

class SharePage : public engine::ComponentOf<SharePage> {
public:
    static constexpr const char* kTypeName = "SharePage";
    static void RegisterOperations(engine::ComponentType& type);

    /// Store key: "true" once the player has shared.
    static constexpr const char* kSharedKey = "IsFBShared";

    /// Set when it is created.
    static inline SharePage* instance = nullptr;

    /// Scene parts, set when the scene is built.
    engine::Object* PopUp = nullptr;
    engine::Object* CloseBtn = nullptr;
    engine::Text* Desc = nullptr;

    void Open();
    /// Marks the game shared, shares ShareUrl, pays ShareCoins 2 s later;
    /// only while the page is open.
    void ShareClick();
    void Close();

    /// Registers `instance` and hides the page.
    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }

private:
    int closeTween_ = 0;
};

}  // namespace game::promo
