/*
 * Drives the player bike by turning input into motor torque, braking, steering, gear changes,
 * boost, lean and sound. Creation builds two wheel colliders, front then rear, and the later steps
 * index them in that order. The frame step reads input and leans the visible model, while the
 * physics step runs controls, gear choice, wanted RPM, wheels, motor torque, engine sound and body
 * settings in sequence. The wheels must come before the motor, because they gather the RPM
 * samples, set the brake torque and pick the torque the motor then uses. Both steps share speed,
 * steer, crash and shifting, and the trigger handlers of the same class change brake,
 * activeControl and the health.
 */
#include <game/combat/bike_control.h>

#include <game/combat/bike_animation.h>
#include <game/combat/bike_drive_rules.h>

#include <engine/input.h>
#include <engine/log.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <cassert>
#include <cmath>

namespace game {

using engine::Clamp;
using engine::Lerp;
using engine::MoveTowards;
using engine::Quat;
using engine::Vec3;

namespace {

// Indices into wheels and the per-wheel arrays. They must match the order in which SetUpDrive
// pushes the wheels.
constexpr size_t kFront = 0;
constexpr size_t kRear = 1;

// The airborne bike: centre of mass, angular drag and the downward push that
// keeps jumps short.
constexpr Vec3 kAirborneCentre{0, 0.2f, 0};
constexpr float kAirborneAngularDrag = 1;
constexpr float kAirbornePushDown = 10000;
constexpr float kGroundedAngularDrag = 10;

// Brake torque that holds the wheels when the rider gives no throttle at all.
constexpr float kRollingBrakeTorque = 3000;
// Brake torque at the speed limit of a gear.
constexpr float kLimitBrakeTorque = 2000;

// Volumes stay in 0 … 1: the idle layer aims at 1 − pitch, below 0 once the engine pulls.
void SetVolumeToward(engine::AudioSource* source, float target, float factor) {
    // Moves a fixed share of the remaining gap per call: from 0 toward 0.5 at factor 0.2 gives
    // 0.1, then 0.18. A missing source is skipped.
    if (source) source->volume = engine::Clamp01(Lerp(source->volume, target, factor));
}

}  // namespace

// The two take-down names are the same strings OnTriggerStay passes to Invoke, so a rename has to
// be made in both places.
void BikeControl::RegisterOperations(engine::ComponentType& type) {
    type.Add("ShiftUp", &BikeControl::ShiftUp);
    type.Add("ShiftDown", &BikeControl::ShiftDown);
    type.Add("takeDownEnable", &BikeControl::takeDownEnable);
    type.Add("takeDownDisable", &BikeControl::takeDownDisable);
}

// ---- creation -----------------------------------------------------------------

void BikeControl::OnCreate() {
    if (takeDownSplash) takeDownSplash->SetActive(false);
    instance = this;
    IsFinishTriggered = false;
    PlayerHealth = 100;

    // Key, axis and tag names are turned into ids once here, so the frame, physics and trigger
    // code compares ids instead of strings.
    engine::Input& input = GetWorld().GetInput();
    keyPageUp_ = input.KeyId("page up");
    keyPageDown_ = input.KeyId("page down");
    axisHorizontal_ = input.AxisId("Horizontal");
    axisVertical_ = input.AxisId("Vertical");

    SetUpDrive();
    rider_ = bikeSetting.bikerMan ? bikeSetting.bikerMan->Get<BikeAnimation>() : nullptr;
    finishTag_ = engine::Object::TagIdOf("FinishTrigger");
    checkPointTag_ = engine::Object::TagIdOf("CheckPoint");

    // Without a level the bike counts as being outside a boss fight and plays the ordinary sound.
    const bool bossLevel = level && level->IsBossFight();
    engine::AudioSource* levelSound = bossLevel ? bikeSounds.hitSoundBossLevel : bikeSounds.hitSound;
    if (levelSound) levelSound->Play();
}

// A bike created later may already have taken over the shared instance, so this one clears it only
// while it still points here.
void BikeControl::OnDestroy() {
    // The bike goes with its scene; nothing may reach it through the shared instance after that.
    if (instance == this) instance = nullptr;
}

// Builds the drive from the settings. The wheel and tag lists are cleared first, so they hold no
// leftovers from an earlier call. hitGroundTags_ runs parallel to bikeSetting.hitGround: a change
// to that list needs the tags rebuilt, or ContactEffects picks the wrong entry.
void BikeControl::SetUpDrive() {
    if (bikeSetting.automaticGear) NeutralGear = false;
    body_ = GetObject().Get<engine::RigidBody>();
    if (bikeSetting.bikeSteer) SteerRotation = bikeSetting.bikeSteer->LocalRotation();
    hitGroundTags_.clear();
    for (const HitGround& ground : bikeSetting.hitGround) hitGroundTags_.push_back(engine::Object::TagIdOf(ground.tag));

    const ConnectWheel& parts = bikeWheels.wheels;
    wheels.clear();
    // The front wheel steers and the rear wheel drives. The rear's maximum steer of 0 lets the
    // later steering loop treat both alike.
    wheels.push_back(SetWheelComponent(parts.wheelFront, parts.AxleFront, false, bikeSetting.maxSteerAngle, 0));
    wheels.push_back(SetWheelComponent(parts.wheelBack, parts.AxleBack, true, 0, 0));

    const WheelSetting& ws = bikeWheels.setting;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        wheelModelColliders_[i] = w.wheel ? w.wheel->Get<engine::Collider>() : nullptr;
        // Puts the collider on the bike's centre line, whatever sideways offset the wheel model
        // has, and keeps its height and its place along the bike.
        engine::Object& holder = w.collider->GetObject();
        Vec3 p = holder.LocalPosition();
        holder.SetLocalPosition({0, p.y, p.z});

        engine::WheelCollider& c = *w.collider;
        c.suspensionDistance = ws.Distance;
        c.spring = bikeSetting.springs;
        c.damper = bikeSetting.dampers;
        c.radius = ws.Radius;
        c.mass = ws.Weight;
        c.forwardFriction.extremumSlip = 0.4f;
        c.forwardFriction.asymptoteSlip = 0.8f;
        c.forwardFriction.asymptoteValue = 0.5f;
        c.forwardFriction.stiffness = bikeSetting.stiffness;
        c.sidewaysFriction.extremumSlip = 0.2f;
        c.sidewaysFriction.asymptoteSlip = 0.5f;
        c.sidewaysFriction.asymptoteValue = 0.75f;
        c.sidewaysFriction.stiffness = bikeSetting.stiffness;
        // Configured while switched off, so the wheel joins the physics world
        // with its real radius and suspension rather than the defaults.
        holder.SetActive(true);
    }

