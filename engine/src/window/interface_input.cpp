#include "interface_input.h"

#include <cmath>

namespace engine::gfx {

namespace {

Vec2 Centre(const UiNode& n) { return n.toScreen.Apply({(n.x0 + n.x1) * 0.5f, (n.y0 + n.y1) * 0.5f}); }

bool Pressable(const UiNode& n) { return n.button && n.button->IsPressable(); }

// The focus goes only where a pointer could press: a button under a panel,
// scaled down to nothing while it pops in, or moved off the screen is passed over.
bool Focusable(const UiNode& n, const UiLayout& layout) {
    if (!Pressable(n)) return false;
    const Vec2 centre = Centre(n);
    if (!(centre.x >= 0 && centre.y >= 0 && centre.x <= layout.PixelWidth() && centre.y <= layout.PixelHeight()))
        return false;
    return layout.ButtonAt(centre) == n.button;
}

}  // namespace

void RunClick(Button& button) {
    if (!button.IsPressable()) return;
    // A binding may switch the button off or change its list: run from a copy.
    std::vector<ButtonBinding> bindings = button.onClick;
    for (const ButtonBinding& b : bindings)
        if (b.op.IsValid()) b.op.Call(b.arg);
}

void InterfaceInput::BeginPoll() {
    for (Press& p : presses_) {
        if (p.letGo) {
            Button* button = p.button;
            p = {};
            button->PointerUp();
        }
        p.fresh = false;
    }
}

void InterfaceInput::PointerDown(int pointer, Vec2 pixel, const UiLayout& layout) {
    Button* button = layout.ButtonAt(pixel);
    if (!button) return;
    for (Press& p : presses_)
        if (p.pointer < 0) {
            p = {pointer, button, /*fresh=*/true, /*letGo=*/false};
            button->PointerDown();
            return;
        }
}

void InterfaceInput::PointerUp(int pointer, Vec2 pixel, const UiLayout& layout) {
    for (Press& p : presses_) {
        if (p.pointer != pointer || p.letGo) continue;
        Button* button = p.button;
        const bool over = layout.ButtonAt(pixel) == button;
        if (p.fresh) {
            p.letGo = true;
        } else {
            p = {};
            button->PointerUp();
        }
        if (over) RunClick(*button);
    }
}

void InterfaceInput::Hover(Vec2 pixel, const UiLayout& layout) { hovered_ = layout.ButtonAt(pixel); }

void InterfaceInput::CycleFocus(int step, const UiLayout& layout) {
    const auto& nodes = layout.Nodes();
    const int count = static_cast<int>(nodes.size());
    if (count == 0) return;
    int start = focused_ ? layout.Find(focused_) : (step > 0 ? -1 : count);
    for (int k = 1; k <= count; ++k) {
        int i = ((start + step * k) % count + count) % count;
        if (Focusable(nodes[static_cast<size_t>(i)], layout)) {
            focused_ = nodes[static_cast<size_t>(i)].button;
            return;
        }
    }
}

void InterfaceInput::MoveFocus(float dx, float dy, const UiLayout& layout) {
    int from = focused_ ? layout.Find(focused_) : -1;
    if (from < 0) {
        CycleFocus(1, layout);
        return;
    }
    const Vec2 origin = Centre(layout.Nodes()[static_cast<size_t>(from)]);
    Button* best = nullptr;
    float bestScore = 1e30f;
    for (const UiNode& n : layout.Nodes()) {
        if (n.button == focused_ || !Focusable(n, layout)) continue;
        Vec2 d = Centre(n) - origin;
        float along = d.x * dx + d.y * dy;
        if (along <= 1) continue;
        float across = std::fabs(d.x * dy - d.y * dx);
        // Straight ahead beats nearer but far to the side.
        float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = n.button;
    }
    if (best) focused_ = best;
}

void InterfaceInput::ActivateFocus(const UiLayout& layout) {
    if (focused_) {
        if (focused_->IsPressable()) focused_->Click();
        return;
    }
    // With nothing focused, a panel's one choice (OK, RIDE, CONTINUE) is what
    // Enter means; among several it presses none and the player picks with Tab.
    Button* only = nullptr;
    for (const UiNode& n : layout.Nodes()) {
        if (n.button == only || !Focusable(n, layout)) continue;
        if (only) return;
        only = n.button;
    }
    if (only) only->Click();
}

void InterfaceInput::Validate(const UiLayout& layout) {
    auto present = [&](const Button* b) {
        int i = layout.Find(b);
        return i >= 0 && b->IsPressable();
    };
    for (Press& p : presses_)
        if (p.pointer >= 0 && !present(p.button)) p = {};
    if (hovered_ && !present(hovered_)) hovered_ = nullptr;
    if (focused_) {
        const int i = layout.Find(focused_);
        if (i < 0 || !Focusable(layout.Nodes()[static_cast<size_t>(i)], layout)) focused_ = nullptr;
    }
}

ButtonStates InterfaceInput::States() const {
    ButtonStates s;
    for (const Press& p : presses_)
        if (p.pointer >= 0) s.pressed = p.button;
    s.hovered = hovered_;
    s.focused = focused_;
    return s;
}

}  // namespace engine::gfx
