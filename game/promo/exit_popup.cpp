/*
 * Keeps the quit confirmation hidden until something else shows it, and passes YES to the platform
 * as a quit.
 */
#include <game/promo/exit_popup.h>

#include <engine/platform.h>
#include <engine/world.h>

namespace game::promo {

void ExitPopUp::RegisterOperations(engine::ComponentType& type) {
    type.Add("NoClick", &ExitPopUp::NoClick);
    type.Add("YesClick", &ExitPopUp::YesClick);
}

void ExitPopUp::OnCreate() {
    instance = this;
    if (ExitInNoNet) ExitInNoNet->SetActive(false);
}

void ExitPopUp::OnDestroy() {
    // Another popup may have taken over `instance`; only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void ExitPopUp::NoClick() {
    if (ExitInNoNet) ExitInNoNet->SetActive(false);
}

void ExitPopUp::YesClick() { GetWorld().GetPlatform().Quit(); }

}  // namespace game::promo
