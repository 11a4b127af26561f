// The scene data loader on a mutated asset file: the first byte picks which
// file of the shipped asset folder the rest of the input replaces ('0' the
// first by name). Bad data must end in a DataError; anything else that leaves
// the loader (a library error, a crash, a sanitizer report) is a finding, and
// so is a loaded value that is not finite.

#include "fuzz_dir.h"

#include <game/core/game_data.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path dir;
std::vector<fs::path> files;
std::vector<std::string> shipped;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RequireFinite(float value) {
    if (!std::isfinite(value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = fuzz::OwnDir("scene-data");
    for (const auto& entry : fs::directory_iterator(MOTOBRAWL_ASSET_DIR))
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    for (const fs::path& name : files) {
        shipped.push_back(ReadAll(fs::path(MOTOBRAWL_ASSET_DIR) / name));
        std::ofstream(dir / name, std::ios::binary) << shipped.back();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || files.empty()) return 0;
    const size_t pick = static_cast<uint8_t>(data[0] - '0') % files.size();
    fuzz::WriteFile(dir / files[pick], data + 1, size - 1);
    try {
        game::GameData loaded = game::LoadGameData(dir.string());
        for (const game::LevelDef& level : loaded.levels.levels) {
            RequireFinite(level.finish);
            for (float z : level.checkpoints) RequireFinite(z);
        }
        for (const game::BikeDef& bike : loaded.bikes) {
            RequireFinite(bike.mass);
            RequireFinite(bike.bodySize.x + bike.bodySize.y + bike.bodySize.z);
            for (float ratio : bike.setting.gears) RequireFinite(ratio);
        }
        for (const engine::Vec3& booster : loaded.extras.road.boosters) RequireFinite(booster.x + booster.y + booster.z);
    } catch (const game::DataError&) {
    }
    std::ofstream(dir / files[pick], std::ios::binary | std::ios::trunc) << shipped[pick];
    return 0;
}
