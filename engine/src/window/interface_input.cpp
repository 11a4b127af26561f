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

bool Within(const Object* object, const Object* ancestor) {
    for (; object; object = object->Parent())
        if (object == ancestor) return true;
    return false;
}

// A panel shown over the screen's other buttons (a help, a pause menu, a
// pop-up) is drawn after them and holds its own: it is the outermost image
// around the last button that could take the focus. Buttons drawn after a
// page's card (arrows beside a picture) keep the card from counting as one.
const Object* FrontPanel(const UiLayout& layout) {
    const auto& nodes = layout.Nodes();
    int last = static_cast<int>(nodes.size()) - 1;
    while (last >= 0 && !Focusable(nodes[static_cast<size_t>(last)], layout)) --last;
    if (last < 0) return nullptr;
    const Object* button = nodes[static_cast<size_t>(last)].object;
    const Object* panel = nullptr;
    // An ancestor's node comes before its descendants', outer ones first.
    for (int i = last - 1; i >= 0; --i) {
        const UiNode& n = nodes[static_cast<size_t>(i)];
        if (n.image && !n.button && Within(button, n.object)) panel = n.object;
    }
    return panel;
}

// The panel's button that could take the focus when it is the only one there
// (the whole screen's without a panel), or null.
Button* OnlyChoice(const UiLayout& layout, const Object* panel) {
    Button* only = nullptr;
    for (const UiNode& n : layout.Nodes()) {
        if (n.button == only || (panel && !Within(n.object, panel)) || !Focusable(n, layout)) continue;
        if (only) return nullptr;
        only = n.button;
    }
    return only;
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
    const Object* panel = FrontPanel(layout);
    auto inPanel = [&](int i) { return panel && Within(nodes[static_cast<size_t>(i)].object, panel); };
    // The order runs through the front panel's buttons, then the others, each
    // in drawing order: slot s < count stands for node s inside the panel,
    // slot count + s for node s outside it. From nothing, either way starts
    // in the panel: Shift+Tab at its last button.
    const int slots = 2 * count;
    int start = step > 0 ? -1 : count;
    if (const int f = focused_ ? layout.Find(focused_) : -1; f >= 0) start = inPanel(f) ? f : count + f;
    for (int k = 1; k <= slots; ++k) {
        const int s = ((start + step * k) % slots + slots) % slots;
        const int i = s % count;
        if (inPanel(i) != (s < count) || !Focusable(nodes[static_cast<size_t>(i)], layout)) continue;
        focused_ = nodes[static_cast<size_t>(i)].button;
        return;
    }
}

void InterfaceInput::MoveFocus(float dx, float dy, const UiLayout& layout) {
    int from = focused_ ? layout.Find(focused_) : -1;
    if (from < 0) {
        CycleFocus(1, layout);
        return;
    }
    const UiNode& origin = layout.Nodes()[static_cast<size_t>(from)];
    // A pad player in a panel stays in it: its edge does not lead to the buttons around it.
    const Object* panel = FrontPanel(layout);
    if (panel && !Within(origin.object, panel)) panel = nullptr;
    const Vec2 centre = Centre(origin);
    Button* best = nullptr;
    float bestScore = 1e30f;
    for (const UiNode& n : layout.Nodes()) {
        if (n.button == focused_ || (panel && !Within(n.object, panel)) || !Focusable(n, layout)) continue;
        Vec2 d = Centre(n) - centre;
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
    if (Button* only = OnlyChoice(layout, FrontPanel(layout))) only->Click();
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
    // A panel that comes up takes the focus from the buttons it is shown over,
    // so the next Tab starts in it (the pause button's focus moves into the pause menu).
    const Object* panel = FrontPanel(layout);
    if (panel == frontPanel_) return;
    frontPanel_ = panel;
    if (panel && focused_ && !Within(&focused_->GetObject(), panel))
        focused_ = nullptr;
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
