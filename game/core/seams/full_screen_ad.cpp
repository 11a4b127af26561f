#include <game/core/seams/full_screen_ad.h>

namespace game::seams {

namespace {
// One for the process, as the shell that shows advertisements is.
FullScreenAd* registered = nullptr;
}  // namespace

void RegisterFullScreenAd(FullScreenAd& ad) { registered = &ad; }

void UnregisterFullScreenAd(FullScreenAd& ad) {
    if (registered == &ad) registered = nullptr;
}

bool FullScreenAdUp() { return registered && registered->AdUp(); }

bool FullScreenAdClosable() { return registered && registered->AdClosable(); }

}  // namespace game::seams