    // Records what the body holds now, so ApplyBodySettings asks for a re-read only once a step
    // has really changed something.
    if (body_) {
        appliedConstraints_ = body_->constraints;
        appliedCentre_ = body_->centerOfMass;
        appliedAngularDrag_ = body_->angularDrag;
    }
}

// Creates a separate object for the collider as a child of the bike, placed at the wheel model.
// The model can then spin, and the axle move, without turning or shifting the collider. Both wheel
// and axle must be set, since their names and positions are read here.
WheelComponent BikeControl::SetWheelComponent(engine::Object* wheel, engine::Object* axle, bool drive,
                                              float maxSteer, float /*pos_y*/) {
    assert(wheel && axle && "a bike needs both wheel models and axles");
    engine::Object& bike = GetObject();
    engine::Object& holder = GetWorld().CreateObject(wheel->Name() + "WheelCollider", &bike);
    // Switched on again by SetUpDrive once the collider is configured.
    holder.SetActive(false);
    holder.SetPosition(wheel->Position());
    holder.SetRotation(bike.Rotation());

    WheelComponent w;
    w.wheel = wheel;
    w.axle = axle;
    w.drive = drive;
    w.collider = &holder.Add<engine::WheelCollider>();
    w.maxSteer = maxSteer;
    w.pos_y = holder.LocalPosition().y;
    // The axle's rest position: ApplyGround measures suspension travel up and down from it.
    w.startPos = axle->LocalPosition();
    return w;
}

