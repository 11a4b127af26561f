#pragma once
// The social-follow strip: one follow button at a time, for a network the
// player has not followed yet, taking turns Facebook, YouTube, Twitter,
// Instagram from where the last opening left off (the turn is stored).
// Every press pays its coins and brings the next network's button.

#include <engine/object.h>
#include <engine/ui.h>

#include <array>
#include <cstdint>

namespace game::promo {

class SocialBtnsController : public engine::ComponentOf<SocialBtnsController> {
public:
    static constexpr const char* kTypeName = "SocialBtnsController";
    static void RegisterOperations(engine::ComponentType& type);

    /// Store keys: each network's "true" once followed, and the next turn (0 … 4).
    static constexpr const char* kFacebookUsedKey = "FacebookUsed";
    static constexpr const char* kYoutubeUsedKey = "YoutubeUsed";
    static constexpr const char* kTwitterUsedKey = "TwitterUsed";
    static constexpr const char* kInstagramUsedKey = "InstagramUsed";
    static constexpr const char* kTurnKey = "ScocialBtnType";
    /// The networks in turn order; a turn is a position in it.
    static constexpr std::array<const char*, 4> kUsedKeys{kFacebookUsedKey, kYoutubeUsedKey, kTwitterUsedKey,
                                                          kInstagramUsedKey};

    /// Set when it is created.
    static inline SocialBtnsController* instance = nullptr;

    /// Scene parts, set when the scene is built.
    engine::Object* FacebookBtn = nullptr;
    engine::Object* YoutubeBtn = nullptr;
    engine::Object* TwitterBtn = nullptr;
    engine::Object* InstagramBtn = nullptr;
    engine::Text* FBCoinsTxt = nullptr;
    engine::Text* YoutubeCoinsTxt = nullptr;
    engine::Text* TwitterCoinsTxt = nullptr;
    engine::Text* InstagramCoinsTxt = nullptr;
    /// Coins each follow pays (scene values, 0 or more).
    int32_t FBRewardCoins = 0, YoutubeRewardCoins = 0, TwitterRewardCoins = 0, InstagramRewardCoins = 0;
    /// The turn read last from the store.
    int32_t BtnType = 0;

    /// Shows the strip with the button of the next unused network in turn.
    void Open();
    void Close();
    /// Hides every button, then shows the next unused network's and stores
    /// the turn after it; none when all four are used.
    void GetBtnDisplay();
    /// The buttons: follow that network, then show the next one.
    void FacebookBtnClick();
    void YoutubeBtnClick();
    void TwitterBtnClick();
    void InstagramBtnClick();

    /// Registers `instance` and hides the strip.
    void OnCreate() override;
    /// The strip chooses its button whenever it comes on.
    void OnEnable() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }

private:
    void ShowTurn();
    std::array<engine::Object*, 4> Buttons() const { return {FacebookBtn, YoutubeBtn, TwitterBtn, InstagramBtn}; }
};

}  // namespace game::promo
