#pragma once
// Lays out the interface: walks each canvas depth first (the drawing order),
// placing every RectTransform in its parent's rectangle. A canvas covers the
// game's area of the window (game_area.h): the 1280×720 reference is scaled
// uniformly to fit inside it, and the canvas grows to the area's shape, so
// anchors keep their corners on a window wider than the reference. Objects also turn by their z rotation,
// scale by their x/y scale and move by their local position (tweens use it),
// about their pivot.

#include "scene_view.h"

#include <vector>

namespace engine::gfx {

/// Maps a node's local interface units (origin at its pivot) to pixels, y up.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The local point that maps to `p`; false when the map is degenerate.
    bool Invert(Vec2 p, Vec2& out) const;
    /// Pixels per interface unit, averaged over both axes.
    float Scale() const;
};
Affine2 Multiply(const Affine2& m, const Affine2& n);

struct UiNode {
    Object* object = nullptr;
    const Image* image = nullptr;
    const Text* text = nullptr;
    Button* button = nullptr;
    Affine2 toScreen;
    /// The node's rectangle in its local units.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(Vec2 pixel) const;
};

class UiLayout {
public:
    /// Lays out every canvas of `view` for a surface of `width` × `height` pixels.
    void Build(const SceneView& view, const ViewTypes& types, int width, int height);
    /// Nodes in drawing order (first drawn first).
    const std::vector<UiNode>& Nodes() const { return nodes_; }
    /// The pressable button a press at `pixel` (y up) lands on: the topmost
    /// image or button under it takes the press and hands it to the button on
    /// its object or nearest above it; null when that is none or not pressable.
    Button* ButtonAt(Vec2 pixel) const;
    /// Index of the node of `button`, or -1.
    int Find(const Button* button) const;
    /// Pixels per reference unit.
    float Scale() const { return scale_; }
    /// Size of the surface laid out, in pixels.
    float PixelWidth() const { return canvasWidth_ * scale_; }
    float PixelHeight() const { return canvasHeight_ * scale_; }

private:
    void Visit(Object& object, const ViewTypes& types, const Affine2& parentMap, float px0, float py0, float px1,
               float py1, bool isCanvas);
    std::vector<UiNode> nodes_;
    float scale_ = 1;
    float canvasWidth_ = 0, canvasHeight_ = 0;
};

}  // namespace engine::gfx
