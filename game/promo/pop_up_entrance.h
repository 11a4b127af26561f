#pragma once
// How the promotion pop-ups come on screen: up from below, overshooting a
// little, so the eye follows them in.

#include <engine/object.h>
#include <engine/tween.h>
#include <engine/world.h>

namespace game::promo {

/// Puts `popUp` at its local origin and slides it in from local y 1000 over
/// 0.4 s of game time with a spring ease.
inline void PopUpEntrance(engine::Object& popUp) {
    popUp.SetLocalPosition({0, 0, 0});
    popUp.GetWorld().GetTweens().MoveFrom(popUp, {0, 1000, 0}, {.duration = 0.4f, .ease = engine::Ease::OutBack});
}

/// Grows `button` from nothing to scale 1 over `seconds` after `delay`, with
/// a spring ease, so the player reads the page before closing it; returns the tween.
inline int GrowInLate(engine::Object& button, float seconds, float delay) {
    button.SetLocalScale({1, 1, 1});
    return button.GetWorld().GetTweens().ScaleFrom(button, {0, 0, 0},
                                                   {.duration = seconds, .delay = delay, .ease = engine::Ease::OutBack});
}

}  // namespace game::promo
