#pragma once
// Components that put one promotion-manager operation on a scene button:
// each attaches its press to the button on its own object when it starts.
// The rate button also follows whether the game has been rated.

#include <engine/object.h>
#include <engine/ui.h>

#include <cstdint>

namespace game::promo {

/// Attaches `Self::Press` to the button on the component's object when it
/// starts; an object without a button is a scene mistake, logged.
template <class Self>
class PromoButton : public engine::ComponentOf<Self> {
public:
    static void RegisterOperations(engine::ComponentType& type) { type.Add("Press", &Self::Press); }
    void OnStart() override { button_ = AttachPress(*this, "Press"); }
    unsigned StepHooks() const override { return 0; }

protected:
    engine::Button* button_ = nullptr;
};

/// The button on `component`'s object with `component`'s operation
/// `operation` added to its presses; null (logged) when the object has none.
engine::Button* AttachPress(engine::Component& component, const char* operation);

/// Follow or share buttons that pay `RewardCoins` (0 or more) through the manager.
class FBLikeHandler : public PromoButton<FBLikeHandler> {
public:
    static constexpr const char* kTypeName = "FBLikeHandler";
    int32_t RewardCoins = 0;
    void Press();
};

class FBShareHandler : public PromoButton<FBShareHandler> {
public:
    static constexpr const char* kTypeName = "FBShareHandler";
    int32_t RewardCoins = 0;
    void Press();
};

class YoutubeSubscribeHandler : public PromoButton<YoutubeSubscribeHandler> {
public:
    static constexpr const char* kTypeName = "YoutubeSubscribeHandler";
    int32_t RewardCoins = 0;
    void Press();
};

class TwitterFollowHandler : public PromoButton<TwitterFollowHandler> {
public:
    static constexpr const char* kTypeName = "TwitterFollowHandler";
    int32_t RewardCoins = 0;
    void Press();
};

class InstagramFollowHandler : public PromoButton<InstagramFollowHandler> {
public:
    static constexpr const char* kTypeName = "InstagramFollowHandler";
    int32_t RewardCoins = 0;
    void Press();
};

/// The game-services screens.
class ShowLBHandler : public PromoButton<ShowLBHandler> {
public:
    static constexpr const char* kTypeName = "ShowLBHandler";
    void Press();
};

class ShowAchHandler : public PromoButton<ShowAchHandler> {
public:
    static constexpr const char* kTypeName = "ShowAchHandler";
    void Press();
};

/// Opens the rate page; out of use once the game is rated, from the start
/// or as soon as the player answers the page.
class RateBtnHandler : public PromoButton<RateBtnHandler> {
public:
    static constexpr const char* kTypeName = "RateBtnHandler";
    void Press();
    void OnStart() override;
    /// Takes the rate page's answers while on.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game::promo
