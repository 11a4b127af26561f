/*
 * Makes the window leave full screen and enter it again shortly after, once, with a stored flag to
 * stop repeats.
 */
#include <game/promo/full_screen_controller.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game::promo {

namespace {
constexpr const char* kDoneKey = "EnableFullScreen";
constexpr float kSwitchDelaySeconds = 1;
}  // namespace

void FullScreenController::RegisterOperations(engine::ComponentType& type) {
    type.Add("ShowFullScreen", &FullScreenController::ShowFullScreen);
}

void FullScreenController::OnCreate() {
    if (ChosenInSettings) return;
    // A store without the key reads 0, which counts as not yet done.
    if (GetWorld().GetStore().ReadInt(kDoneKey, 0, {0, 1}) != 0) return;
    GetWorld().GetPlatform().SetFullScreen(false);
    Invoke(&FullScreenController::ShowFullScreen, "ShowFullScreen", kSwitchDelaySeconds);
}

void FullScreenController::ShowFullScreen() {
    GetWorld().GetPlatform().SetFullScreen(true);
    // Stored only after the delayed switch, so a run that ends sooner tries again next time.
    GetWorld().GetStore().SetInt(kDoneKey, 1);
}

}  // namespace game::promo
