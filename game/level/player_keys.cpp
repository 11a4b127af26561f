#include <game/level/player_keys.h>

#include <game/level/game_manager.h>

#include <engine/input.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <cassert>
#include <iterator>
#include <string_view>

namespace game {

namespace {

// The settings' action names, in the order of PlayerKeys::ActionIndex.
constexpr std::string_view kActionNames[] = {"steer_left", "steer_right",   "brake", "boost",
                                             "strike",     "switch_weapon", "pause"};

// Heads-up display buttons the keys hold or click; the combat HUD calls the
// strike button "HitButton".
constexpr const char* kBrakeButton = "BrakeButton";
constexpr const char* kBoostButton = "BoostButton";
constexpr const char* kStrikeButton = "HitButton";
constexpr const char* kSwitchWeaponButton = "WeaponSwitchButton";

float Approach(float value, float target, float step) {
    // Reversing snaps through zero, as a hand does not tilt back slowly first;
    // the window eases its own keyboard tilt the same way.
    if (target != 0 && value * target < 0) value = 0;
    return engine::MoveTowards(value, target, step);
}

}  // namespace

PlayerKeys::PlayerKeys(engine::World& world, const std::vector<KeyBinding>& bindings)
    : world_(world), input_(world.GetInput()) {
    static_assert(std::size(kActionNames) == kActionCount);
    for (const KeyBinding& binding : bindings) {
        size_t action = 0;
        while (action < kActionCount && kActionNames[action] != binding.action) ++action;
        // The settings loader accepts known actions only.
        assert(action < kActionCount && "unknown key action");
        if (action < kActionCount) keys_[action].push_back(input_.KeyId(binding.key));
    }
    horizontal_ = input_.AxisId("Horizontal");
}

void PlayerKeys::BindScene() {
    brake_ = boost_ = strike_ = switchWeapon_ = nullptr;
    level_ = nullptr;
    const engine::Scene* scene = world_.ActiveScene();
    if (!scene) return;
    const engine::ComponentType* buttonType = &engine::Button::StaticType();
    for (engine::Component* c : world_.LiveComponents()) {
        if (c->IsDestroyed() || c->GetObject().GetScene() != scene) continue;
        if (&c->Type() != buttonType) continue;
        auto* button = static_cast<engine::Button*>(c);
        const std::string& name = c->GetObject().Name();
        // Hidden buttons are bound too: the weapon switch shows up later in a level.
        if (!brake_ && name == kBrakeButton) brake_ = button;
        else if (!boost_ && name == kBoostButton) boost_ = button;
        else if (!strike_ && name == kStrikeButton) strike_ = button;
        else if (!switchWeapon_ && name == kSwitchWeaponButton) switchWeapon_ = button;
    }
    GameManager* gm = GameManager::instance;
    if (gm && !gm->IsDestroyed() && gm->GetObject().GetScene() == scene) level_ = gm;
    // A key still held from the last scene presses the new scene's button.
    wasHeld_[kBrake] = wasHeld_[kBoost] = wasHeld_[kStrike] = false;
}

bool PlayerKeys::Held(ActionIndex action) const {
    for (int key : keys_[action])
        if (input_.Key(key)) return true;
    return false;
}

void PlayerKeys::Hold(engine::Button* button, ActionIndex action) {
    const bool held = Held(action);
    if (held == wasHeld_[action]) return;
    wasHeld_[action] = held;
    if (!button) return;
    if (held) button->PointerDown();
    else button->PointerUp();
}

void PlayerKeys::TogglePause() {
    // Pause reaches into the bike, which the controller picks when the level starts.
    if (!level_ || level_->IsDestroyed() || !level_->Bike_Control) return;
    const bool open = level_->PausePanel && level_->PausePanel->ActiveInHierarchy();
    level_->Pause(!open);
}

void PlayerKeys::Update(float dt) {
    const float target = (Held(kSteerRight) ? 1.0f : 0.0f) - (Held(kSteerLeft) ? 1.0f : 0.0f);
    const float last = steer_;
    steer_ = Approach(steer_, target, kSteerRate * dt);
    // Idle keys leave the tilt alone (the devices or a script may be steering)
    // but write the zero once when they let go.
    if (steer_ != 0 || last != 0) {
        input_.acceleration.x = steer_;
        input_.SetAxis(horizontal_, steer_);
    }

    Hold(brake_, kBrake);
    Hold(boost_, kBoost);
    Hold(strike_, kStrike);

    const bool switchHeld = Held(kSwitchWeapon);
    if (switchHeld && !wasHeld_[kSwitchWeapon] && switchWeapon_) switchWeapon_->Click();
    wasHeld_[kSwitchWeapon] = switchHeld;

    const bool pauseHeld = Held(kPause);
    if (pauseHeld && !wasHeld_[kPause]) TogglePause();
    wasHeld_[kPause] = pauseHeld;
}

}  // namespace game
