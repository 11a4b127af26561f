/*
 * Drives the loading screen: frame time fills the bar, and a full bar opens the next scene.
 */
#include <game/level/level_data.h>

#include <game/core/seams/promo_hooks.h>

#include <engine/world.h>

#include <algorithm>

namespace game {

void Loading::OnStart() { seams::ShowMediumBanner(GetWorld()); }

void Loading::OnFrameStep(float dt) {
    DummyStatus = std::clamp(DummyStatus + dt * 50, 0.0f, 100.0f);
    if (FillImage) FillImage->fillAmount = DummyStatus * 0.01f;
    // DummyStatus stays at 100, so loading limits this to one request.
    if (DummyStatus >= 100 && !loading) {
        loading = true;
        GetWorld().LoadScene(LevelToLoad);
    }
}

}  // namespace game