// ---- gearbox ------------------------------------------------------------------

void BikeControl::ShiftUp() {
    // Requests that come before shiftDelay on the level clock are dropped, without sound or gear
    // change.
    if (GetWorld().GetTime().timeSinceLevelLoad < shiftDelay) return;
    if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
    if (bikeSounds.switchGear) bikeSounds.switchGear->Play();
    // In manual mode gear 0 stands for both reverse and neutral, told apart by NeutralGear.
    // Shifting up from reverse therefore goes (0, false), (0, true), then (1, false). An automatic
    // gearbox skips neutral and goes straight from 0 to 1.
    if (bikeSetting.automaticGear || currentGear > 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else {
        NeutralGear = true;  // reverse to neutral
    }
    shiftDelay = 0;
    // ApplyEngineSound counts this down by 0.1 a physics step, so the low engine layer is favoured
    // for about ten steps after an upshift, and about twenty after a downshift, which sets 2.
    shiftTime = 1;
}

void BikeControl::ShiftDown() {
    if (GetWorld().GetTime().timeSinceLevelLoad < shiftDelay) return;
    // Stops at reverse. Neutral also has gear 0 but may still go down one step, which only clears
    // NeutralGear.
    if (currentGear <= 0 && !NeutralGear) return;
    if (bikeSounds.switchGear) bikeSounds.switchGear->Play();
    if (bikeSetting.automaticGear) {
        --currentGear;
    } else if (currentGear == 0) {
        NeutralGear = false;  // neutral to reverse
    } else if (currentGear == 1) {
        if (!NeutralGear) {
            currentGear = 0;
            NeutralGear = true;
        }
    } else {
        --currentGear;
    }
    shiftDelay = 0;
    shiftTime = 2;
}

// ---- take-down splash ---------------------------------------------------------

void BikeControl::takeDownEnable() {
    // OnTriggerStay schedules this 0.1 and takeDownDisable 0.6 after a rider is beaten, so the
    // splash shows for about half a second.
    engine::LogDebug("takeDownsTrue");
    if (takeDownSplash) takeDownSplash->SetActive(true);
}

void BikeControl::takeDownDisable() {
    engine::LogDebug("takeDownsFalse");
    if (takeDownSplash) takeDownSplash->SetActive(false);
}

// ---- frame step ---------------------------------------------------------------

void BikeControl::OnFrameStep(float dt) {
    ReadControls();
    BodyStep(dt);
}

void BikeControl::ReadControls() {
    engine::Input& input = GetWorld().GetInput();
    steerAmount = input.acceleration.x;
    // Touch riding has the throttle fully open by default. Writing it every frame also undoes the
    // 0 that ApplyControls stores while braking.
    accelFwd = reverse ? -1.0f : 1.0f;
    if (activeControl && !bikeSetting.automaticGear) {
        if (input.KeyDown(keyPageUp_)) ShiftUp();
        if (input.KeyDown(keyPageDown_)) ShiftDown();
    }
}

// Splits the bike's attitude in two: the rigid body is kept upright, while lean and wheelie are
// shown on MainBody alone, so the wheel colliders do not tilt with the visible lean.
void BikeControl::BodyStep(float dt) {
    const BikeSetting& s = bikeSetting;
    steer2 = engine::LerpAngle(steer2, -steer * s.maxSteerAngle, 10 * dt);
    // Lean grows with speed up to 100: at speed 50 the target is half of steer2 * maxTurn, and at
    // a standstill it is zero.
    MotorRotation = engine::LerpAngle(MotorRotation, steer2 * s.maxTurn * Clamp(speed / 100, 0.0f, 1.0f), 5 * dt);

    // Built from the rotation saved at set-up rather than the current one, so the handlebar angle
    // does not add up from frame to frame.
    if (s.bikeSteer && !wheels.empty())
        s.bikeSteer->SetLocalRotation(SteerRotation * Quat::AngleAxis(wheels[kFront].collider->steerAngle, Vec3::Up()));

    // After a crash the body is no longer righted, so it can tumble freely. The model drops its
    // lean and wheelie to stay in line with it.
    if (crash) {
        if (s.MainBody) s.MainBody->SetLocalRotation(Quat::Identity());
        Wheelie = 0;
        return;
    }

    engine::Object& bike = GetObject();
    const float roll = bike.EulerAngles().z;
    // A bike rolled past 90 degrees is levelled to 180 instead of 0, the nearer of the two: at a
    // roll of 170 it turns by 10 degrees, not back by 170.
    flipRotate = (roll > 90 && roll < 270) ? 180.0f : 0.0f;

    Wheelie = Clamp(Wheelie, 0.0f, s.maxWheelie);
    // ApplyBoost sets shifting only above speed 50, which keeps the divisor above 1. The wheelie
    // rises more slowly the faster the bike goes: at speed 100 at half the rate.
    if (shifting) Wheelie += s.speedWheelie * dt / (speed / 50);
    else Wheelie = MoveTowards(Wheelie, 0, 2.6f * s.speedWheelie * dt);

    const float localRoll = bike.LocalEulerAngles().z;
    // Both rotations take out the body's present roll. The first adds lean and wheelie for the
    // model, the second has neither and rights the rigid body.
    deltaRotation1 = Quat::Euler(-Wheelie, 0, MotorRotation + flipRotate - localRoll);
    deltaRotation2 = Quat::Euler(0, 0, flipRotate - localRoll);
    if (body_) body_->MoveRotation(engine::Normalize(bike.Rotation() * deltaRotation2));
    if (s.MainBody) s.MainBody->SetLocalRotation(deltaRotation1);
}

// ---- physics step -------------------------------------------------------------

void BikeControl::OnPhysicsStep(float dt) {
    // The code below indexes front and rear directly, so it needs exactly two wheels as well as a
    // body.
    if (!body_ || wheels.size() != 2) return;
    const BikeSetting& s = bikeSetting;

    speed = engine::Length(body_->Velocity()) * 2.7f;

    // Set afresh each step, which also brings back the riding centre of mass after ApplyGround has
    // swapped in the airborne one.
    if (crash) {
        body_->constraints = engine::kFreezeNone;
        body_->centerOfMass = Vec3::Zero();
    } else {
        body_->constraints = engine::kFreezeRotationZ;
        body_->centerOfMass = s.shiftCentre;
    }

    ApplyControls();
    ApplyBrakeLights();

    // Runs before the wheels, so it decides on the motorRPM left by the previous step, and the new
    // gear already counts for this step's torque.
    if (s.automaticGear) {
        switch (drive::AutomaticGearChange(currentGear, accel, speed, motorRPM, brake, s.shiftUpRPM, s.shiftDownRPM)) {
            case drive::GearChange::Up: ShiftUp(); break;
            case drive::GearChange::Down: ShiftDown(); break;
            case drive::GearChange::None: break;
        }
    }

    // Reverse has to be entered from near standstill: Backward is set below speed 1 and then lasts
    // while gear 0 is held. Accel is flipped so that pulling back counts as throttle, not as
    // braking, in ApplyWheel. With a reverse ratio of -10 the flip applies below speed 100.
    if (speed < 1) Backward = true;
    if (currentGear == 0 && Backward) {
        if (!s.gears.empty() && speed < -10 * s.gears[0]) accel = -accel;
    } else {
        Backward = false;
    }

    // Settles at ten times the added term: full throttle approaches 5500 over many steps. Braking
    // in ApplyWheel sets it back to 0, so this line must run before the wheels.
    wantedRPM = 0.9f * wantedRPM + 550 * accel;

    float sampleSum = 0;
    int sampleCount = 0;
    pushedDown_ = false;
    for (size_t i = 0; i < wheels.size(); ++i) ApplyWheel(i, dt, sampleSum, sampleCount);

    // With one driven wheel the sum is already the sample, and with none it stays 0, so there is
    // no division by zero.
    const float sample = sampleCount > 1 ? sampleSum / static_cast<float>(sampleCount) : sampleSum;
    if (currentGear >= 0 && currentGear < static_cast<int>(s.gears.size())) {
        const float ratio = s.gears[currentGear];
        motorRPM = drive::NextMotorRpm(motorRPM, sample, ratio);
        const int tableSize = static_cast<int>(efficiencyTable.size());
        // An empty table means full efficiency.
        const float efficiency =
            tableSize > 0 ? efficiencyTable[drive::EfficiencyIndex(motorRPM, efficiencyTableStep, tableSize)] : 1.0f;

        for (WheelComponent& w : wheels) {
            if (!w.drive) continue;
            engine::WheelCollider& c = *w.collider;
            // The motor pulls only while the wheel turns slower than wantedRPM; braking, no
            // throttle or neutral cut it at once.
            if (std::fabs(wantedRPM) < std::fabs(c.Rpm()) || brake || accel == 0 || NeutralGear) {
                c.motorTorque = 0;
            } else if (drive::IsOverSpeedLimit(currentGear, speed, s.LimitForwardSpeed, s.LimitBackwardSpeed)) {
                c.motorTorque = 0;
                // Replaces the 0 ApplyWheel wrote this step for an open throttle. The next step's
                // ApplyWheel writes it anew, so the limiter lets go by itself.
                c.brakeTorque = kLimitBrakeTorque;
            } else {
                // Keeps 90 % of the last torque, so it builds up smoothly to ten times the new
                // term: a steady term of 30 approaches 300. A negative reverse ratio makes the
                // torque negative.
                c.motorTorque = curTorque * ratio * efficiency + 0.9f * c.motorTorque;
            }
        }
        for (WheelComponent& w : wheels)
            w.collider->steerAngle = drive::SteerAngle(steer, speed, w.maxSteer, s.maxSteerAngle);

        ApplyEngineSound();
    }

    ApplyBodySettings();
}

// Fills accel, steer, shift and brake for the step. Without control they are all cleared, and the
// zero throttle makes ApplyWheel hold the wheels with the rolling brake torque.
void BikeControl::ApplyControls() {
    if (!activeControl) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = false;
        return;
    }
    if (controlMode == ControlMode::touch) {
        // Braking by touch zeroes accelFwd, which the line below turns into an accel of -1, so
        // ApplyWheel brakes both wheels.
        if (brake) {
            accelFwd = 0;
            accelBack = -1;
        }
        accel = accelFwd == 0 ? -1.0f : accelFwd;
        steer = MoveTowards(steer, steerAmount, 0.07f);
        return;
    }
    accel = 0;
    shift = false;
    brake = false;
    if (crash) {
        steer = 0;
        return;
    }
    const engine::Input& input = GetWorld().GetInput();
    steer = MoveTowards(steer, input.Axis(axisHorizontal_), 0.1f);
    accel = input.Axis(axisVertical_);
}

