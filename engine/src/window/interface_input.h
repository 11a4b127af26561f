#pragma once
// Presses interface buttons from pointers (mouse and each touch finger) and
// from focus (Tab and the pad's d-pad move it, Enter and the pad's A press).
// A press goes down on the button under the pointer; lifting the pointer
// lets it up wherever the pointer is, and clicks it when still over it. A
// press let go in the same poll it went down in clicks at once but lets the
// button up only at the next poll, so a hold-type button (brake, boost) is
// down for the one frame of a tap quicker than a frame.
// A panel shown over the other buttons (the outermost image around the last
// button that can take the focus) comes first for the focus keys; pointers
// press what they touch, as before.

#include "ui_layout.h"
#include "ui_renderer.h"

#include <array>

namespace engine::gfx {

class InterfaceInput {
public:
    /// Lets up the buttons of the last poll's quick taps; first thing of a
    /// poll, after Validate has dropped buttons that left the interface.
    void BeginPoll();
    /// Pointer ids: 0 for the mouse, 1 + n for touch finger n.
    void PointerDown(int pointer, Vec2 pixel, const UiLayout& layout);
    void PointerUp(int pointer, Vec2 pixel, const UiLayout& layout);
    /// The mouse moved: the button under it is shaded.
    void Hover(Vec2 pixel, const UiLayout& layout);
    /// Tab order: `step` +1 for the next button, −1 for the previous: the front
    /// panel's buttons, then the others, each in drawing order.
    /// Only buttons a pointer could press at their centre take the focus: not
    /// those under another image, scaled to nothing or off the screen.
    void CycleFocus(int step, const UiLayout& layout);
    /// D-pad: the nearest such button in direction (dx, dy), y up; from a
    /// button of the front panel, the nearest of that panel.
    void MoveFocus(float dx, float dy, const UiLayout& layout);
    /// Clicks the focused button; with none focused, the one button of the
    /// front panel (or of the screen, with no panel) that could take the
    /// focus, when there is exactly one.
    void ActivateFocus(const UiLayout& layout);
    /// Forgets presses, hover and focus on buttons that left the interface or
    /// cannot be pressed (the focus also when it could not be focused now, or
    /// when a new front panel came up elsewhere).
    void Validate(const UiLayout& layout);
    ButtonStates States() const;

private:
    struct Press {
        int pointer = -1;
        Button* button = nullptr;
        /// Went down in this poll.
        bool fresh = false;
        /// Let go in the poll it went down in: up at the next poll.
        bool letGo = false;
    };
    std::array<Press, 11> presses_{};
    Button* hovered_ = nullptr;
    Button* focused_ = nullptr;
    /// The front panel at the last Validate, compared only, never followed.
    const Object* frontPanel_ = nullptr;
};

/// Runs a button's click bindings (not its down and up ones) if it can be pressed.
void RunClick(Button& button);

}  // namespace engine::gfx
