// The script parser on any text: a script or a "<file>:<line>: <problem>",
// never a crash; a parsed script's times are finite, non-negative and in order.

#include <script.h>

#include <engine/input.h>
#include <game/scenes/scenes.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game::RegisterGameTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Input input;
    const app::ScriptParse parse =
        app::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt", input);
    if (!parse.IsValid()) {
        if (parse.error.rfind("fuzz.txt:", 0) != 0 || !parse.script.steps.empty()) std::abort();
        return 0;
    }
    double previous = 0;
    for (const app::ScriptStep& step : parse.script.steps) {
        if (!std::isfinite(step.at) || step.at < previous) std::abort();
        previous = step.at;
    }
    return 0;
}
