#pragma once
// Interface objects as data the scene holds: rectangles laid out from a
// 1280×720 reference, images with a fill amount, texts and buttons. A window
// draws them and feeds pointer, touch, key and pad presses into Button; tests
// and scripts press buttons directly.

#include <engine/object.h>

#include <string>
#include <vector>

namespace engine {

/// Reference size of the interface, in interface units.
inline constexpr Vec2 kReferenceResolution{1280, 720};

/// Placement of an interface object inside its parent's rectangle.
class RectTransform : public ComponentOf<RectTransform> {
public:
    static constexpr const char* kTypeName = "RectTransform";
    /// Point of the parent rectangle (0..1 each way, 0,0 bottom left) the object hangs from.
    Vec2 anchor{0.5f, 0.5f};
    /// Point of this rectangle (0..1) placed at the anchor.
    Vec2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchor, interface units.
    Vec2 anchoredPosition{};
    /// Width and height, interface units.
    Vec2 size{100, 100};
    /// Of a root rectangle (a canvas): canvases draw, and take presses, in
    /// increasing draw order, and in creation order within one order.
    int drawOrder = 0;

    float Width() const { return size.x; }
    /// Bottom-left corner and size in reference units of the whole screen.
    void ScreenRect(Vec2& origin, Vec2& extent) const;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public ComponentOf<Image> {
public:
    static constexpr const char* kTypeName = "Image";
    Color color = Color::White();
    /// Name of the picture drawn, empty for a plain rectangle.
    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    /// Part shown, 0 … 1, for filled images.
    float fillAmount = 1;
};

enum class TextAlign { Left, Center, Right };

class Text : public ComponentOf<Text> {
public:
    static constexpr const char* kTypeName = "Text";
    std::string text;
    Color color = Color::White();
    int fontSize = 24;
    TextAlign align = TextAlign::Center;
};

/// An operation bound to a button event, with its argument; resolved when the scene is built.
struct ButtonBinding {
    BoundOperation op;
    Arg arg;
};

class Button : public ComponentOf<Button> {
public:
    static constexpr const char* kTypeName = "Button";
    bool interactable = true;
    /// Run on a completed click (press and release over the button).
    std::vector<ButtonBinding> onClick;
    /// Run when a pointer goes down on / comes up from the button (hold-type buttons).
    std::vector<ButtonBinding> onDown;
    std::vector<ButtonBinding> onUp;

    /// True when a player could press it now: object active, component enabled, interactable.
    bool IsPressable() const;
    /// A whole click as a player makes it: down, up, click. False (nothing run) when not pressable.
    bool Click();
    void PointerDown();
    void PointerUp();
};

}  // namespace engine
