/*
 * Flattens the scene's canvases into a list of nodes, each with a map from local units to pixels,
 * and answers hit tests on that list. Build works out the scale and starts Visit, which hands each
 * object's map and rectangle down to its children and appends a node before them, so parents are
 * drawn first. ButtonAt reads the same list backwards, so what is drawn last is hit first. Nodes
 * keep raw pointers into the scene, so the list must be rebuilt before use once those objects are
 * gone.
 */
#include "ui_layout.h"

#include <cmath>

namespace engine::gfx {

// Takes off the translation, then solves the 2×2 part by its determinant. An object scaled to zero
// has none to divide by, and Contains then reports a miss.
bool Affine2::Invert(Vec2 p, Vec2& out) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float x = p.x - tx, y = p.y - ty;
    out = {(d * x - c * y) / det, (-b * x + a * y) / det};
    return true;
}

float Affine2::Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

// The result applies `n` first and `m` second, so a parent's map goes on the left.
Affine2 Multiply(const Affine2& m, const Affine2& n) {
    return {m.a * n.a + m.c * n.b,         m.b * n.a + m.d * n.b,         m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d,         m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

bool UiNode::Contains(Vec2 pixel) const {
    Vec2 local;
    if (!toScreen.Invert(pixel, local)) return false;
    return local.x >= x0 && local.x <= x1 && local.y >= y0 && local.y <= y1;
}

void UiLayout::Build(const SceneView& view, const ViewTypes& types, int width, int height) {
    nodes_.clear();
    // The smaller ratio wins: 2560×1080 gives min(2, 1.5) = 1.5 and a canvas about 1707×720 units.
    scale_ = std::min(width / kReferenceResolution.x, height / kReferenceResolution.y);
    if (scale_ <= 0) return;
    canvasWidth_ = width / scale_;
    canvasHeight_ = height / scale_;
    Affine2 root{scale_, 0, 0, scale_, 0, 0};
    for (Object* canvas : view.canvases) Visit(*canvas, types, root, 0, 0, canvasWidth_, canvasHeight_, true);
}

void UiLayout::Visit(Object& object, const ViewTypes& types, const Affine2& parentMap, float px0, float py0,
                     float px1, float py1, bool isCanvas) {
    const RectTransform* rect = nullptr;
    UiNode node;
    node.object = &object;
    for (const auto& c : object.Components()) {
        if (!c->Enabled()) continue;
        const ComponentType* type = &c->Type();
        if (type == types.rectTransform) rect = static_cast<const RectTransform*>(c.get());
        else if (type == types.image) node.image = static_cast<const Image*>(c.get());
        else if (type == types.text) node.text = static_cast<const Text*>(c.get());
        else if (type == types.button) node.button = static_cast<Button*>(c.get());
    }

    Affine2 map = parentMap;
    float x0 = px0, y0 = py0, x1 = px1, y1 = py1;
    // A canvas, or an object without an enabled RectTransform, passes its parent's map and
    // rectangle on unchanged.
    if (rect && !isCanvas) {
        Vec2 anchor{px0 + (px1 - px0) * rect->anchor.x, py0 + (py1 - py0) * rect->anchor.y};
        Vec3 moved = object.LocalPosition();
        Vec3 scale = object.LocalScale();
        // The turn about the screen's normal: where the rotation takes the x axis.
        Vec3 xAxis = object.LocalRotation() * Vec3::Right();
        float angle = std::atan2(xAxis.y, xAxis.x), cs = std::cos(angle), sn = std::sin(angle);
        Affine2 local{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, anchor.x + rect->anchoredPosition.x + moved.x,
                      anchor.y + rect->anchoredPosition.y + moved.y};
        map = Multiply(parentMap, local);
        // The pivot becomes the local origin: size 200×50 with pivot (0.5, 0.5) spans -100..100 by
        // -25..25.
        x0 = -rect->pivot.x * rect->size.x;
        y0 = -rect->pivot.y * rect->size.y;
        x1 = x0 + rect->size.x;
        y1 = y0 + rect->size.y;
    }
    if (rect && (node.image || node.text || node.button)) {
        node.toScreen = map;
        node.x0 = x0, node.y0 = y0, node.x1 = x1, node.y1 = y1;
        nodes_.push_back(node);
    }
    for (Object* child : object.Children())
        if (child->ActiveInHierarchy()) Visit(*child, types, map, x0, y0, x1, y1, false);
}

Button* UiLayout::ButtonAt(Vec2 pixel) const {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& n = nodes_[i];
        // Text alone does not catch a press; it falls through to what lies behind.
        if (!n.image && !n.button) continue;
        if (!n.Contains(pixel)) continue;
        Button* button = n.button ? n.button : n.object->GetInParent<Button>();
        // The search ends at the first hit even when its button is not pressable, so nothing
        // beneath gets the press.
        return button && button->IsPressable() ? button : nullptr;
    }
    return nullptr;
}

int UiLayout::Find(const Button* button) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].button == button) return static_cast<int>(i);
    return -1;
}

}  // namespace engine::gfx
