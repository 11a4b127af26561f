#pragma once
// The player's keys as the game's actions, from the key bindings of the
// settings: steering tilts the device as a hand would (and moves the
// "Horizontal" axis, which the simple control scheme steers with); brake,
// boost and strike hold the heads-up display's buttons down while their key
// is held; switch_weapon clicks the weapon switch; pause opens the pause
// panel, or closes it when it is open. It runs before each frame, after the
// devices were read, in the window and headless alike.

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
    /// How fast a held steering key tilts towards full and back, per real second.
    static constexpr float kSteerRate = 4;

    /// Resolves the keys of `bindings` in `world`'s input, once. `world` must outlive this.
    PlayerKeys(engine::World& world, const std::vector<KeyBinding>& bindings);

    /// Finds the level's buttons and controller in the active scene; call after every
    /// scene load. Outside a level the buttons stay unbound and only steering acts.
    void BindScene();
    /// Reads the keys and drives tilt and buttons; `dt` real seconds since the last call.
    void Update(float dt);

    /// The steering tilt the keys give now, −1 … 1.
    float Steer() const { return steer_; }

private:
    enum ActionIndex { kSteerLeft, kSteerRight, kBrake, kBoost, kStrike, kSwitchWeapon, kPause, kActionCount };

    bool Held(ActionIndex action) const;
    void Hold(engine::Button* button, ActionIndex action);
    void TogglePause();

    engine::World& world_;
    engine::Input& input_;
    std::array<std::vector<int>, kActionCount> keys_;
    std::array<bool, kActionCount> wasHeld_{};
    int horizontal_ = -1;
    float steer_ = 0;
    engine::Button* brake_ = nullptr;
    engine::Button* boost_ = nullptr;
    engine::Button* strike_ = nullptr;
    engine::Button* switchWeapon_ = nullptr;
    GameManager* level_ = nullptr;
};

}  // namespace game