void BikeControl::ApplyBrakeLights() {
    const float target = (accel < 0 || speed < 1) ? 8.0f : 0.0f;
    for (engine::MeshRenderer* lamp : bikeLights.brakeLights)
        if (lamp) lamp->emissiveIntensity = Lerp(lamp->emissiveIntensity, target, 0.1f);
}

// Handles one wheel: adds its RPM sample if driven, then sets brakes, grip, boost, spin and ground
// contact. Slip and wantedRPM belong to the whole bike, so the calls for both wheels act on them.
void BikeControl::ApplyWheel(size_t index, float dt, float& sampleSum, int& sampleCount) {
    const BikeSetting& s = bikeSetting;
    WheelComponent& w = wheels[index];
    engine::WheelCollider& c = *w.collider;

    if (w.drive) {
        // In neutral, or when braking in gear 1 or below, the engine speed follows the throttle
        // instead of the wheel: in neutral an idleRPM of 1000 at half throttle gives a sample of
        // 1000.
        if (NeutralGear) sampleSum += 2 * s.idleRPM * accel;
        else if (brake && currentGear <= 1) sampleSum += s.idleRPM * accel;
        else sampleSum += c.Rpm();
        ++sampleCount;
    }

    // The wheel colliders carry the bike while riding; after a crash the wheel models' own
    // colliders take over, so exactly one kind is on.
    c.SetEnabled(!crash);
    if (wheelModelColliders_[index]) wheelModelColliders_[index]->SetEnabled(crash);

    const float stopSlipFactor = speed > 1 ? 0.002f : 0.02f;
    // Three cases: rolling, braking by negative throttle on both wheels, and the hand brake, which
    // acts on the rear only. Under the hand brake the front matches no branch and keeps its last
    // brake torque.
    if (!brake && !(accel < 0)) {
        c.brakeTorque = accel == 0 ? kRollingBrakeTorque : 0.0f;
        slip = Lerp(slip, 1, 0.02f);
        w_rotate = w.rotation;
    } else if (accel < 0) {
        slip = Lerp(slip, 1, stopSlipFactor);
        wantedRPM = 0;
        c.brakeTorque = s.brakePower;
        // Restarts from the last free-rolling angle each step, so the drawn wheel stops turning on
        // instead of adding up rotation while braked.
        w.rotation = w_rotate;
    } else if (index == kRear) {
        // Hand brake with throttle: the rear wheel locks and slides.
        if (accel > 0) slip = Lerp(slip, s.slipBrake, 0.01f * accel);
        else slip = Lerp(slip, 1, stopSlipFactor);
        wantedRPM = 0;
        c.brakeTorque = s.brakePower;
        w.rotation = w_rotate;
    }

    // Rear grip is divided by slip: at 1 it is the full stiffness, at 2 half of it. The test for 0
    // guards the division.
    if (index == kRear && slip != 0) {
        c.forwardFriction.stiffness = s.stiffness / slip;
        c.sidewaysFriction.stiffness = s.stiffness / slip;
    }

    ApplyBoost(dt);

    // RPM times 360 / 60 gives degrees per second: at 100 RPM and a step of 0.02 the wheel turns
    // 12 degrees.
    w.rotation = engine::Repeat(w.rotation + dt * c.Rpm() * 360.0f / 60.0f, 360.0f);
    if (w.rotation >= 360.0f) w.rotation = 0;
    if (w.wheel) w.wheel->SetLocalRotation(Quat::AngleAxis(w.rotation, Vec3::Right()));

    ApplyGround(index, dt);
}

