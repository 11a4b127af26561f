#pragma once
// Keyboard, game pads and the accelerometer, written into the world's Input:
// keys by name (SDL's key names in lower case: "page up", "space", "g",
// "left shift"; pad buttons as "pad a", "pad start" …; the pad's start and
// the phone's back key also hold "escape"), the pad's left stick as the axes
// "Steer" (across, −1 … 1) and "Vertical" (with the triggers), and the
// accelerometer's tilt in input.acceleration (x −1 … 1 steers). The keyboard
// writes keys only: the game turns the bound keys and the stick into tilt and
// throttle, in a window and headless alike, so a script's keys act as the
// keyboard's do. Devices at rest leave the values as they are, so a script
// can drive them with a window open.

#include <engine/input.h>
#include <engine/window.h>

#include <SDL.h>

#include <array>
#include <unordered_map>

namespace engine::gfx {

class InputDevices {
public:
    void Open(const WindowConfig& config);
    void Close();
    /// Handles a key, pad or device event; false for events it does not take.
    bool HandleEvent(const SDL_Event& event, Input& input);
    /// Releases every key (the window lost focus).
    void ReleaseAll(Input& input);
    /// Writes tilt and axes after the frame's events.
    void Update(Input& input);

private:
    int KeyIdOf(SDL_Keycode key, Input& input);
    void Bind(Input& input);
    float StickValue(float raw) const;

    float sensitivity_ = 1, deadZone_ = 0.1f;
    Input* bound_ = nullptr;
    std::unordered_map<SDL_Keycode, int> keyIds_;
    std::array<int, SDL_CONTROLLER_BUTTON_MAX> padKeyIds_{};
    int escapeId_ = -1, stickId_ = -1, verticalId_ = -1;
    bool escapeKey_ = false, escapePad_ = false;
    std::array<SDL_GameController*, 4> pads_{};
    SDL_Sensor* accelerometer_ = nullptr;
    float lastStick_ = 0, lastVertical_ = 0;
    bool subsystems_ = false;
};

}  // namespace engine::gfx
