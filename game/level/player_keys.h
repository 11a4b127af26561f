#pragma once
// The player's keys as the game's actions, from the key bindings of the
// settings. Steering stands in for a phone's tilt as a hand gives it: a
// steering key (or the pad's stick, the "Steer" axis) asks the bike across
// the road, rising and falling over a short time and scaled by the tilt
// sensitivity, and the hand tilts the device to ride there; let go, it
// straightens the bike and holds its line, from the start of a level, until
// another source (the riding bot, a script's tilt, a phone's sensor) tilts. The tilt also moves the
// "Horizontal" axis, which the simple control scheme steers with. Brake,
// boost and strike hold the heads-up display's buttons down while their key
// is held, and boost and brake are also the "Vertical" axis (forward, back),
// the simple scheme's throttle; switch_weapon clicks the weapon switch; pause
// opens the pause panel, or closes it when it is open. It runs before each
// frame, after the devices were read, in the window and headless alike.

#include <game/core/settings.h>

#include <array>
#include <vector>

namespace engine {
class Button;
class Input;
class World;
}  // namespace engine

namespace game {

class GameManager;

class PlayerKeys {
public:
    /// How fast a held steering key asks for more, per second (a full ask in 0.2 s).
    static constexpr float kSteerRise = 5;
    /// How fast the ask falls back once the key is let go, per second (0.05 s).
    static constexpr float kSteerFall = 20;
    /// Sideways speed a full ask rides across the road at sensitivity 1,
    /// world units per second: a lane (4 units) in about a second.
    static constexpr float kSideSpeed = 4.5f;

    /// Resolves the keys of `bindings` in `world`'s input, once; `sensitivity`
    /// (> 0) scales the steering. `world` must outlive this.
    PlayerKeys(engine::World& world, const std::vector<KeyBinding>& bindings, float sensitivity = 1);

    /// Finds the level's buttons and controller in the active scene; call after every
    /// scene load. Outside a level the buttons stay unbound and only steering acts.
    void BindScene();
    /// Reads the keys and drives tilt and buttons; `dt` real seconds since the last call.
    void Update(float dt);

    /// How far the keys and stick ask across the road now, −1 … 1.
    float Steer() const { return ask_; }

private:
    enum ActionIndex { kSteerLeft, kSteerRight, kBrake, kBoost, kStrike, kSwitchWeapon, kPause, kActionCount };

    /// A key of `action` is down this frame (a tap quicker than a frame included).
    bool Held(ActionIndex action) const;
    /// A key of `action` went down since the last frame.
    bool Pressed(ActionIndex action) const;
    /// The tilt that gives the ask: the hand's on a riding bike, else the ask itself.
    float HandTilt() const;
    void UpdateSteering(float dt);
    void Hold(engine::Button* button, ActionIndex action);
    void TogglePause();

    engine::World& world_;
    engine::Input& input_;
    std::array<std::vector<int>, kActionCount> keys_;
    std::array<bool, kActionCount> wasHeld_{};
    int horizontal_ = -1, vertical_ = -1, stick_ = -1;
    float sensitivity_ = 1;
    float ask_ = 0;
    /// The keys steer (since a level began or a key or the stick asked) until another source changes the tilt.
    bool steering_ = false;
    float written_ = 0;
    float lastThrottle_ = 0;
    engine::Button* brake_ = nullptr;
    engine::Button* boost_ = nullptr;
    engine::Button* strike_ = nullptr;
    engine::Button* switchWeapon_ = nullptr;
    GameManager* level_ = nullptr;
};

}  // namespace game