// Spends and refills the boost charge powerShift. It is called once per wheel, so twice a physics
// step, and its rates count double: a full charge of 100 drains in about 5 seconds and refills in
// about 10. Calling it once a step would halve these rates.
void BikeControl::ApplyBoost(float dt) {
    const BikeSetting& s = bikeSetting;
    engine::AudioSource* nitro = bikeSounds.nitro;
    float flameTarget = 0;
    if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
        shifting = true;
        // An empty charge locks the boost until it has refilled above 20, so holding shift cannot
        // flicker it on and off around zero.
        if (powerShift == 0) shifmotor = false;
        powerShift = MoveTowards(powerShift, 0, 10 * dt);
        if (nitro) {
            nitro->volume = Lerp(nitro->volume, 1, 10 * dt);
            if (!nitro->IsPlaying()) nitro->Play();
        }
        curTorque = powerShift > 0 ? s.shiftPower : s.bikePower;
        flameTarget = powerShift > 0 ? 50.0f : 0.0f;
    } else {
        shifting = false;
        if (powerShift > 20) shifmotor = true;
        if (nitro) {
            nitro->volume = MoveTowards(nitro->volume, 0, 2 * dt);
            // MoveTowards lands exactly on 0, which is why the equality test works here; a Lerp
            // would only come near it.
            if (nitro->volume == 0 && nitro->IsPlaying()) nitro->Stop();
        }
        powerShift = MoveTowards(powerShift, 100, 5 * dt);
        curTorque = s.bikePower;
    }
    for (engine::ParticleEmitter* flame : {bikeParticles.shiftParticle1, bikeParticles.shiftParticle2}) {
        if (!flame) continue;
        flame->emissionRate = Lerp(flame->emissionRate, flameTarget, 10 * dt);
        // A rate that has faded below one particle a second counts as off.
        flame->emitting = flame->emissionRate >= 1.0f;
    }
}

