#pragma once
// Where on the window the game draws. The game is made landscape, for the
// 1280×720 reference: a window at least that wide for its height gets the
// game over all of it (the interface grows sideways to fill it), while a
// narrower one, a portrait window above all, shows the game whole in a
// centred band of the reference's shape with black above and below, instead
// of pages squeezed into a shape they were not laid out for.

namespace engine::gfx {

/// A rectangle of pixels, from the bottom left corner of the window (y up).
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelArea&) const = default;
};

/// The game's area on a drawable surface of `width` × `height` pixels.
PixelArea GameArea(int width, int height);

}  // namespace engine::gfx
