#pragma once
// Input as data: device tilt, named axes and keys. A source (the window's
// devices, the runner's script, a test) writes it before the frame; game code
// reads it. Axis and key names are resolved to ids once, not every frame.

#include <engine/math.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Input {
public:
    /// Device acceleration in g; the game steers with x (−1 … 1 is a full tilt).
    Vec3 acceleration{};

    /// Id of the axis named `name` ("Horizontal", "Vertical"), created on first use.
    int AxisId(std::string_view name);
    /// Id of the key named `name` ("page up", "space", "g"), created on first use.
    int KeyId(std::string_view name);
    /// Id of an existing axis or key, or -1.
    int FindAxis(std::string_view name) const;
    int FindKey(std::string_view name) const;

    float Axis(int id) const { return axes_[id].value; }
    void SetAxis(int id, float value) { axes_[id].value = value; }
    /// Down this frame: held now, or pressed since the previous frame and let
    /// go already, so a tap quicker than a frame is held for one frame.
    bool Key(int id) const { return keys_[id].down || keys_[id].pressed; }
    /// Went down since the previous frame, even when it is up again already
    /// (a tap quicker than a frame still counts once).
    bool KeyDown(int id) const { return keys_[id].pressed; }
    void SetKey(int id, bool down) {
        KeyState& key = keys_[id];
        if (down && !key.down) key.pressed = true;
        key.down = down;
    }

    /// Called by the World at the end of a frame: the presses of this frame are used up.
    void EndFrame();

private:
    struct AxisState { std::string name; float value = 0; };
    struct KeyState { std::string name; bool down = false, pressed = false; };
    std::vector<AxisState> axes_;
    std::vector<KeyState> keys_;
};

}  // namespace engine