void BikeControl::ApplyGround(size_t index, float dt) {
    const float travel = bikeWheels.setting.Distance;
    WheelComponent& w = wheels[index];
    engine::WheelCollider& c = *w.collider;
    // Full droop, used as it stands when the wheel finds no ground.
    float targetY = w.startPos.y - travel;

    engine::WheelCollider::Hit hit;
    if (!c.GetGroundHit(hit)) {
        // Both wheels write this in turn, so after the step it tells the state of the rear, which
        // comes last.
        grounded = false;
        if (Particle[index]) Particle[index]->emitting = false;
        const bool airborne = !wheels[kFront].collider->IsGrounded() && !wheels[kRear].collider->IsGrounded();
        if (airborne) {
            body_->centerOfMass = kAirborneCentre;
            body_->angularDrag = kAirborneAngularDrag;
            // Both wheels get here when the bike is in the air; the flag, cleared at the start of
            // each physics step, keeps the push from being applied twice.
            if (!pushedDown_) {
                body_->AddForce({0, -kAirbornePushDown, 0});
                pushedDown_ = true;
            }
        }
    } else {
        // A raised front wheel makes no dust or skid noise during a wheelie.
        if (index == kRear || Wheelie == 0) ContactEffects(index, hit, dt);
        if (w.axle && w.wheel) {
            // Moves the axle so that the drawn tyre touches the ground. With h 0.30, a contact
            // 0.40 below the wheel centre and a radius of 0.35, the gap is 0.05 and the axle goes
            // to 0.25. The clamp keeps it within the suspension travel around its rest height.
            const float h = w.axle->LocalPosition().y;
            const float d = engine::Dot(w.wheel->Position() - hit.point, GetObject().Up());
            targetY = Clamp(h - (d - c.radius), w.startPos.y - travel, w.startPos.y + travel);
        }
        body_->angularDrag = crash ? 0.0f : kGroundedAngularDrag;
        grounded = true;
    }

    if (w.axle) {
        const Vec3 p = w.axle->LocalPosition();
        w.axle->SetLocalPosition({p.x, targetY, p.z});
    }
}

