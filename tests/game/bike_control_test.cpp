// The player bike's drive side: controls, gearbox, engine speed and torque,
// boost, brakes, wheels and ground contact, and the ride itself on a real
// physics world.

#include "bike_scene.h"

#include <game/combat/bike_drive_rules.h>

#include <engine/log.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::ControlMode;
using engine::Vec3;
namespace drive = game::drive;

// Adds nothing to the shared fixture but a suite name of its own. The BikeDriveRules tests use
// plain TEST instead, because they call pure functions and need no world.
class BikeControlTest : public test::BikeSceneFixture {};

// ---- rules --------------------------------------------------------------------

TEST(BikeDriveRules, EfficiencyIndexFollowsTheTableStepAndStaysInsideTheTable) {
    struct Case { float rpm; int index; };
    // The index is the engine speed divided by the step of 250, rounded down: 1900 / 250 = 7.6
    // gives entry 7. The table has 22 entries, so 5600 / 250 = 22.4 must be held at 21. NAN needs
    // its own way to 0, since converting it to an integer is undefined in C++ and a plain range
    // check lets it through.
    const Case cases[] = {{0, 0},     {249, 0},   {250, 1},   {1900, 7},   {1999, 7},  {2000, 8},
                          {5249, 20}, {5250, 21}, {5600, 21}, {20000, 21}, {-300, 0}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(drive::EfficiencyIndex(c.rpm, 250, 22), c.index) << c.rpm << " rpm";
    game::BikeControl defaults;
    // Ties the index to the default table: entry 7 is full efficiency and entry 21, the last one,
    // is 0.05. Changing the step or the table without the other breaks these two lines.
    EXPECT_FLOAT_EQ(defaults.efficiencyTable[drive::EfficiencyIndex(1900, 250, 22)], 1.0f);
    EXPECT_FLOAT_EQ(defaults.efficiencyTable[drive::EfficiencyIndex(5250, 250, 22)], 0.05f);
}

TEST(BikeDriveRules, EngineSpeedAboveTheCeilingIsStoredAs5200) {
    struct Case { float rpm; float stored; };
    // The threshold and the stored value differ. Speeds up to and including 5500 pass unchanged
    // and only those above it drop to 5200, so a stored speed between 5200 and 5500 is legal.
    const Case cases[] = {{5600, 5200}, {5500.5f, 5200}, {5500, 5500}, {4000, 4000}, {90000, 5200}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(drive::ClampMotorRpm(c.rpm), c.stored) << c.rpm;
    // 0.95 × 5400 + 0.05 × |−1040 × 9| = 5600, which is stored as 5200, not 5500.
    EXPECT_FLOAT_EQ(drive::NextMotorRpm(5400, -1040, 9), 5200);
    // The new speed is a blend of 95 % old engine speed and 5 % wheel speed times ratio, here 950
    // + 90 = 1040. The wheel part counts by its absolute value, so a wheel turning backward also
    // raises the engine speed.
    EXPECT_FLOAT_EQ(drive::NextMotorRpm(1000, 200, 9), 0.95f * 1000 + 0.05f * 1800);
}

TEST(BikeDriveRules, SteeringAngleNarrowsAboveTheSteeringSpeed) {
    struct Case { float steer, speed, angle; };
    // Up to speed 30 the full 30 degrees apply; above it the angle is divided by speed / 30. Speed
    // 45 gives 30 / 1.5 = 20, and half steering at 90 gives 0.5 × 30 / 3 = 5. At 2000 the bare
    // division would leave 0.45, but the angle for full steering does not fall below 1.
    const Case cases[] = {{1, 0, 30},  {1, 30, 30},  {1, 45, 20},   {1, 60, 15},
                          {-1, 60, -15}, {0.5f, 90, 5}, {1, 2000, 1}, {0, 100, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(drive::SteerAngle(c.steer, c.speed, 30, 30), c.angle) << c.steer << " at " << c.speed;
    EXPECT_FLOAT_EQ(drive::SteerAngle(1, 60, 0, 30), 0) << "the rear wheel never steers";
}

// The function only decides; it gets the gear, throttle, speed, engine speed and hand brake as
// plain values and changes nothing itself. The 4000 and 1500 passed below are the shift-up and
// shift-down engine speeds, and each row sits on one side of a single condition.
TEST(BikeDriveRules, AutomaticGearboxDecisions) {
    using G = drive::GearChange;
    struct Case { int gear; float accel, speed, rpm; bool brake; G change; };
    const Case cases[] = {
        {1, -1, 0.5f, 0, false, G::Down},    // nearly stopped, pressing back: into reverse
        {1, -1, 3, 0, false, G::None},       // still rolling: no reverse yet
        {1, -1, 3, 5000, false, G::None},    // braking never shifts up
        {0, 1, 4, 0, false, G::Up},          // forward again below 5: gear 1
        {0, 1, 6, 0, false, G::None},        // still rolling back too fast
        {2, 1, 40, 4100, false, G::Up},      // past the shift-up speed
        {2, 1, 40, 4100, true, G::None},     // not while the hand brake is on
        {2, 1, 9, 4100, false, G::None},     // not below speed 10
        {2, 0, 40, 4100, false, G::None},    // not without throttle
        {3, 1, 40, 1400, false, G::Down},    // engine speed fell below 1500
        {2, 0, 40, 1400, false, G::Down},
        {1, 1, 40, 1400, false, G::None},    // gear 1 is the lowest forward gear
        {3, 1, 40, 2500, false, G::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drive::AutomaticGearChange(c.gear, c.accel, c.speed, c.rpm, c.brake, 4000, 1500), c.change)
            << "gear " << c.gear << " accel " << c.accel << " speed " << c.speed << " rpm " << c.rpm;
}

TEST(BikeDriveRules, SpeedLimitsOfForwardAndReverseGears) {
    // The limit itself counts as over: 220 is limited while 219.9 is not. Gear 0 is compared with
    // the last argument and the forward gears with the one before it, so 100 is fine in gear 1 but
    // would be over in gear 0.
    EXPECT_TRUE(drive::IsOverSpeedLimit(3, 220, 220, 60));
    EXPECT_FALSE(drive::IsOverSpeedLimit(3, 219.9f, 220, 60));
    EXPECT_TRUE(drive::IsOverSpeedLimit(0, 60, 220, 60));
    EXPECT_FALSE(drive::IsOverSpeedLimit(0, 59, 220, 60));
    EXPECT_FALSE(drive::IsOverSpeedLimit(1, 100, 220, 60)) << "the reverse limit is for gear 0 only";
}

// ---- creation -------------------------------------------------------------------

TEST_F(BikeControlTest, CreationHidesTheSplashResetsHealthAndHangsTwoConfiguredWheels) {
    // The callback runs after the bike is built and before it comes alive. It plants a low health,
    // a finished ride and a visible splash, so the checks below pass only if the start-up code
    // really overwrites them.
    LoadBikeScene({.adjust = [](engine::World&, game::BikeControl& b) {
        b.PlayerHealth = 3;
        b.IsFinishTriggered = true;
        b.takeDownSplash->SetActive(true);
    }});
    EXPECT_EQ(game::BikeControl::instance, bike);
    EXPECT_EQ(bike->PlayerHealth, 100);
    EXPECT_FALSE(bike->IsFinishTriggered);
    EXPECT_FALSE(bike->takeDownSplash->ActiveSelf());
    EXPECT_TRUE(bike->bikeSounds.hitSound->IsPlaying()) << "no level controller: not a boss level";
    EXPECT_FALSE(bike->bikeSounds.hitSoundBossLevel->IsPlaying());
    EXPECT_FALSE(bike->NeutralGear) << "the automatic gearbox never uses neutral";

    // An ASSERT, because the references taken next would index past the end of a shorter list. The
    // order matters to the other tests as well: index 0 is the front wheel and index 1 the rear.
    ASSERT_EQ(bike->wheels.size(), 2u);
    const game::WheelComponent& front = bike->wheels[0];
    const game::WheelComponent& rear = bike->wheels[1];
    EXPECT_EQ(front.wheel->Name(), "WheelFront");
    EXPECT_EQ(front.collider->GetObject().Name(), "WheelFrontWheelCollider");
    EXPECT_EQ(rear.collider->GetObject().Name(), "WheelBackWheelCollider");
    EXPECT_FALSE(front.drive);
    EXPECT_FLOAT_EQ(front.maxSteer, 30);
    EXPECT_TRUE(rear.drive);
    EXPECT_FLOAT_EQ(rear.maxSteer, 0);
    // Each collider sits on a holder object parented to the bike itself, centred sideways and
    // level with its axle along z. pos_y keeps the holder's local height, so it has to agree with
    // where the holder was placed.
    for (const game::WheelComponent& w : bike->wheels) {
        const engine::Object& holder = w.collider->GetObject();
        EXPECT_EQ(holder.Parent(), bikeObject);
        EXPECT_FLOAT_EQ(holder.LocalPosition().x, 0);
        EXPECT_NEAR(holder.LocalPosition().z, w.axle->LocalPosition().z, 1e-5f);
        EXPECT_FLOAT_EQ(w.pos_y, holder.LocalPosition().y);
        // Radius, mass and suspension distance come from the bike definition, so they follow
        // whatever bike the scene is built with. The spring, damper and friction figures below are
        // fixed numbers, the same for both wheels.
        EXPECT_FLOAT_EQ(w.collider->radius, def_.bike.wheels.Radius);
        EXPECT_FLOAT_EQ(w.collider->mass, def_.bike.wheels.Weight);
        EXPECT_FLOAT_EQ(w.collider->suspensionDistance, def_.bike.wheels.Distance);
        EXPECT_FLOAT_EQ(w.collider->spring, 35000);
        EXPECT_FLOAT_EQ(w.collider->damper, 4000);
        EXPECT_FLOAT_EQ(w.collider->forwardFriction.extremumSlip, 0.4f);
        EXPECT_FLOAT_EQ(w.collider->forwardFriction.asymptoteSlip, 0.8f);
        EXPECT_FLOAT_EQ(w.collider->forwardFriction.asymptoteValue, 0.5f);
        EXPECT_FLOAT_EQ(w.collider->sidewaysFriction.extremumSlip, 0.2f);
        EXPECT_FLOAT_EQ(w.collider->sidewaysFriction.asymptoteSlip, 0.5f);
        EXPECT_FLOAT_EQ(w.collider->sidewaysFriction.asymptoteValue, 0.75f);
    }
}

TEST_F(BikeControlTest, TakeDownSplashOperationsLogAndSwitchTheSplash) {
    LoadBikeScene();
    // Has to exist before the two calls, as it is what collects their log lines for the checks.
    engine::LogCapture log;
    bike->takeDownEnable();
    EXPECT_TRUE(bike->takeDownSplash->ActiveSelf());
    EXPECT_TRUE(log.Contains("takeDownsTrue"));
    bike->takeDownDisable();
    EXPECT_FALSE(bike->takeDownSplash->ActiveSelf());
    EXPECT_TRUE(log.Contains("takeDownsFalse"));
}

// ---- controls -------------------------------------------------------------------

// The buttons and the tilt are read every frame after the physics steps, so a
// request reaches the drive in the next physics step.

TEST_F(BikeControlTest, TouchSchemeGivesFullThrottleUntilTheBrakeIsHeld) {
    LoadBikeScene();
    // Two seconds without any input: the touch scheme supplies the throttle itself. The speed
    // check proves that the bike is really rolling before the brake is tried.
    PhysicsSeconds(2);
    ASSERT_GT(bike->speed, 5);
    EXPECT_FLOAT_EQ(bike->accelFwd, 1);
    EXPECT_FLOAT_EQ(bike->accel, 1);

    bike->reverse = true;  // the brake button
    // Two steps are needed. The button is read after the physics step of the first frame, so only
    // the second step drives with it; with one step accel would still be 1.
    PhysicsSteps(2);
    EXPECT_FLOAT_EQ(bike->accelFwd, -1);
    EXPECT_FLOAT_EQ(bike->accel, -1);
    bike->reverse = false;
    PhysicsSteps(2);
    EXPECT_FLOAT_EQ(bike->accel, 1);

    bike->brake = true;  // the hand brake
    // One step is enough for the hand brake, unlike the brake button above. It shows up in
    // accelBack, while accelFwd carries the button, and either one is enough to turn accel to -1.
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(bike->accelBack, -1);
    EXPECT_FLOAT_EQ(bike->accel, -1);
}

TEST_F(BikeControlTest, TouchBikePullsAwayForwardFromTheVeryFirstStep) {
    LoadBikeScene();
    // Looks at every one of the first ten steps, because a single step in reverse would be hidden
    // in an average. The margin of 0.01 leaves room for the bike settling on its suspension.
    for (int i = 0; i < 10; ++i) {
        PhysicsSteps(1);
        EXPECT_EQ(bike->currentGear, 1) << "step " << i;
        EXPECT_GE(body->Velocity().z, -0.01f) << "no backward jolt at step " << i;
    }
}

TEST_F(BikeControlTest, TouchSteeringFollowsTheTiltBy007PerStep) {
    LoadBikeScene();
    world->GetInput().acceleration.x = 0.5f;
    // The first frame only stores the tilt in steerAmount, after its physics step has run, so
    // steer is still 0 here.
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(bike->steerAmount, 0.5f);
    EXPECT_EQ(bike->steer, 0);
    PhysicsSteps(1);
    EXPECT_NEAR(bike->steer, 0.07f, 1e-6f);
    // Four moving steps so far make 4 × 0.07 = 0.28. Ten more would add up to 0.98, but steer
    // stops at the tilt of 0.5, which it reaches on the eighth moving step.
    PhysicsSteps(3);
    EXPECT_NEAR(bike->steer, 0.28f, 1e-5f);
    PhysicsSteps(10);
    EXPECT_FLOAT_EQ(bike->steer, 0.5f);
}

TEST_F(BikeControlTest, InactiveControlsGiveNoThrottleSteeringBrakeOrBoost) {
    for (ControlMode mode : {ControlMode::touch, ControlMode::simple}) {
        SCOPED_TRACE(mode == ControlMode::touch ? "touch" : "simple");
        LoadBikeScene({.controlMode = mode});
        bike->activeControl = false;
        engine::Input& input = world->GetInput();
        // Tilt and both keyboard axes are set together, so the same loop feeds each scheme the
        // input it listens to and one that it ignores.
        input.acceleration.x = 1;
        input.SetAxis(input.AxisId("Horizontal"), 1);
        input.SetAxis(input.AxisId("Vertical"), 1);
        bike->reverse = true;
        for (int i = 0; i < 20; ++i) {
            // Hand brake and boost are requested again in every pass, because the step clears both
            // flags while the controls are inactive. Set once before the loop, they would prove
            // only the first step.
            bike->brake = true;
            bike->shift = true;
            PhysicsSteps(1);
            EXPECT_EQ(bike->accel, 0);
            EXPECT_EQ(bike->steer, 0);
            EXPECT_FALSE(bike->brake);
            EXPECT_FALSE(bike->shift);
        }
        // Puts the input back to neutral, so that nothing held here carries over to the next
        // scheme.
        input.SetAxis(input.AxisId("Horizontal"), 0);
        input.SetAxis(input.AxisId("Vertical"), 0);
        input.acceleration.x = 0;
    }
}

TEST_F(BikeControlTest, SimpleSchemeReadsTheKeyboardAxes) {
    LoadBikeScene({.controlMode = ControlMode::simple});
    engine::Input& input = world->GetInput();
    input.SetAxis(input.AxisId("Horizontal"), -1);
    input.SetAxis(input.AxisId("Vertical"), 0.5f);
    // The axes work within the same step, with no frame of delay as for the tilt. Steering moves
    // by 0.1 per step, so the full -1 takes ten steps and the thirteen run here are enough; the
    // throttle takes the axis value at once.
    PhysicsSteps(1);
    EXPECT_NEAR(bike->steer, -0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(bike->accel, 0.5f);
    PhysicsSteps(12);
    EXPECT_FLOAT_EQ(bike->steer, -1);

    // A crash sets steer to 0 in one step. Moving back at 0.1 per step would leave -0.9 here.
    bike->crash = true;
    PhysicsSteps(1);
    EXPECT_EQ(bike->steer, 0) << "no steering while the rider is off the bike";
    EXPECT_EQ(bike->accel, 0);
    bike->crash = false;
    input.SetAxis(input.AxisId("Vertical"), 0);
    PhysicsSteps(1);
    EXPECT_EQ(bike->accel, 0) << "no key, no throttle: the simple scheme has no automatic throttle";
}

// ---- gearbox --------------------------------------------------------------------

TEST_F(BikeControlTest, AutomaticGearboxGoesIntoReverseWhenStoppedAndBackToGearOne) {
    // The simple scheme is used because it leaves the throttle at 0 without a key. The touch
    // scheme would engage gear 1 at once and the bike could not be seen waiting in gear 0.
    LoadBikeScene({.controlMode = ControlMode::simple});
    engine::Input& input = world->GetInput();
    const int vertical = input.AxisId("Vertical");
    PhysicsSteps(5);
    EXPECT_EQ(bike->currentGear, 0) << "no throttle, no gear";
    input.SetAxis(vertical, 1);
    PhysicsSteps(1);
    EXPECT_EQ(bike->currentGear, 1) << "throttle from rest engages gear 1";

    input.SetAxis(vertical, -1);
    PhysicsSteps(1);
    // The speed checks here and below confirm that the bike is still slow enough for the change,
    // under 1 to enter reverse and under 5 to leave it. If one fails, the scene was wrong and not
    // the gearbox.
    ASSERT_LT(bike->speed, 1);
    EXPECT_EQ(bike->currentGear, 0) << "pressing back while nearly stopped";

    input.SetAxis(vertical, 1);
    PhysicsSteps(1);
    ASSERT_LT(bike->speed, 5);
    EXPECT_EQ(bike->currentGear, 1) << "pressing forward again below 5";
    input.SetAxis(vertical, 0);
}

TEST_F(BikeControlTest, AutomaticGearboxKeepsGearOneWhileBrakingFromSpeed) {
    LoadBikeScene();
    ASSERT_TRUE(StepUntil([&] { return bike->speed > 30; }, 10));
    bike->reverse = true;
    // The wait ends just below 3, while the bike is still rolling and too fast for reverse. The
    // same brake request then leads to gear 0 only once the speed has fallen further.
    ASSERT_TRUE(StepUntil([&] { return bike->speed < 3; }, 15));
    EXPECT_EQ(bike->currentGear, 1) << "not into reverse while still rolling";
    ASSERT_TRUE(StepUntil([&] { return bike->currentGear == 0; }, 3)) << "into reverse once stopped";
}

TEST_F(BikeControlTest, HoldingTheBrakeAtRestRidesBackwardInReverse) {
    LoadBikeScene();
    // Set before the first step, so the touch scheme's own throttle gets almost no time to move
    // the bike forward.
    bike->reverse = true;
    PhysicsSeconds(3);
    EXPECT_EQ(bike->currentGear, 0);
    EXPECT_LT(body->Velocity().z, -1) << "reverse gear drives the bike backward";
    // The margin of 2 over the reverse limit of 60 allows for overshoot: torque is cut only once
    // the limit has been reached.
    EXPECT_LT(bike->speed, 62) << "no drive torque from the reverse speed limit on";
}

TEST_F(BikeControlTest, ManualGearboxStepsThroughReverseNeutralAndTheGears) {
    LoadBikeScene({.controlMode = ControlMode::simple, .adjust = [](engine::World&, game::BikeControl& b) {
                       // Must be switched off before the bike comes alive, because the start-up
                       // code chooses between neutral and gear 0 by this setting.
                       b.bikeSetting.automaticGear = false;
                   }});
    ASSERT_TRUE(bike->NeutralGear) << "a manual gearbox starts in neutral";
    struct Step { bool up; int gear; bool neutral; };
    // Reverse and neutral both have gear number 0 and differ only in the NeutralGear flag, so each
    // step checks the pair. Going from reverse to gear 1 therefore takes two shifts up.
    const Step steps[] = {
        {false, 0, false},  // neutral → reverse
        {false, 0, false},  // nothing below reverse
        {true, 0, true},    // reverse → neutral
        {true, 1, false},   // neutral → 1
        {true, 2, false}, {true, 3, false}, {true, 4, false}, {true, 5, false},
        {true, 5, false},   // no gear above the last ratio
        {false, 4, false}, {false, 3, false}, {false, 2, false}, {false, 1, false},
        {false, 0, true},   // 1 → neutral
    };
    // Counted from here, so that sounds played during start-up do not matter.
    const unsigned playsBefore = bike->bikeSounds.switchGear->PlayCount();
    unsigned changes = 0;
    int gear = bike->currentGear;
    bool neutral = bike->NeutralGear;
    for (const Step& s : steps) {
        if (s.up) bike->ShiftUp();
        else bike->ShiftDown();
        // A change is a new gear number or a new neutral flag; the number alone would miss the
        // shifts between neutral and reverse. Of the 14 steps two change nothing, the second one
        // down and the one above gear 5, so 12 clicks are expected.
        if (s.gear != gear || s.neutral != neutral) ++changes;
        gear = s.gear;
        neutral = s.neutral;
        EXPECT_EQ(bike->currentGear, s.gear) << (s.up ? "up" : "down");
        EXPECT_EQ(bike->NeutralGear, s.neutral) << (s.up ? "up" : "down");
    }
    EXPECT_EQ(bike->bikeSounds.switchGear->PlayCount() - playsBefore, changes) << "a click per change, none without";
}

TEST_F(BikeControlTest, PageKeysShiftOnlyAManualGearboxWithActiveControls) {
    struct Case { bool automatic; bool active; int gearAfterUp; };
    // Only the first case may shift. The scheme is the simple one with no throttle key held, so
    // the automatic gearbox has no reason of its own to leave gear 0 in the last case.
    const Case cases[] = {{false, true, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "automatic " << c.automatic << " active " << c.active);
        LoadBikeScene({.controlMode = ControlMode::simple, .adjust = [&](engine::World&, game::BikeControl& b) {
                           b.bikeSetting.automaticGear = c.automatic;
                           b.activeControl = c.active;
                       }});
        Press("page up");
        EXPECT_EQ(bike->currentGear, c.gearAfterUp);
        if (c.gearAfterUp == 1) {
            Press("page down");
            EXPECT_EQ(bike->currentGear, 0);
            EXPECT_TRUE(bike->NeutralGear);
        }
    }
}

// ---- torque, engine speed, brakes ----------------------------------------------------

TEST_F(BikeControlTest, PastTheGearsSpeedLimitTheDriveWheelGetsNoTorqueAndBrakes) {
    struct Case { bool fromGearOne; float speed; bool limited; };
    const Case cases[] = {{true, 230, true}, {true, 215, false}, {false, 70, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        LoadBikeScene();
        // One step with the touch throttle engages gear 1. Without it the bike is still in gear 0,
        // which is how the reverse limit gets tested.
        if (c.fromGearOne) PhysicsSteps(1);
        ASSERT_EQ(bike->currentGear, c.fromGearOne ? 1 : 0);
        // The bike's speed figure is 2.7 times its velocity in world units per second, so 230
        // becomes about 85.2. The cases lie on both sides of the forward limit of 220 and above
        // the reverse limit of 60.
        body->SetVelocity({0, 0, c.speed / 2.7f});
        PhysicsSteps(1);
        const engine::WheelCollider& rear = *bike->wheels[1].collider;
        if (c.limited) {
            EXPECT_EQ(rear.motorTorque, 0);
            // The limiter brakes with 2000, well below the 8000 of the brake button, so this value
            // also tells which of the two is acting.
            EXPECT_EQ(rear.brakeTorque, 2000);
        } else {
            EXPECT_EQ(rear.brakeTorque, 0);
        }
    }
}

TEST_F(BikeControlTest, BrakeButtonBrakesBothWheelsWithBrakePower) {
    LoadBikeScene();
    // The bike must be moving forward first. From rest, the same button would put the gearbox into
    // reverse and drive the bike backward.
    ASSERT_TRUE(StepUntil([&] { return bike->speed > 20; }, 10));
    bike->reverse = true;
    // The first step still runs on the old throttle, as the button is read after it; the second
    // one brakes.
    PhysicsSteps(2);
    for (const game::WheelComponent& w : bike->wheels) {
        EXPECT_EQ(w.collider->brakeTorque, 8000);
        EXPECT_EQ(w.collider->motorTorque, 0);
    }
    EXPECT_EQ(bike->wantedRPM, 0);
}

TEST_F(BikeControlTest, BrakeLightsGlowAtRestAndWhileBrakingAndFadeWhileRiding) {
    LoadBikeScene({.controlMode = ControlMode::simple});
    PhysicsSeconds(1);
    // With the bike at rest the lamps have settled near their full 8, although no brake is
    // pressed.
    for (engine::MeshRenderer* lamp : bike->bikeLights.brakeLights) EXPECT_NEAR(lamp->emissiveIntensity, 8, 0.1f);

    engine::Input& input = world->GetInput();
    input.SetAxis(input.AxisId("Vertical"), 1);
    PhysicsSeconds(3);
    ASSERT_GT(bike->speed, 5);
    for (engine::MeshRenderer* lamp : bike->bikeLights.brakeLights) EXPECT_LT(lamp->emissiveIntensity, 0.05f);

    input.SetAxis(input.AxisId("Vertical"), -1);
    PhysicsSteps(1);
    // The glow moves gradually, so one step cannot reach 8. From below 0.05 it has to pass 0.7,
    // which shows that braking starts the rise at once.
    for (engine::MeshRenderer* lamp : bike->bikeLights.brakeLights) EXPECT_GT(lamp->emissiveIntensity, 0.7f);
    input.SetAxis(input.AxisId("Vertical"), 0);
}

TEST_F(BikeControlTest, EngineSoundIdlesAtRestAndRisesWithTheEngine) {
    LoadBikeScene({.controlMode = ControlMode::simple});
    PhysicsSeconds(2);
    const game::BikeSounds& s = bike->bikeSounds;
    // At rest two layers are heard, idle at 0.6 and low at 0.5, while the high one is silent. The
    // two seconds beforehand let the volumes settle.
    EXPECT_NEAR(s.IdleEngine->volume, 0.6f, 0.01f);
    EXPECT_NEAR(s.LowEngine->volume, 0.5f, 0.01f);
    EXPECT_NEAR(s.HighEngine->volume, 0, 0.01f);

    engine::Input& input = world->GetInput();
    input.SetAxis(input.AxisId("Vertical"), 1);
    PhysicsSeconds(4);
    ASSERT_GE(bike->currentGear, 1);
    EXPECT_GT(bike->Pitch, 1.2f);
    EXPECT_FLOAT_EQ(s.LowEngine->pitch, bike->Pitch);
    EXPECT_FLOAT_EQ(s.HighEngine->pitch, bike->Pitch);
    EXPECT_LT(s.IdleEngine->volume, 0.05f) << "the idle layer fades out once the engine pulls";
    // The low and high layers are added up because the test leaves open which of them carries the
    // sound at this engine speed. Both play at the same pitch, taken from Pitch.
    EXPECT_GT(s.LowEngine->volume + s.HighEngine->volume, 0.3f);
    input.SetAxis(input.AxisId("Vertical"), 0);
}

// ---- boost ------------------------------------------------------------------------

TEST_F(BikeControlTest, BoostDrainsTheReserveInFiveSecondsAndReArmsTwoSecondsAfterRelease) {
    LoadBikeScene();
    // Boost needs gear 2 and speed 50; waiting for more than 60 keeps the bike clear of that edge
    // while the reserve is measured.
    ASSERT_TRUE(StepUntil([&] { return bike->currentGear >= 2 && bike->speed > 60; }, 20));
    const float shiftPower = bike->bikeSetting.shiftPower;
    const float bikePower = bike->bikeSetting.bikePower;

    bike->shift = true;
    PhysicsSteps(1);
    EXPECT_TRUE(bike->shifting);
    EXPECT_FLOAT_EQ(bike->curTorque, shiftPower);
    EXPECT_TRUE(bike->bikeSounds.nitro->IsPlaying());
    // The reserve of 100 lasts 5 s, which is 20 a second or 0.4 per step of 0.02 s. After 1 + 247
    // steps 99.2 is used and 0.8 is left, so the boost must still be on.
    PhysicsSteps(247);  // 4.96 s
    EXPECT_GT(bike->powerShift, 0);
    EXPECT_FLOAT_EQ(bike->curTorque, shiftPower);
    EXPECT_GT(bike->bikeParticles.shiftParticle1->emissionRate, 40);
    EXPECT_TRUE(bike->bikeParticles.shiftParticle2->emitting);
    PhysicsSteps(3);  // 5 s and a step for rounding
    EXPECT_EQ(bike->powerShift, 0) << "empty after 5 s";
    EXPECT_FLOAT_EQ(bike->curTorque, bikePower) << "the boost torque stops with the reserve";
    // The torque falls in the step that empties the reserve, but shifmotor is cleared one step
    // later, hence the extra step.
    PhysicsSteps(1);
    EXPECT_FALSE(bike->shifmotor) << "an empty reserve disarms the boost";

    bike->shift = false;
    PhysicsSteps(1);
    EXPECT_FALSE(bike->shifting);
    // The boost re-arms above 20, and 2 s to get there means a refill of about 10 a second. After
    // 1.9 s the reserve is near 19 and the boost still off; 0.2 s later it is past 21 and ready.
    PhysicsSeconds(1.9f);
    EXPECT_FALSE(bike->shifmotor) << "reserve not yet above 20";
    PhysicsSeconds(0.2f);
    EXPECT_TRUE(bike->shifmotor) << "re-armed 2 s after release";
    EXPECT_FALSE(bike->bikeParticles.shiftParticle1->emitting);
}

TEST_F(BikeControlTest, BoostNeedsGearTwoAndSpeedFifty) {
    LoadBikeScene();
    bike->shift = true;
    PhysicsSeconds(1);
    // Confirms that the bike is still too slow after a second with the boost held. The reserve
    // must then be untouched at 100: a refused boost costs nothing.
    ASSERT_LT(bike->speed, 50);
    EXPECT_FALSE(bike->shifting);
    EXPECT_FLOAT_EQ(bike->powerShift, 100);
    EXPECT_FLOAT_EQ(bike->curTorque, bike->bikeSetting.bikePower);
    EXPECT_FALSE(bike->bikeSounds.nitro->IsPlaying());
}

// ---- wheels and ground ----------------------------------------------------------------

TEST_F(BikeControlTest, AtRestTheWheelsStandOnTheRoad) {
    // The simple scheme keeps the bike standing; the touch scheme would ride off by itself.
    LoadBikeScene({.controlMode = ControlMode::simple});
    PhysicsSeconds(2);
    EXPECT_TRUE(bike->grounded);
    for (const game::WheelComponent& w : bike->wheels) {
        EXPECT_TRUE(w.collider->IsGrounded());
        // The road's top is at y = 0, so 0.3 is the height of the wheel's centre above it. This is
        // the visible wheel, which has to follow the collider's suspension to stand on the road.
        EXPECT_NEAR(w.wheel->Position().y, 0.3f, 0.05f) << w.wheel->Name() << " drawn on the road";
    }
    EXPECT_NEAR(Position().y, game::BikeRestHeight(def_.bike), 0.05f);
    EXPECT_FLOAT_EQ(body->angularDrag, 10);
    EXPECT_GT(Uprightness(), 0.999f);
}

TEST_F(BikeControlTest, AirborneTheBikeIsPushedDownOncePerStepWithLowAngularDrag) {
    LoadBikeScene({.controlMode = ControlMode::simple});
    PhysicsSteps(5);
    // Lifted 40 units with its velocity cleared, the bike cannot land during the four steps
    // measured here. The first three let the bike notice that it has lost the ground.
    body->MovePosition({0, 40, 0});
    body->SetVelocity({});
    PhysicsSteps(3);
    ASSERT_FALSE(bike->grounded);
    EXPECT_FLOAT_EQ(body->angularDrag, 1);
    EXPECT_EQ(body->centerOfMass, (Vec3{0, 0.2f, 0}));
    const float before = body->Velocity().y;
    PhysicsSteps(1);
    const float dv = body->Velocity().y - before;
    // Gravity and a downward force of 10000, divided by the mass, act for one step of 0.02 s. With
    // a mass of 1000, for example, that is (9.81 + 10) × 0.02 = 0.396. A force applied once per
    // wheel would double the second part and fail.
    const float expected = -(9.81f + 10000 / def_.bike.mass) * 0.02f;
    EXPECT_NEAR(dv, expected, 0.02f);
}

TEST_F(BikeControlTest, TheWheelModelsSpinWithTheWheelColliders) {
    LoadBikeScene();
    PhysicsSeconds(2);
    const float before = bike->wheels[1].rotation;
    PhysicsSteps(1);
    EXPECT_NE(bike->wheels[1].rotation, before);
    // The angle is wrapped into 0 up to but not including 360, so it does not grow without bound
    // on a long ride.
    EXPECT_GE(bike->wheels[1].rotation, 0);
    EXPECT_LT(bike->wheels[1].rotation, 360);
    // The rear wheel is used because it does not steer, so its local rotation is the spin about
    // the right axis and nothing else.
    const engine::Quat spin = bike->wheels[1].wheel->LocalRotation();
    EXPECT_NEAR(engine::Angle(spin, engine::Quat::AngleAxis(bike->wheels[1].rotation, Vec3::Right())), 0, 0.1f);
}

TEST_F(BikeControlTest, HandBrakeAtSpeedMakesTheRearContactEffectSkid) {
    LoadBikeScene();
    PhysicsSeconds(4);
    // Slots have the same index as the wheels, so 1 is the rear one. The pointer is kept to show
    // at the end that the skid uses this effect again instead of making another.
    ASSERT_NE(bike->Particle[1], nullptr) << "the rear slot is filled on the first ground contact";
    engine::ParticleEmitter* rearEffect = bike->Particle[1];
    EXPECT_EQ(rearEffect->GetObject().Name(), "WheelParticle");
    EXPECT_EQ(rearEffect->GetObject().Parent(), bikeObject);
    engine::AudioSource* sound = rearEffect->GetObject().Get<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);

    bike->brake = true;
    PhysicsSteps(5);
    // The bike must still be moving after the five steps, or there would be nothing to skid.
    ASSERT_GT(bike->speed, 1);
    EXPECT_EQ(sound->clip, bike->bikeSetting.hitGround[0].brakeSound);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(rearEffect->emitting);
    EXPECT_EQ(bike->Particle[1], rearEffect) << "slots are filled once";
}

// ---- the ride -------------------------------------------------------------------------

TEST_F(BikeControlTest, TouchBikeRidesForwardOnItsOwnAndTheBrakeStopsIt) {
    LoadBikeScene();
    StepSeconds(10);
    EXPECT_GT(bike->speed, 60) << "ten seconds of the automatic throttle";
    EXPECT_GE(bike->currentGear, 3);
    EXPECT_GT(Position().z, 80);
    // Without tilt the bike has to keep its line; a drift of more than 1 over more than 80 units
    // would mean that wheels or forces are uneven.
    EXPECT_NEAR(Position().x, 0, 1);

    bike->reverse = true;
    EXPECT_TRUE(StepUntil([&] { return bike->speed < 1; }, 10)) << "holding the brake stops the bike";
}

TEST_F(BikeControlTest, SteeringRightTurnsTheBikeToTheRightAndLeansTheBody) {
    LoadBikeScene();
    StepSeconds(3);
    // The sideways position is taken just before the tilt, so any small drift from the first three
    // seconds does not count as turning.
    const float x = Position().x;
    world->GetInput().acceleration.x = 0.5f;
    StepSeconds(1);
    EXPECT_GT(Position().x, x + 0.2f);
    EXPECT_GT(bike->bikeSetting.MainBody->Up().x, 0.01f) << "the body leans into the turn";
    // Recomputes the angle from the bike's present steer and speed. They match only if the last
    // step set the collider from these same values, so a step that changed speed or steer after
    // the angle would fail here.
    EXPECT_FLOAT_EQ(bike->wheels[0].collider->steerAngle, drive::SteerAngle(bike->steer, bike->speed, 30, 30));
    EXPECT_GT(bike->wheels[0].collider->steerAngle, 0);
    EXPECT_EQ(bike->wheels[1].collider->steerAngle, 0) << "the rear wheel does not steer";
    EXPECT_GT(Uprightness(), 0.999f) << "the bike itself stays upright";
    world->GetInput().acceleration.x = 0;
}

TEST_F(BikeControlTest, RidingStraightForAMinuteStaysUprightOnTheRoad) {
    // The road starts at z = -100 and so ends at 5900. At the allowed top speed of 235, or 87
    // units a second, a minute covers about 5220; the default road would end at 2900 with the bike
    // still riding.
    LoadBikeScene({.roadLength = 6000});
    float lastZ = Position().z;
    float topSpeed = 0;
    for (int second = 1; second <= 60; ++second) {
        StepSeconds(1);
        SCOPED_TRACE(testing::Message() << "after " << second << " s at z " << Position().z);
        // The checks are ASSERTs made once a second, so the first bad second ends the ride and the
        // trace tells when and where. 0.98 is the cosine of about 11 degrees of tilt.
        ASSERT_GT(Uprightness(), 0.98f) << "no flipping";
        ASSERT_NEAR(Position().x, 0, 2) << "stays in the lane";
        ASSERT_GT(Position().y, 0.2f) << "no tunnelling into the road";
        ASSERT_LT(Position().y, 1.5f) << "no bouncing off it";
        ASSERT_GT(Position().z, lastZ) << "always forward";
        ASSERT_TRUE(bike->grounded);
        lastZ = Position().z;
        topSpeed = std::max(topSpeed, bike->speed);
    }
    EXPECT_GT(topSpeed, 180);
    EXPECT_LT(topSpeed, 235) << "capped near the forward speed limit";
}

}  // namespace
