/*
 * Places UI rectangles relative to their nearest ancestor rectangle, and runs a button's bindings
 * when it is pressed.
 */
#include <engine/ui.h>

namespace engine {

void RectTransform::ScreenRect(Vec2& origin, Vec2& extent) const {
    // Without an ancestor rectangle, the reference resolution at (0, 0) serves as the parent.
    Vec2 parentOrigin{0, 0};
    Vec2 parentExtent = kReferenceResolution;
    Object* parent = GetObject().Parent();
    for (; parent; parent = parent->Parent())
        if (auto* rect = parent->Get<RectTransform>()) {
            rect->ScreenRect(parentOrigin, parentExtent);
            break;
        }
    Vec2 anchorPoint{parentOrigin.x + parentExtent.x * anchor.x, parentOrigin.y + parentExtent.y * anchor.y};
    extent = size;
    // With the anchor at 100, an offset of 10, width 40 and pivot 0.5, the origin is 90.
    origin = {anchorPoint.x + anchoredPosition.x - size.x * pivot.x,
              anchorPoint.y + anchoredPosition.y - size.y * pivot.y};
}

bool Button::IsPressable() const { return interactable && IsActiveAndEnabled(); }

static void Run(const std::vector<ButtonBinding>& bindings) {
    // A binding may switch this button off; run from a copy of the list.
    std::vector<ButtonBinding> copy = bindings;
    for (const ButtonBinding& b : copy)
        if (b.op.IsValid()) b.op.Call(b.arg);
}

bool Button::Click() {
    if (!IsPressable()) return false;
    // Pressability is tested once, so an onDown binding that disables the button does not stop
    // onUp or onClick.
    Run(onDown);
    Run(onUp);
    Run(onClick);
    return true;
}

void Button::PointerDown() {
    if (IsPressable()) Run(onDown);
}

void Button::PointerUp() {
    if (IsPressable()) Run(onUp);
}

}  // namespace engine
