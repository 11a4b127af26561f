#include <game/level/player_keys.h>

#include <game/core/seams/full_screen_ad.h>
#include <game/combat/bike_control.h>
#include <game/combat/bike_drive_rules.h>
#include <game/level/game_manager.h>
#include <game/level/level_query.h>

#include <engine/input.h>
#include <engine/physics.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <cassert>
#include <cmath>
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

float Approach(float value, float target, float rise, float fall) {
    // Reversing snaps through zero, as a hand does not tilt back slowly first.
    if (target != 0 && value * target < 0) value = 0;
    const bool rising = std::fabs(target) > std::fabs(value);
    return engine::MoveTowards(value, target, rising ? rise : fall);
}

}  // namespace

PlayerKeys::PlayerKeys(engine::World& world, const std::vector<KeyBinding>& bindings, float sensitivity)
    : world_(world), input_(world.GetInput()), sensitivity_(sensitivity) {
    // The settings loader checks the range; a broken caller must not steer with NaN.
    assert(sensitivity > 0 && std::isfinite(sensitivity));
    static_assert(std::size(kActionNames) == kActionCount);
    for (const KeyBinding& binding : bindings) {
        size_t action = 0;
        while (action < kActionCount && kActionNames[action] != binding.action) ++action;
        // The settings loader accepts known actions only.
        assert(action < kActionCount && "unknown key action");
        if (action < kActionCount) keys_[action].push_back(input_.KeyId(binding.key));
    }
    horizontal_ = input_.AxisId("Horizontal");
    vertical_ = input_.AxisId("Vertical");
    stick_ = input_.AxisId("Steer");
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
    level_ = FindLiveLevel(world_);
    // A level starts with the player's hand on the bike: a bump or a knock
    // before the first steering key must not send it across the road
    // unchecked. Another source that tilts takes over from the next frame.
    if (level_) {
        steering_ = true;
        written_ = input_.acceleration.x;
    }
    // A key still held from the last scene presses the new scene's button.
    wasHeld_[kBrake] = wasHeld_[kBoost] = wasHeld_[kStrike] = false;
}

bool PlayerKeys::Held(ActionIndex action) const {
    for (int key : keys_[action])
        if (input_.Key(key)) return true;
    return false;
}

bool PlayerKeys::Pressed(ActionIndex action) const {
    for (int key : keys_[action])
        if (input_.KeyDown(key)) return true;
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

float PlayerKeys::HandTilt() const {
    const BikeControl* bike = level_ && !level_->IsDestroyed() ? level_->Bike_Control : nullptr;
    if (!bike || bike->IsDestroyed() || !bike->Body() || bike->crash || !bike->activeControl) return ask_;
    const engine::Vec3 velocity = bike->Body()->Velocity();
    const drive::HandFeel feel{.heading = bike->GetObject().Forward().x,
                               .turnRate = bike->Body()->AngularVelocity().y,
                               .across = velocity.x,
                               .along = velocity.z};
    const float most = kSideSpeed * sensitivity_;
    return drive::HandTilt(ask_ * most, most, feel);
}

void PlayerKeys::UpdateSteering(float dt) {
    const float keys = (Held(kSteerRight) ? 1.0f : 0.0f) - (Held(kSteerLeft) ? 1.0f : 0.0f);
    const float stick = engine::Clamp(input_.Axis(stick_), -1.0f, 1.0f);
    const float target = keys != 0 ? keys : (std::isfinite(stick) ? stick : 0.0f);
    ask_ = Approach(ask_, target, kSteerRise * dt, kSteerFall * dt);
    // Another source (the bot, a script's tilt, a phone's sensor) that moved
    // the tilt since the keys last wrote it has the tilt until they ask again.
    if (steering_ && input_.acceleration.x != written_) steering_ = false;
    if (ask_ != 0) steering_ = true;
    if (!steering_) return;
    written_ = engine::Clamp(HandTilt(), -1.0f, 1.0f);
    input_.acceleration.x = written_;
    input_.SetAxis(horizontal_, written_);
    // Outside a level the ask is the tilt, and it lets go once it is back at
    // zero; in one the hand stays on the bike and keeps it on its line.
    if (!level_ && written_ == 0 && ask_ == 0) steering_ = false;
}

void PlayerKeys::Update(float dt) {
    // A full-screen advertisement takes the keys while it covers the game.
    if (seams::FullScreenAdUp()) return;
    UpdateSteering(dt);

    const float throttle = (Held(kBoost) ? 1.0f : 0.0f) - (Held(kBrake) ? 1.0f : 0.0f);
    // As with the tilt, idle keys leave the axis to the pad but write the zero once.
    if (throttle != 0 || lastThrottle_ != 0) input_.SetAxis(vertical_, throttle);
    lastThrottle_ = throttle;

    Hold(brake_, kBrake);
    Hold(boost_, kBoost);
    Hold(strike_, kStrike);

    if (Pressed(kSwitchWeapon) && switchWeapon_) switchWeapon_->Click();
    if (Pressed(kPause)) TogglePause();
}

}  // namespace game