// Blends the idle, low and high engine layers by Pitch. At pitch 1 or in gear 0 the idle layer
// leads, and the early return leaves the other layers' pitch and PitchDelay as they were.
void BikeControl::ApplyEngineSound() {
    const BikeSetting& s = bikeSetting;
    Pitch = drive::EnginePitch(motorRPM, s.idleRPM, s.shiftUpRPM);
    shiftTime = MoveTowards(shiftTime, 0, 0.1f);
    BikeSounds& snd = bikeSounds;
    if (Pitch == 1 || currentGear == 0) {
        SetVolumeToward(snd.IdleEngine, 0.6f, 0.1f);
        SetVolumeToward(snd.LowEngine, 0.5f, 0.1f);
        SetVolumeToward(snd.HighEngine, 0, 0.1f);
        return;
    }
    SetVolumeToward(snd.IdleEngine, 1 - Pitch, 0.1f);
    // The high layer plays while the pitch rises or the throttle is open, but not until the shift
    // time has run out, so each gear change is heard as a drop to the low layer.
    if ((Pitch > PitchDelay || accel > 0) && shiftTime == 0) {
        SetVolumeToward(snd.LowEngine, 0, 0.2f);
        SetVolumeToward(snd.HighEngine, 0.5f, 0.2f);
    } else {
        SetVolumeToward(snd.LowEngine, 0.8f, 0.2f);
        SetVolumeToward(snd.HighEngine, 0, 0.2f);
    }
    if (snd.LowEngine) snd.LowEngine->pitch = Pitch;
    if (snd.HighEngine) snd.HighEngine->pitch = Pitch;
    // Kept for the next step, where a higher Pitch means the engine is speeding up.
    PitchDelay = Pitch;
}

