// The settings reader on any file: it either refuses the file with a
// DataError or gives settings within their bounds that write and read back
// the same.

#include "fuzz_dir.h"

#include <game/core/data_error.h>
#include <game/core/settings.h>

#include <cmath>
#include <cstdlib>

namespace {

std::filesystem::path dir;

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = fuzz::OwnDir("settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = (dir / "settings.json").string();
    fuzz::WriteFile(path, data, size);
    game::Settings s;
    try {
        s = game::LoadSettings(path);
    } catch (const game::DataError&) {
        return 0;
    }
    Require(s.windowWidth >= 320 && s.windowWidth <= 7680 && s.windowHeight >= 240 && s.windowHeight <= 4320);
    Require(std::isfinite(s.tiltSensitivity) && s.tiltSensitivity > 0 && s.tiltSensitivity <= 10);
    Require(std::isfinite(s.tiltDeadZone) && s.tiltDeadZone >= 0 && s.tiltDeadZone < 1);
    Require(game::SaveSettings(s, path));
    const game::Settings again = game::LoadSettings(path);
    Require(again.windowWidth == s.windowWidth && again.windowHeight == s.windowHeight &&
            again.tiltSensitivity == s.tiltSensitivity && again.tiltDeadZone == s.tiltDeadZone &&
            again.keys.size() == s.keys.size() && again.controlMode == s.controlMode);
    return 0;
}
