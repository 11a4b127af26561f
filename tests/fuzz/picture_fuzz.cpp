// The picture decoder on any bytes: it refuses with a reason or gives pixels
// that fit the size it reports and the limits it was given, never crashes.

#include <engine/picture.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

void Check(std::span<const std::uint8_t> bytes, const engine::PictureLimits& limits) {
    std::string error;
    const engine::Picture p = engine::DecodePicture(bytes, limits, &error);
    if (!p.IsValid()) {
        if (error.empty() || !p.rgba.empty()) std::abort();
        return;
    }
    if (!error.empty() || p.width > limits.maxWidth || p.height > limits.maxHeight ||
        p.rgba.size() != static_cast<std::size_t>(p.width) * p.height * 4)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Check(bytes, {});
    // A caller's tighter limits hold as well as the largest ones.
    Check(bytes, {.maxWidth = 16, .maxHeight = 16, .maxBytes = 4096});
    return 0;
}