void BikeControl::ApplyBodySettings() {
    // The physics world re-reads these on request only, and a re-read costs a
    // rebuild of the body's mass properties: ask only when they changed.
    if (body_->constraints == appliedConstraints_ && body_->centerOfMass == appliedCentre_ &&
        body_->angularDrag == appliedAngularDrag_)
        return;
    // Runs at the end of the physics step, after ApplyGround has had its say on the centre of mass
    // and angular drag, so one re-read covers all the changes.
    body_->ApplySettings();
    appliedConstraints_ = body_->constraints;
    appliedCentre_ = body_->centerOfMass;
    appliedAngularDrag_ = body_->angularDrag;
}

// ---- contact effects ----------------------------------------------------------

void BikeControl::ContactEffects(size_t index, const engine::WheelCollider::Hit& hit, float dt) {
    const WheelComponent& w = wheels[index];
    // The effect object is made on the wheel's first contact and then reused. It is a child of the
    // bike, so it travels along.
    if (bikeParticles.brakeParticlePrefab && !Particle[index] && w.wheel) {
        engine::Object& copy = GetWorld().Instantiate(*bikeParticles.brakeParticlePrefab, w.wheel->Position(),
                                                      GetObject().Rotation(), &GetObject());
        copy.SetName("WheelParticle");
        copy.SetActive(true);
        particleSounds_[index] = &copy.Add<engine::AudioSource>();
        Particle[index] = copy.GetInChildren<engine::ParticleEmitter>(true);
    }
    engine::ParticleEmitter* particles = Particle[index];
    engine::AudioSource* sound = particleSounds_[index];
    if (!particles || !sound) return;

    // The tag search runs only when the wheel meets a different collider. With no match the entry
    // stays -1, and if several entries share a tag the last one wins.
    if (hit.collider != groundCollider_[index]) {
        groundCollider_[index] = hit.collider;
        groundEntry_[index] = -1;
        if (hit.collider)
            for (size_t k = 0; k < hitGroundTags_.size(); ++k)
                if (hitGroundTags_[k] == hit.collider->GetObject().TagId()) groundEntry_[index] = static_cast<int>(k);
    }

    const float sideSlip = std::fabs(hit.sidewaysSlip);
    bool surfaceGrounded = false;
    if (groundEntry_[index] >= 0) {
        const HitGround& ground = bikeSetting.hitGround[groundEntry_[index]];
        surfaceGrounded = ground.grounded;
        // The skid sound replaces the clip at once, while the plain ground sound waits until the
        // current clip has ended.
        if ((brake || sideSlip > 0.5f) && speed > 1) {
            sound->clip = ground.brakeSound;
        } else if (sound->clip != ground.groundSound && !sound->IsPlaying()) {
            sound->clip = ground.groundSound;
        }
        particles->startColor = ground.brakeColor;
    }

    // Surfaces marked grounded give off particles and a steady sound just from riding faster than
    // 5. On others it takes a skid: negative throttle for either wheel, or the hand brake or a
    // side slip above 0.6 for the rear. Skid volume follows speed, 0.5 at speed 30 and full from
    // 60.
    if (surfaceGrounded && speed > 5 && !brake) {
        particles->emitting = true;
        if (!sound->IsPlaying()) sound->Play();
        sound->volume = 0.5f;
    } else if (speed > 1 && (accel < 0 || (index == kRear && (brake || sideSlip > 0.6f)))) {
        if (!sound->IsPlaying()) sound->Play();
        particles->emitting = true;
        sound->volume = Clamp(speed / 60, 0.0f, 1.0f);
    } else {
        particles->emitting = false;
        // Fades the sound out instead of stopping it, so it does not cut off abruptly.
        sound->volume = Lerp(sound->volume, 0, 10 * dt);
    }
}

}  // namespace game
