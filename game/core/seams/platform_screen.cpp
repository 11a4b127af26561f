#include <game/core/seams/platform_screen.h>

namespace game::seams {

namespace {
// One for the process, as the game-services provider is.
PlatformScreen* registered = nullptr;
}  // namespace

void RegisterPlatformScreen(PlatformScreen& screen) { registered = &screen; }

void UnregisterPlatformScreen(PlatformScreen& screen) {
    if (registered == &screen) registered = nullptr;
}

bool PlatformScreenUp() { return registered && registered->ScreenUp(); }

void ClosePlatformScreen() {
    if (PlatformScreenUp()) registered->CloseScreen();
}

}  // namespace game::seams
