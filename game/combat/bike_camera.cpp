/*
 * Places the camera for the bike in target and links the player's controls and display to that
 * bike. Each frame OnFrameStep fetches the bike's components again, handles the shortcut keys,
 * then picks one of three behaviours: watch a fallen rider, chase from behind, or sit at one of
 * the bike's fixed views. Switch selects between the last two, 0 being the chase. ShowBikeUI and
 * the Bike... operations are not called from the frame step; they are registered by name and work
 * on the bike script fetched last.
 */
#include <game/combat/bike_camera.h>

#include <game/combat/bike_animation.h>
#include <game/combat/bike_control.h>
#include <game/combat/bike_drive_rules.h>

#include <engine/input.h>
#include <engine/world.h>

#include <fmt/format.h>

#include <string_view>

namespace game {

using engine::Quat;
using engine::Vec3;

namespace {

// Upward push of the reset shortcut, and how long it stays unavailable after use.
constexpr float kRestForce = 500000;
constexpr float kRestCoolDown = 2;

// Writes `value` only when it differs, so an unchanged display costs no copy.
void SetText(engine::Text* text, std::string_view value, engine::Color color) {
    // A display without this text element is allowed; the call then does nothing.
    if (!text) return;
    if (text->text != value) text->text.assign(value.data(), value.size());
    text->color = color;
}

}  // namespace

void BikeCamera::RegisterOperations(engine::ComponentType& type) {
    type.Add("CameraSwitch", &BikeCamera::CameraSwitch);
    type.Add("RestBike", &BikeCamera::RestBike);
    type.Add("PoliceLightSwitch", &BikeCamera::PoliceLightSwitch);
    type.Add("ShowBikeUI", &BikeCamera::ShowBikeUI);
    // Throttle and steering are parts of a full input, -1 to 1 like the tilt.
    type.Add("BikeAccelForward", &BikeCamera::BikeAccelForward).Range(-1, 1);
    type.Add("BikeAccelBack", &BikeCamera::BikeAccelBack).Range(-1, 1);
    type.Add("BikeSteer", &BikeCamera::BikeSteer).Range(-1, 1);
    type.Add("BikeHandBrake", &BikeCamera::BikeHandBrake);
    type.Add("BikeShift", &BikeCamera::BikeShift);
}

void BikeCamera::OnStart() {
    camera_ = GetObject().Get<engine::Camera>();
    engine::Input& input = GetWorld().GetInput();
    // Resolved before the target check, so the shortcuts also work when a target is assigned after
    // the start.
    keyG_ = input.KeyId("g");
    keyR_ = input.KeyId("r");
    keyE_ = input.KeyId("e");
    keyC_ = input.KeyId("c");
    if (!target) return;
    bikeScript = target->Get<BikeControl>();
    myRigidbody = target->Get<engine::RigidBody>();
    if (bikeScript) {
        cameraSwitchView = bikeScript->bikeSetting.cameraSwitchView;
        BikerMan = bikeScript->bikeSetting.bikerMan;
    }
}

void BikeCamera::OnFrameStep(float dt) {
    if (!target) return;
    // The level controller may point the camera at another bike at any time.
    bikeScript = target->Get<BikeControl>();
    myRigidbody = target->Get<engine::RigidBody>();

    engine::World& world = GetWorld();
    const engine::Input& input = world.GetInput();
    if (input.KeyDown(keyG_)) RestBike();
    if (input.KeyDown(keyR_) && world.ActiveScene()) world.LoadScene(world.ActiveScene()->name);
    if (input.KeyDown(keyE_)) PoliceLightSwitch();
    if (input.KeyDown(keyC_)) CameraSwitch();

    // Counted down after the shortcuts, so a reset made in this frame already loses one dt of its
    // cooldown.
    restTime = engine::MoveTowards(restTime, 0, dt);

    // Without a bike script the field of view is the one for standing still.
    const float bikeSpeed = bikeScript ? bikeScript->speed : 0.0f;
    if (camera_) camera_->fieldOfView = drive::ChaseFieldOfView(bikeSpeed);

    engine::Object& self = GetObject();
    // Returns before the follow code, so during a crash the camera stays where it is and only
    // turns towards the body.
    if (bikeScript && bikeScript->crash) {
        // The fallen rider is his ragdoll: the rider object itself stays where
        // he left the bike, while the body is thrown on down the road.
        if (BikerMan) {
            const BikeAnimation* rider = BikerMan->Get<BikeAnimation>();
            const Vec3 body = rider ? rider->BodyPosition() : BikerMan->Position();
            self.SetRotation(Quat::LookRotation(body - self.Position()));
        }
        return;
    }

    if (Switch == 0) {
        // Only the heading is smoothed, and yVelocity carries the smoothing speed from frame to
        // frame. The position below is computed from that heading, so in a turn the camera swings
        // round behind the bike at a fixed distance.
        const float heading =
            engine::SmoothDampAngle(self.EulerAngles().y, target->EulerAngles().y, yVelocity, smooth, dt);
        const Quat rotation = Quat::Euler(Angle, heading, 0);
        self.SetRotation(rotation);
        // Starts at a point height above the bike and steps back along the view direction. With
        // Angle and heading 0, height 2 and distance 5 the offset is (0, 2, -5); a downward tilt
        // raises the camera further.
        self.SetPosition(target->Position() + Vec3{0, height, 0} + rotation * -Vec3::Forward() * distance);
        return;
    }

    // Switch 1 is the first view, index 0. A missing or null view leaves the camera where it is.
    const size_t view = static_cast<size_t>(Switch - 1);
    if (view < cameraSwitchView.size() && cameraSwitchView[view]) {
        engine::Object& v = *cameraSwitchView[view];
        self.SetPosition(v.Position());
        // The position snaps to the view while the rotation eases in: at dt 0.02 the factor is
        // 0.1, a tenth of the remaining turn per frame.
        self.SetRotation(engine::Slerp(self.Rotation(), v.Rotation(), 5 * dt));
    }
}

void BikeCamera::CameraSwitch() {
    ++Switch;
    // Switch runs from 0 to the number of views, both included. Two views give 0, 1, 2, 0; with
    // none it stays at the chase.
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera::RestBike() {
    // The exact test against 0 works because the countdown in OnFrameStep stops at its target.
    // Until then a further press is ignored.
    if (restTime != 0 || !myRigidbody || !target) return;
    myRigidbody->AddForce({0, kRestForce, 0});
    // Keeps the heading but drops pitch and roll, so a bike lying on its side comes upright facing
    // the same way.
    myRigidbody->MoveRotation(Quat::Euler(0, target->EulerAngles().y, 0));
    restTime = kRestCoolDown;
}

void BikeCamera::PoliceLightSwitch() {
    // No bike in this game carries police lights; the shortcut only keeps its
    // state so a later light component can read it.
    PLValue = PLValue == 0 ? 1 : 0;
}

void BikeCamera::ShowBikeUI() {
    if (!bikeScript) return;
    const BikeControl& bike = *bikeScript;
    gearst = bike.currentGear;

    if (BikeUI.speedText) {
        // The cast drops the fraction, so 87.9 shows as 87. format_to_n adds no terminating zero;
        // the length comes from the returned end pointer.
        const auto r = fmt::format_to_n(speedBuffer_, sizeof speedBuffer_, "{}", static_cast<int>(bike.speed));
        SetText(BikeUI.speedText, {speedBuffer_, static_cast<size_t>(r.out - speedBuffer_)}, BikeUI.speedText->color);
    }

    if (BikeUI.GearText) {
        // Twelve characters hold any 32-bit int, the longest being "-2147483648" with 11.
        char digits[12];
        const auto r = fmt::format_to_n(digits, sizeof digits, "{}", gearst);
        const std::string_view number(digits, static_cast<size_t>(r.out - digits));
        // An automatic bike shows N whenever its speed is 1 or less, whatever the gear: gear 2 at
        // 0.5 reads N, gear 2 at 30 reads 2, and gear 0 at 5 reads R.
        if (bike.bikeSetting.automaticGear) {
            if (gearst >= 1 && bike.speed > 1) SetText(BikeUI.GearText, number, engine::Color::Green());
            else if (bike.speed > 1) SetText(BikeUI.GearText, "R", engine::Color::Red());
            else SetText(BikeUI.GearText, "N", engine::Color::White());
        } else if (bike.NeutralGear) {
            // Tested before the gear number, so neutral wins over whichever gear is stored.
            SetText(BikeUI.GearText, "N", engine::Color::White());
        } else if (gearst == 0) {
            SetText(BikeUI.GearText, "R", engine::Color::Red());
        } else {
            SetText(BikeUI.GearText, number, engine::Color::Green());
        }
    }

    // Stored with its own sign and negated only when the needle is turned, so readers of thisAngle
    // get the plain tachometer angle.
    thisAngle = drive::TachometerAngle(bike.motorRPM);
    if (BikeUI.tachometerNeedle)
        BikeUI.tachometerNeedle->GetObject().SetLocalRotation(Quat::AngleAxis(-thisAngle, Vec3::Forward()));
    // Scales the bar in x only, as a part of 100: a powerShift of 40 draws it at 0.4 of its width.
    if (BikeUI.barShiftGUI) BikeUI.barShiftGUI->GetObject().SetLocalScale({bike.powerShift / 100, 1, 1});
}

// Like the four operations below, this only stores the value on the bike script, where it stays
// until the next call; with no bike the input is dropped.
void BikeCamera::BikeAccelForward(float amount) {
    if (bikeScript) bikeScript->accelFwd = amount;
}
void BikeCamera::BikeAccelBack(float amount) {
    if (bikeScript) bikeScript->accelBack = amount;
}
void BikeCamera::BikeSteer(float amount) {
    if (bikeScript) bikeScript->steerAmount = amount;
}
void BikeCamera::BikeHandBrake(bool flag) {
    if (bikeScript) bikeScript->brake = flag;
}
void BikeCamera::BikeShift(bool flag) {
    if (bikeScript) bikeScript->shift = flag;
}

}  // namespace game
