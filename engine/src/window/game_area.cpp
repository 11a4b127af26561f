#include "game_area.h"

#include <engine/ui.h>

#include <cmath>

namespace engine::gfx {

PixelArea GameArea(int width, int height) {
    if (width <= 0 || height <= 0) return {0, 0, width, height};
    const double reference = static_cast<double>(kReferenceResolution.x) / kReferenceResolution.y;
    // Rounding a 16:9 window's own height must not make a one-pixel band.
    const int band = static_cast<int>(std::lround(width / reference));
    if (band >= height) return {0, 0, width, height};
    return {0, (height - band) / 2, width, band};
}

}  // namespace engine::gfx
