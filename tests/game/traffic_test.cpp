// Traffic vehicles and enemy riders: creation, speed rules, braking for the
// front volume, collisions and spawn protection, the reset, lane changes,
// lamps and wheels, the boss bar, skins, the ragdoll double, the follower,
// the gameplay holder, and the checks of traffic.json.

#include "combat_scene.h"

#include <game/combat/gameplay_handler.h>
#include <game/core/game_data.h>

#include <engine/audio.h>
#include <engine/log.h>
#include <engine/store.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using engine::Object;
using engine::Vec3;
using engine::World;
using game::SignalsOn;
using game::VX_TrafficCar;
using test::VehicleSpec;

// The box is 1 thick and centred half a unit down, which puts the road's surface at y = 0, the
// height at which the tests place vehicles. It covers x from −10 to 10 and z from −100 to 2900, so
// a vehicle moved back to z = −30 still has road under it.
Object& MakeRoad(World& w) {
    Object& road = w.CreateObject("Road");
    road.SetPosition({0, 0, 1400});
    auto& box = road.Add<engine::BoxCollider>();
    box.size = {20, 1, 3000};
    box.center = {0, -0.5f, 0};
    return road;
}

// Adds a bare road scene to the combat fixture, for rules that need no player or level. Tests that
// depend on the player, the HUD or boss levels call LoadMiniLevel instead. Vehicle finds the cars
// in both kinds of scene.
class TrafficTest : public test::CombatSceneFixture {
protected:
    /// A scene of hand-built vehicles on a road, with a car camera; no level controller.
    void LoadTraffic(std::function<void(World&)> build) {
        // The fixture keeps the first builder registered under a name, so
        // a reload goes through the member, which holds this load's build.
        build_ = std::move(build);
        LoadTestScene([this](World& w, engine::Scene&) {
            MakeRoad(w);
            // The camera is made before the vehicles of `build_`. Its height and distance are
            // where a car's engine sound is expected: 2.5 up and 7 back.
            auto& cam = w.CreateObject("CarCamera").Add<game::CarCamera>();
            cam.height = 2.5f;
            cam.distance = 7;
            build_(w);
        });
    }
    std::function<void(World&)> build_;
    // Returns the vehicle at place `i` among the world's live components, or null when there are
    // fewer. The counter moves on for vehicles alone, because `car &&` is tested before `n++`. The
    // pointer belongs to the world, so it has to be fetched again after a reload.
    VX_TrafficCar* Vehicle(int i) const {
        int n = 0;
        for (engine::Component* c : world->LiveComponents())
            if (auto* car = dynamic_cast<VX_TrafficCar*>(c); car && n++ == i) return car;
        return nullptr;
    }
};

// ---- creation ------------------------------------------------------------------------------

TEST_F(TrafficTest, ACarIsMadeWithItsFrontVolumeEngineSoundAndSettings) {
    LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}}); });
    VX_TrafficCar& car = *Vehicle(0);
    Object& o = car.GetObject();

    // An assertion that ends the test, since the lines below dereference the pointer.
    ASSERT_NE(car.triggerCollider, nullptr);
    Object& volume = car.triggerCollider->GetObject();
    EXPECT_EQ(volume.Name(), "TriggerVolume");
    EXPECT_EQ(volume.Parent(), &o);
    EXPECT_EQ(volume.Position(), (Vec3{2, 0.8f, 50})) << "at the centre of the body box";
    EXPECT_TRUE(car.triggerCollider->isTrigger);
    EXPECT_EQ(car.triggerCollider->size, (Vec3{3, 1, 16}));
    // Size 16 about a centre at 5 spans z from −3 to 13 relative to the volume's own object, so
    // with the car at z = 50 it covers 47 to 63.
    EXPECT_EQ(car.triggerCollider->center, (Vec3{0, 0, 5})) << "from 1 behind the body to 3 lengths ahead of it";
    EXPECT_EQ(volume.Layer(), game::kTrafficCarVolumeLayer);
    EXPECT_EQ(o.Layer(), game::kTrafficCarsLayer);
    EXPECT_EQ(o.Child(0)->Layer(), game::kTrafficCarsLayer) << "every part is on the traffic layer";

    EXPECT_FLOAT_EQ(car.rigid->drag, 1);
    EXPECT_FLOAT_EQ(car.rigid->angularDrag, 4);
    EXPECT_FLOAT_EQ(car.rigid->maxAngularVelocity, 2.5f);
    // The height is frozen and the body may turn about y alone, so a car can steer but cannot tip
    // over or leave the road's level.
    EXPECT_EQ(car.rigid->constraints,
              engine::kFreezePositionY | engine::kFreezeRotationX | engine::kFreezeRotationZ);
    // `_maximumSpeed` is the base value from the spec. The speed in `maximumSpeed` is drawn from
    // it again at a reset, so the exact comparison is made on the base.
    EXPECT_FLOAT_EQ(car._maximumSpeed, 20);
    EXPECT_EQ(car.distance, VX_TrafficCar::kFreeRoad);

    ASSERT_NE(car.engineSoundSource, nullptr);
    EXPECT_EQ(car.engineSoundSource->GetObject().Name(), "Engine Sound");
    EXPECT_TRUE(car.engineSoundSource->IsPlaying());
    EXPECT_TRUE(car.engineSoundSource->loop);
    EXPECT_FLOAT_EQ(car.engineSoundSource->pitch, 1.5f);
    EXPECT_EQ(car.engineSoundSource->GetObject().LocalPosition(), (Vec3{0, 2.5f, -7})) << "where the car camera says";
}

TEST_F(TrafficTest, AnEnemyBikeHasNoFrontVolume) {
    LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}, .bike = true}); });
    EXPECT_EQ(Vehicle(0)->triggerCollider, nullptr);
    EXPECT_EQ(Vehicle(0)->GetObject().FindChild("TriggerVolume"), nullptr);
}

// ---- speed rules -----------------------------------------------------------------------------

TEST_F(TrafficTest, ACarsSpeedTargetFollowsTheDistanceToTheObstacleAhead) {
    struct Case { float distance, fraction; };
    // Fractions are of the base top speed of 20: 50 ahead gives 16, 35 gives 10, and 80 leaves the
    // full 20. The values 10 and 4 show that the stop begins at 10 itself and holds for anything
    // nearer.
    for (Case c : {Case{50, 0.8f}, Case{35, 0.5f}, Case{10, 0}, Case{4, 0}, Case{80, 1}}) {
        SCOPED_TRACE(testing::Message() << "obstacle " << c.distance << " ahead");
        LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}}); });
        VX_TrafficCar& car = *Vehicle(0);
        // The reading is written by hand. The scene has no other vehicle to overwrite it, so one
        // physics step is enough to carry it into desiredSpeed.
        car.distance = c.distance;
        PhysicsSteps(1);
        EXPECT_FLOAT_EQ(car.desiredSpeed, 20 * c.fraction);
    }
}

TEST_F(TrafficTest, ATrafficVehicleInTheFrontVolumeBrakesTheCarOtherThingsDoNot) {
    struct Case { const char* what; int layer; bool trigger; bool brakes; };
    // The two cases that must not brake each change one thing from the first: the collider becomes
    // a trigger, or the layer changes. Both conditions are therefore needed for braking.
    for (Case c : {Case{"a traffic car", game::kTrafficCarsLayer, false, true},
                   Case{"a trigger on the traffic layer", game::kTrafficCarsLayer, true, false},
                   Case{"a solid on another layer", 8, false, false}}) {
        SCOPED_TRACE(c.what);
        LoadTraffic([c](World& w) {
            test::TrafficVehicle(w, {.position = {2, 0, 50}});
            Object& thing = w.CreateObject("Obstacle");
            // The obstacle's box covers z from 56 to 60, inside the front volume's 47 to 63 and
            // clear of the body. It also matches the volume's height, so the layer and the trigger
            // flag alone decide the result.
            thing.SetPosition({2, 0, 58});
            auto& rb = thing.Add<engine::RigidBody>();
            // Kinematic, so the obstacle stays where it is put instead of falling or being pushed.
            rb.isKinematic = true;
            auto& box = thing.Add<engine::BoxCollider>();
            box.center = {0, 0.8f, 0};
            box.size = {2, 1, 4};
            box.isTrigger = c.trigger;
            thing.SetLayer(c.layer);
        });
        VX_TrafficCar& car = *Vehicle(0);
        PhysicsSteps(3);
        // Comparing the condition with `c.brakes` checks both directions: a reading under 10 must
        // appear in the first case and must not appear in the others.
        EXPECT_EQ(car.distance < 10, c.brakes) << car.distance;
        EXPECT_EQ(car.desiredSpeed == 0, c.brakes) << "closer than 10: a stop";
    }
}

TEST_F(TrafficTest, SpeedUpClearsTheObstacleReadingEveryFourSeconds) {
    LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}}); });
    VX_TrafficCar& car = *Vehicle(0);
    // One step lets the vehicle start before the reading is set. After it the checks fall at about
    // 3.8 s and 4.1 s, then 7.9 s and 8.2 s, on both sides of the 4 s and 8 s marks.
    PhysicsSteps(1);
    car.distance = 20;
    PhysicsSeconds(3.8f);
    EXPECT_EQ(car.distance, 20);
    PhysicsSeconds(0.3f);
    EXPECT_EQ(car.distance, VX_TrafficCar::kFreeRoad);
    car.distance = 20;
    PhysicsSeconds(3.8f);
    EXPECT_EQ(car.distance, 20);
    PhysicsSeconds(0.3f);
    EXPECT_EQ(car.distance, VX_TrafficCar::kFreeRoad) << "and again four seconds later";
}

TEST_F(TrafficTest, AnEnemyRiderStartsAtFortyAndNeverPassesSeventy) {
    LoadMiniLevel({.extra = [](World& w, game::GameManager&) {
        test::TrafficVehicle(w, {.position = {-2, 0, 60}, .bike = true});
    }});
    VX_TrafficCar& enemy = *Vehicle(0);
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(enemy.desiredSpeed, 40) << "the player is behind: 0 clamped up to 40";
    PhysicsSeconds(2);
    EXPECT_FLOAT_EQ(enemy.desiredSpeed, 40);

    // The rider is moved far back so that the player is ahead and the rider's speed target rises.
    // Starting at 69.99 leaves so little room that a second of rising must run into the limit of
    // 70.
    enemy.GetObject().SetPosition({-2, 0, -200});  // the player is ahead now
    enemy.desiredSpeed = 69.99f;
    PhysicsSeconds(1);
    EXPECT_FLOAT_EQ(enemy.desiredSpeed, 70);
    EXPECT_FALSE(enemy.GetObject().Child(0)->ActiveSelf()) << "no boss marker outside boss levels";
}

TEST_F(TrafficTest, TheBossCatchesUpByTenASecondAndAheadMatchesThePlayersSpeedReading) {
    // `targets` has an entry for each level up to the one played, and level 2 is also listed in
    // `bossLevels`, which makes the bike a boss rather than an ordinary rider with the 40 to 70
    // range.
    LoadMiniLevel({.level = 2, .targets = {0, 0}, .bossLevels = {2}, .bossHealth = {10},
                   .extra = [](World& w, game::GameManager&) {
                       test::TrafficVehicle(w, {.position = {-2, 0, -30}, .bike = true});
                   }});
    VX_TrafficCar& boss = *Vehicle(0);
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(boss.desiredSpeed, 10) << "behind the player: at least 10";
    EXPECT_TRUE(boss.GetObject().Child(0)->ActiveSelf()) << "the boss marker shows in a boss level";
    PhysicsSeconds(1);
    EXPECT_NEAR(boss.desiredSpeed, 20, 0.01f) << "10 more per second";
    // A step of 0.02 s adds 0.2, so the first one would carry 149.95 to 150.15. The exact 150
    // shows that the value is clamped.
    boss.desiredSpeed = 149.95f;
    PhysicsSteps(5);
    EXPECT_FLOAT_EQ(boss.desiredSpeed, 150);

    // With the boss ahead, the rising target gives way to one taken from the player. The player's
    // body gets a speed so that the reading is not zero, and the tolerance of 1 leaves room for
    // the reading to change between steps.
    boss.GetObject().SetPosition({-2, 0, 60});
    body->SetVelocity({0, 0, 20});
    PhysicsSteps(2);
    EXPECT_NEAR(boss.desiredSpeed, bike->speed / 2.2f, 1.0f) << "ahead of the player: its speed reading ÷ 2.2";
}

// ---- collisions ---------------------------------------------------------------------------------

TEST_F(TrafficTest, ACollisionStopsAVehicleOnlyOnceItsSpawnProtectionIsOver) {
    struct Case { float wallAhead; float seconds; bool stops; };
    // Touching the wall from the start: the first contact falls in the protection.
    for (Case c : {Case{2, 0.4f, false}, Case{14, 2.5f, true}}) {
        SCOPED_TRACE(testing::Message() << "wall " << c.wallAhead << " ahead");
        LoadTraffic([c](World& w) {
            test::TrafficVehicle(w, {.position = {2, 0, 50}, .maximumSpeed = 25});
            Object& wall = w.CreateObject("Wall");
            wall.SetPosition({2, 0.8f, 50 + c.wallAhead + 0.5f});
            wall.Add<engine::BoxCollider>().size = {6, 3, 1};
        });
        VX_TrafficCar& car = *Vehicle(0);
        PhysicsSeconds(c.seconds);
        EXPECT_EQ(car.immobilized, c.stops);
        EXPECT_EQ(car.signalsOn, c.stops ? SignalsOn::All : SignalsOn::Off);
        if (c.stops) {
            // The speed is read just before a single step of 0.02 s, so one decay can be compared
            // exactly: a target of 10 would become 9.8.
            const float before = car.desiredSpeed;
            PhysicsSteps(1);
            EXPECT_NEAR(car.desiredSpeed, before * (1 - 0.02f), 1e-4f) << "decays by the step's fraction";
        }
    }
}

TEST_F(TrafficTest, InABossLevelACollisionResetsAVehicleWithHealthLeft) {
    struct Case { int health; bool stays; };
    // Both cases use the same wall and speed. The one with no health left ends immobilized, which
    // proves that the wall is reached within 2.5 s; the other must therefore have been reset
    // rather than have missed it.
    for (Case c : {Case{3, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "health " << c.health);
        LoadMiniLevel({.level = 2, .targets = {0, 0}, .bossLevels = {2}, .bossHealth = {10},
                       .extra = [c](World& w, game::GameManager&) {
                           // TrafficVehicle returns the vehicle it made, so the health is in place
                           // before the level starts to run.
                           test::TrafficVehicle(w, {.position = {4, 0, 50}, .maximumSpeed = 25}).Health = c.health;
                           Object& wall = w.CreateObject("Wall");
                           wall.SetPosition({4, 0.8f, 64.5f});
                           wall.Add<engine::BoxCollider>().size = {3, 3, 1};
                       }});
        VX_TrafficCar& car = *Vehicle(0);
        PhysicsSeconds(2.5f);
        EXPECT_EQ(car.immobilized, c.stays);
    }
}

TEST_F(TrafficTest, AResetStartsOverFromTheBaseTopSpeed) {
    LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}, .maximumSpeed = 20}); });
    VX_TrafficCar& car = *Vehicle(0);
    // Gets the car moving first, so that the checks for zero velocity and zero spawn protection
    // after the reset mean something. The lines below likewise put each field away from its reset
    // value.
    PhysicsSteps(30);
    car.immobilized = true;
    car.signalsOn = SignalsOn::All;
    car.changingLines = game::ChangingLines::Left;
    car.distance = 12;
    car.Health = -1;
    float lowest = 1e9f, highest = 0;
    // If a drawn speed became the base for the next draw, 200 resets would climb far past 30. The
    // many draws also make the spread check below dependable.
    for (int i = 0; i < 200; ++i) {
        car.OnReAligned();
        lowest = std::min(lowest, car.maximumSpeed);
        highest = std::max(highest, car.maximumSpeed);
    }
    EXPECT_GE(lowest, 20);
    EXPECT_LE(highest, 30) << "never compounding: always from the base top speed";
    EXPECT_GT(highest - lowest, 5) << "drawn across the range";
    EXPECT_FALSE(car.immobilized);
    EXPECT_EQ(car.signalsOn, SignalsOn::Off);
    EXPECT_EQ(car.changingLines, game::ChangingLines::Straight);
    EXPECT_EQ(car.distance, VX_TrafficCar::kFreeRoad);
    EXPECT_EQ(car.spawnProtection, 0);
    EXPECT_EQ(car.rigid->Velocity(), Vec3{});
    EXPECT_EQ(car.Health, -1) << "a beaten rider placed again keeps its health";
}

// ---- lanes ----------------------------------------------------------------------------------------

TEST_F(TrafficTest, ALaneChangeSteersIntoTheNextLaneWithItsSignalAndEndsThere) {
    LoadTraffic([](World& w) {
        Object& lanes = w.CreateObject("Lanes");
        std::vector<Object*> lines;
        // Lanes are indexed from 0 at increasing x, so lane 1 is at −2 and lane 2 at 2. The two
        // vehicles start 100 apart in z and in different lanes, which keeps them out of each
        // other's way.
        for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) {
            Object& lane = w.CreateObject("Lane", &lanes);
            lane.SetPosition({x, 0, 0});
            lines.push_back(&lane);
        }
        test::TrafficVehicle(w, {.position = {-2, 0, 50}, .maximumSpeed = 20, .lines = lines}).currentLine = 1;
        test::TrafficVehicle(w, {.position = {-6, 0, 150}, .maximumSpeed = 20, .lines = lines}).currentLine = 0;
    });
    VX_TrafficCar& car = *Vehicle(0);
    VX_TrafficCar& edge = *Vehicle(1);
    PhysicsSteps(20);

    // A change toward a lane that does not exist is dropped within one step, and currentLine stays
    // at 0 rather than becoming −1, which would be outside `lines`.
    edge.changingLines = game::ChangingLines::Left;
    PhysicsSteps(1);
    EXPECT_EQ(edge.changingLines, game::ChangingLines::Straight) << "no lane left of lane 0";
    EXPECT_EQ(edge.currentLine, 0);

    // The test accepts either side here, as lane 1 has a neighbour on both. It remembers the side
    // chosen and checks that a second call leaves it alone.
    car.ChangeLines();
    ASSERT_NE(car.changingLines, game::ChangingLines::Straight);
    const game::ChangingLines side = car.changingLines;
    car.ChangeLines();
    EXPECT_EQ(car.changingLines, side) << "a change under way is not restarted";

    // The side is then set by hand, so that the destination is known: from lane 1 to lane 2 at x =
    // 2.
    car.changingLines = game::ChangingLines::Right;
    PhysicsSteps(1);
    EXPECT_EQ(car.signalsOn, SignalsOn::Right);
    // Waits for the change to end instead of counting steps. The limit turns a change that does
    // not finish into a failed check rather than an endless loop.
    EXPECT_TRUE(StepUntil([&] { return car.changingLines == game::ChangingLines::Straight; }, 20));
    EXPECT_EQ(car.currentLine, 2);
    EXPECT_EQ(car.signalsOn, SignalsOn::Off);
    EXPECT_GE(car.GetObject().Position().x, 1.5f) << "within half a unit of lane 2";
}

// ---- lamps and wheels ----------------------------------------------------------------------------

TEST_F(TrafficTest, SignalLampsBlinkOnTheirSideHalfASecondInEachSecond) {
    struct Case { SignalsOn signals; bool left, right; };
    for (Case c : {Case{SignalsOn::Off, false, false}, Case{SignalsOn::Left, true, false},
                   Case{SignalsOn::Right, false, true}, Case{SignalsOn::All, true, true}}) {
        SCOPED_TRACE(testing::Message() << "signals " << static_cast<int>(c.signals));
        LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}}); });
        VX_TrafficCar& car = *Vehicle(0);
        car.immobilized = true;  // keeps the lane logic from switching the signals
        car.signalsOn = c.signals;
        // Starts the blink from a known point. At 60 frames a second the checks fall at 0.1, 0.6
        // and 1.1 s: in the lit half, in the dark half, and in the lit half of the next second.
        car.signalTimer = 0;
        Step(6);  // 0.1 s into the blink
        for (engine::MeshRenderer* lamp : car.signalLights) {
            // A lamp's side is read from its local x, negative being left, so the check does not
            // depend on the order of `signalLights`.
            const bool left = lamp->GetObject().LocalPosition().x < 0;
            EXPECT_EQ(lamp->emissiveIntensity, (left ? c.left : c.right) ? 1 : 0);
        }
        Step(30);  // 0.6 s: the dark half
        for (engine::MeshRenderer* lamp : car.signalLights) EXPECT_EQ(lamp->emissiveIntensity, 0);
        Step(30);  // 1.1 s: lit again
        for (engine::MeshRenderer* lamp : car.signalLights) {
            const bool left = lamp->GetObject().LocalPosition().x < 0;
            EXPECT_EQ(lamp->emissiveIntensity, (left ? c.left : c.right) ? 1 : 0);
        }
    }
}

TEST_F(TrafficTest, HeadAndBrakeLampsFadeTowardTheirLevels) {
    struct Case { bool head, braking; float headLevel, brakeLevel; };
    // The brake lamp has three levels: 0 with everything off, 0.3 as a tail lamp when the
    // headlights are on, and 1 when braking, whether or not the headlights are on. Braking leaves
    // the head lamp's level unchanged.
    for (Case c : {Case{false, false, 0, 0}, Case{true, false, 0.5f, 0.3f}, Case{true, true, 0.5f, 1},
                   Case{false, true, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "head " << c.head << " braking " << c.braking);
        LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}}); });
        VX_TrafficCar& car = *Vehicle(0);
        // Starting at 0.8 makes both directions appear: a brake lamp has to rise to 1, while the
        // other levels lie below and have to be faded down to.
        car.headLights[0]->emissiveIntensity = 0.8f;
        car.brakeLights[0]->emissiveIntensity = 0.8f;
        car.headlightsOn = c.head;
        car.brakingOn = c.braking;
        Step(1);
        // After one frame the lamp must be nearer its level than at the start. For a level of 0.5
        // the distance begins at 0.3 and has to shrink; the tiny addition allows for rounding.
        EXPECT_LT(std::fabs(car.headLights[0]->emissiveIntensity - c.headLevel), std::fabs(0.8f - c.headLevel) + 1e-6f);
        StepSeconds(2);
        EXPECT_NEAR(car.headLights[0]->emissiveIntensity, c.headLevel, 1e-3f);
        EXPECT_NEAR(car.brakeLights[0]->emissiveIntensity, c.brakeLevel, 1e-3f);
    }
}

TEST_F(TrafficTest, WheelsTurnByTheSharedAngleAdvancedOncePerWheel) {
    LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}, .wheels = 2}); });
    VX_TrafficCar& car = *Vehicle(0);
    car.immobilized = true;
    car.desiredSpeed = 3;
    car.wheelRotation = 0;
    world->Frame(0.001f);  // no physics step: the speed target stays
    // The speed of 3, a factor of 20 and 0.001 s give 0.06 degrees per wheel. The angle is shared
    // and moves on before each wheel is set, so wheel 0 stands at 0.06, wheel 1 at 0.12, and
    // wheelRotation ends at 0.12. The 0.01 tolerance is fine enough to tell them apart.
    const float step = 3 * 20 * 0.001f;
    EXPECT_NEAR(car.wheelRotation, 2 * step, 1e-5f);
    EXPECT_NEAR(engine::Angle(car.wheelModels[0]->LocalRotation(), engine::Quat::AngleAxis(step, Vec3::Right())), 0, 1e-2f);
    EXPECT_NEAR(engine::Angle(car.wheelModels[1]->LocalRotation(), engine::Quat::AngleAxis(2 * step, Vec3::Right())), 0,
                1e-2f);
}

TEST_F(TrafficTest, WithNothingDrawnLampsAndWheelsRestButTheSpawnClockRuns) {
    LoadTraffic([](World& w) { test::TrafficVehicle(w, {.position = {2, 0, 50}, .wheels = 2}); });
    VX_TrafficCar& car = *Vehicle(0);
    world->SetDrawing(false);
    // The wheels and head lamp are given every reason to change: a speed, headlights on and a lamp
    // at 0 that would fade up. Values still at zero then show that the work is skipped while
    // drawing is off.
    car.immobilized = true;
    car.desiredSpeed = 3;
    car.wheelRotation = 0;
    car.signalsOn = SignalsOn::All;
    car.headlightsOn = true;
    car.headLights[0]->emissiveIntensity = 0;
    car.spawnProtection = 0;
    // Ten frames of 0.001 s add up to the 0.01 expected of the spawn clock, which was set to 0
    // just before.
    for (int i = 0; i < 10; ++i) world->Frame(0.001f);
    EXPECT_EQ(car.wheelRotation, 0);
    EXPECT_EQ(car.headLights[0]->emissiveIntensity, 0);
    EXPECT_NEAR(car.spawnProtection, 0.01f, 1e-5f) << "the spawn protection is the game's own clock";
}

// ---- boss bar and skins -----------------------------------------------------------------------------

TEST_F(TrafficTest, TheBossBarFollowsTheBossHealthAndKeepsTheLastValueOnceTheBossIsOff) {
    engine::Image* fill = nullptr;
    LoadMiniLevel({.level = 2, .targets = {0, 0}, .bossLevels = {2}, .bossHealth = {10},
                   .extra = [&fill](World& w, game::GameManager& gm) {
                       VX_TrafficCar& boss = test::TrafficVehicle(w, {.position = {-2, 0, 60}, .bike = true});
                       boss.Health = 7;
                       boss.DefaultHealth = 10;
                       // The bar is made by the test and handed to the HUD during the build, so it
                       // is connected before the level's first step. `fill` is captured by
                       // reference and is set once the load returns.
                       fill = &w.CreateObject("BossFill").Add<engine::Image>();
                       gm.hud->BossHealthFillBar = fill;
                   }});
    VX_TrafficCar& boss = *Vehicle(0);
    PhysicsSteps(1);
    // The bar shows health as a share of DefaultHealth: 7 of 10 gives 0.7, and 1 of 10 gives 0.1.
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.7f);
    boss.Health = 1;
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.1f);
    // Health drops to 0 and the object is switched off with no step in between, so a refresh would
    // show 0. The bar staying at 0.1 proves that there was none.
    boss.Health = 0;
    boss.GetObject().SetActive(false);
    PhysicsSteps(3);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.1f) << "only an active boss refreshes the bar";
}

TEST_F(TrafficTest, TheRidersHealthBarFollowsHisHealthInABossLevelOnly) {
    struct Case { std::vector<int> bossLevels; float shown; };
    // A health of 40 fills 0.4 of the bar in a boss level, so the scale is 100. Without a boss
    // level the image keeps the full 1.0 it was created with, although the health is just as low.
    for (const Case& c : {Case{{2}, 0.4f}, Case{{}, 1.0f}}) {
        SCOPED_TRACE(c.bossLevels.empty() ? "no boss level" : "boss level");
        engine::Image* fill = nullptr;
        LoadMiniLevel({.level = 2, .targets = {0, 0}, .bossLevels = c.bossLevels, .bossHealth = {10},
                       .extra = [&fill](World& w, game::GameManager& gm) {
                           fill = &w.CreateObject("HealthFill").Add<engine::Image>();
                           gm.hud->PlayerHealthFillBar = fill;
                       }});
        bike->PlayerHealth = 40;
        PhysicsSteps(1);
        EXPECT_FLOAT_EQ(fill->fillAmount, c.shown);
    }
}

TEST_F(TrafficTest, SkinsFollowTheLevelRange) {
    struct Case { int level, entry; };
    // The levels listed are the edges of the ranges: 1 to 5 give no entry, 6 to 10 give entry 1,
    // 11 to 15 give entry 2, and 16 gives none again. A result of −1 means that the skin is left
    // as it is.
    for (Case c : {Case{1, -1}, Case{5, -1}, Case{6, 1}, Case{10, 1}, Case{11, 2}, Case{15, 2}, Case{16, -1}})
        EXPECT_EQ(game::LevelTextureEntry(c.level), c.entry) << "level " << c.level;

    game::VX_TarvoProperties properties = game::VX_TarvoProperties::Get();
    // The properties are shared by the whole process, so a copy is kept and put back at the end;
    // otherwise later tests would run with these texture names.
    const game::VX_TarvoProperties saved = properties;
    properties.allCharTextures = {"rider_a", "rider_b", "rider_c"};
    properties.allDummyBikeTextures = {"bike_a", "bike_b", "bike_c"};
    game::VX_TarvoProperties::Set(properties);
    engine::LogCapture log;
    engine::MeshRenderer* riderLook = nullptr;
    // The level controller takes the level range from the level being played.
    LoadMiniLevel({.level = 12, .targets = std::vector<int>(12, 0),
                   .extra = [&riderLook](World& w, game::GameManager&) {
                       VX_TrafficCar& enemy = test::TrafficVehicle(w, {.position = {-2, 0, 60}, .bike = true});
                       enemy.isTrafficBike = true;
                       enemy.mainBodyBoss = riderLook =
                           &w.CreateObject("Look", &enemy.GetObject()).Add<engine::MeshRenderer>();
                   }});
    Step();
    EXPECT_EQ(riderLook->texture, "rider_c");
    EXPECT_EQ(log.Count("###################changing textures"), 1);

    // Made after the set-up, the template is connected to the level by hand,
    // as the set-up connects the templates of its scene.
    const engine::Object& made = DoubleTemplate(*world);
    made.Get<game::DummyPlayer>()->level = gm;
    engine::Object& dbl = world->Instantiate(made, {0, 0, 80}, {});
    EXPECT_EQ(dbl.Get<game::DummyPlayer>()->dummyBikeTextureChange->texture, "bike_c");
    EXPECT_EQ(log.Count(">>>>>>>>>>>> Dummy BIKE CHNG textures"), 1);
    game::VX_TarvoProperties::Set(saved);
}

// ---- the double and the follower ----------------------------------------------------------------------

TEST_F(TrafficTest, TheDoubleFallsAtOnceAndIsPushedAgainASecondLater) {
    LoadTraffic([](World&) {});
    const Object& original = DoubleTemplate(*world);
    // The double is created tilted as well as turned, so the checks after the fall can show that
    // pitch and roll are dropped while the heading of 30 stays.
    Object& dbl = world->Instantiate(original, {1, 0, 30}, engine::Quat::Euler(10, 30, 5));
    auto& dummy = *dbl.Get<game::DummyPlayer>();
    std::vector<engine::RigidBody*> parts;
    dummy.rider->GetAllInChildren(parts);
    for (engine::RigidBody* part : parts) EXPECT_TRUE(part->isKinematic) << "created with the ragdoll off";
    EXPECT_TRUE(dummy.IsInvoking("Fall"));

    // Creation has already scheduled a Fall. Calling it by hand lets its effect be checked before
    // any physics step changes the velocity.
    dummy.Fall();
    for (engine::RigidBody* part : parts) EXPECT_FALSE(part->isKinematic);
    EXPECT_NEAR(dbl.EulerAngles().x, 0, 1e-3f) << "heading only";
    EXPECT_NEAR(dbl.EulerAngles().z, 0, 1e-3f);
    EXPECT_NEAR(dbl.EulerAngles().y, 30, 1e-2f);
    EXPECT_EQ(dummy.rider->Parent(), dummy.detachedParent);
    auto* rb = dbl.Get<engine::RigidBody>();
    EXPECT_FALSE(rb->isKinematic);
    // A push of 10000 on 1000 kg changes the speed by 10 per unit of direction: 10 up, 20 forward
    // and −2 sideways. The double is turned by 30 degrees, yet these values are along the world's
    // axes, so the push does not follow its heading.
    EXPECT_NEAR(rb->Velocity().x, -2, 1e-3f) << "10000 × (up + 2 forward − 0.2 right) on 1000 kg";
    EXPECT_NEAR(rb->Velocity().y, 10, 1e-3f);
    EXPECT_NEAR(rb->Velocity().z, 20, 1e-3f);

    // The samples at 0.9 s and 1.1 s lie on either side of the second push. It adds 10 upward and
    // gravity takes some of that back in between, which is why the check asks for a gain of more
    // than 5.
    PhysicsSeconds(0.9f);
    const Vec3 before = rb->Velocity();
    PhysicsSeconds(0.2f);
    EXPECT_GT(rb->Velocity().y - before.y, 5) << "the second push 1 s later";
}

TEST_F(TrafficTest, ADoubleFallenFarBelowTheRoadIsSwitchedOffWithItsFigure) {
    LoadTraffic([](World&) {});
    const Object& original = DoubleTemplate(*world);
    Object& dbl = world->Instantiate(original, {1, 0, 30}, {});
    auto& dummy = *dbl.Get<game::DummyPlayer>();
    dummy.Fall();
    // Fall moves the figure out from under the double to detachedParent, so switching the double
    // off does not reach it. The reference kept here lets the test check that the figure is
    // switched off as well.
    Object& figure = *dummy.rider;
    auto* rb = dbl.Get<engine::RigidBody>();
    // The body is placed one unit above the limit and then one unit below it, with a frame after
    // each move for the double to look at its height.
    rb->MovePosition({1, game::DummyPlayer::kGoneHeight + 1, 30});
    Step();
    EXPECT_TRUE(dbl.ActiveSelf()) << "still above the line";
    rb->MovePosition({1, game::DummyPlayer::kGoneHeight - 1, 30});
    Step();
    EXPECT_FALSE(dbl.ActiveSelf()) << "gone below the road: out of the physics world";
    EXPECT_FALSE(figure.ActiveSelf()) << "its figure, thrown off with it, too";
}

TEST_F(TrafficTest, AFollowerSticksToItsTargetAndHangsOnItsJointOnce) {
    struct Case { bool dummy; bool attaches; };
    // `Dummy` set to true means follow only. Both cases take the target's position; the attaching
    // one also becomes the joint's connected body and stops being kinematic, so that physics can
    // carry it.
    for (Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.dummy ? "follow only" : "follow and attach");
        game::DummyPosition* follower = nullptr;
        engine::FixedJoint* joint = nullptr;
        LoadTraffic([&](World& w) {
            Object& target = w.CreateObject("Target");
            target.SetPosition({3, 2, 40});
            auto& trb = target.Add<engine::RigidBody>();
            trb.isKinematic = true;
            joint = &target.Add<engine::FixedJoint>();
            Object& o = w.CreateObject("Follower");
            o.Add<engine::RigidBody>().isKinematic = true;
            follower = &o.Add<game::DummyPosition>();
            follower->Target = &target;
            follower->Dummy = c.dummy;
        });
        Step();
        Object& o = follower->GetObject();
        EXPECT_EQ(o.Position(), (Vec3{3, 2, 40}));
        EXPECT_EQ(follower->IsAttached(), c.attaches);
        EXPECT_EQ(joint->connectedBody == o.Get<engine::RigidBody>(), c.attaches);
        EXPECT_EQ(!o.Get<engine::RigidBody>()->isKinematic, c.attaches);
    }
}

// ---- the gameplay holder ------------------------------------------------------------------------------

TEST_F(TrafficTest, ALevelOpensSilentAndIsAtFullVolumeOneAndAHalfSecondsLater) {
    game::VX_TarvoProperties properties = game::VX_TarvoProperties::Get();
    const game::VX_TarvoProperties saved = properties;
    // With one clip in the list the soundtrack is known in advance, whatever way a clip is picked.
    properties.gameplayClips = {"gameMusic"};
    game::VX_TarvoProperties::Set(properties);
    // Volume, time scale and the canvases are set to something other than what the holder must
    // produce, so the checks below cannot pass on values that were there before.
    world->GetAudio().masterVolume = 0.6f;
    world->GetTime().timeScale = 0;
    store.SetInt("SelectedModeIndex", 2);
    game::VX_GamePlayHandler* holder = nullptr;
    LoadTraffic([&holder](World& w) {
        Object& o = w.CreateObject("GamePlayHandler");
        holder = &o.Add<game::VX_GamePlayHandler>();
        holder->gameplayCanvas = &w.CreateObject("GameplayCanvas");
        holder->gameplayCanvas->SetActive(false);
        holder->gameoverCanvas = &w.CreateObject("GameoverCanvas");
    });
    EXPECT_EQ(world->GetTime().timeScale, 1);
    EXPECT_EQ(world->GetAudio().masterVolume, 0);
    // The stored index 2 selects TimeAttack. The mode is already read when the load returns,
    // before any frame has run.
    EXPECT_EQ(holder->mode, game::Mode::TimeAttack);
    Object* soundtrack = holder->GetObject().FindChild("GamePlay Soundtrack");
    ASSERT_NE(soundtrack, nullptr);
    auto* music = soundtrack->Get<engine::AudioSource>();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.35f);
    EXPECT_EQ(music->clip->name, "gameMusic");

    Step();
    EXPECT_TRUE(holder->gameplayCanvas->ActiveSelf());
    EXPECT_FALSE(holder->gameoverCanvas->ActiveSelf());
    // The checks fall at about 0.47, 1.02 and 1.57 s. The volume stays at 0 until 0.5 s and then
    // rises by 1 per second, so it is near 0.5 at the second check and has reached 1 by the third.
    StepSeconds(0.45f);
    EXPECT_EQ(world->GetAudio().masterVolume, 0) << "silent for the first half second";
    StepSeconds(0.55f);
    EXPECT_NEAR(world->GetAudio().masterVolume, 0.5f, 0.05f);
    StepSeconds(0.55f);
    EXPECT_EQ(world->GetAudio().masterVolume, 1) << "full 1.5 s after opening";
    EXPECT_FALSE(holder->gameStarted);
    StepSeconds(2.6f);
    EXPECT_TRUE(holder->gameStarted) << "4 s after the holder started";
    game::VX_TarvoProperties::Set(saved);
}

TEST_F(TrafficTest, AModeOutsideTheKnownOnesKeepsTheScenesMode) {
    store.SetInt("SelectedModeIndex", 7);
    game::VX_GamePlayHandler* holder = nullptr;
    LoadTraffic([&holder](World& w) {
        holder = &w.CreateObject("GamePlayHandler").Add<game::VX_GamePlayHandler>();
        // The scene's own mode is set during the build, before the holder reads the stored index.
        // An index of 7 is still recorded in selectedModeIndex, but it does not replace the mode.
        holder->mode = game::Mode::Bomb;
    });
    EXPECT_EQ(holder->mode, game::Mode::Bomb);
    EXPECT_EQ(holder->selectedModeIndex, 7);
}

// ---- traffic.json --------------------------------------------------------------------------------------

class TrafficDataTest : public ::testing::Test {
protected:
    // A copy of the asset folder whose traffic.json has `from` replaced by `to`.
    std::string AssetsWith(const std::string& from, const std::string& to) {
        namespace fs = std::filesystem;
        // The process id keeps test programs running side by side apart, and the counter gives
        // each call within a test its own folder. Working on a copy leaves the real assets
        // untouched.
        dir_ = fs::temp_directory_path() / ("traffic_data_" + std::to_string(::getpid()) + "_" + std::to_string(++count_));
        fs::remove_all(dir_);
        fs::copy(game::DefaultAssetDir(), dir_, fs::copy_options::recursive);
        std::ifstream in(dir_ / "traffic.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find(from);
        // An ASSERT cannot be used in a function that returns a value, so a missing text is
        // recorded as a failure and the guard below skips the replacement. `find` gives the first
        // match, so one place in the file changes.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        // The stream is a temporary that closes at the end of this statement, so the changed text
        // is on disk before the caller loads the folder.
        std::ofstream(dir_ / "traffic.json") << s;
        return dir_.string();
    }
    ~TrafficDataTest() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    int count_ = 0;
};

TEST_F(TrafficDataTest, TheShippedFileGivesEveryTrafficLevelAPool) {
    const game::GameData data = game::LoadGameData(game::DefaultAssetDir());
    const game::TrafficData& t = data.traffic;
    // Levels are numbered from 1 and pools from 0, hence `level - 1` below. The sizes must match
    // before the pools are indexed, so a difference ends the test here.
    ASSERT_EQ(t.levelPools.size(), data.levels.levels.size());
    for (int level : data.levels.trafficLevels) EXPECT_FALSE(t.levelPools[level - 1].empty()) << "level " << level;
    // A pool entry names its vehicle by index into `vehicles`. The first entry of a boss level is
    // the boss, and a boss has to be a bike.
    for (int level : data.levels.bossLevels) EXPECT_TRUE(t.vehicles[t.levelPools[level - 1][0].vehicle].isBike);
    EXPECT_EQ(t.lanes, (std::vector<float>{-6, -2, 2, 6}));
}

TEST_F(TrafficDataTest, BadValuesNameTheFileTheFieldAndTheProblem) {
    struct Case { const char* from; const char* to; const char* message; };
    // Each `from` must match the shipped file exactly, line breaks and indentation included, so
    // reformatting traffic.json makes these cases fail. Indexes in the messages count from 0:
    // levels[1] is level 2. Each replacement breaks one rule, such as a lane at −7 after one at
    // −6.
    const Case cases[] = {
        {"\"trafficCarVolumeLayer\": 11", "\"trafficCarVolumeLayer\": 10",
         "traffic.json: settings.trafficCarVolumeLayer: must differ from trafficCarsLayer"},
        {"\"lanes\": [\n    -6,\n    -2,", "\"lanes\": [\n    -6,\n    -7,",
         "traffic.json: lanes[1]: lanes must be ordered by increasing x"},
        {"\"vehicle\": \"sedan\"", "\"vehicle\": \"bus\"",
         "traffic.json: levels[1].pool[0].vehicle: \"bus\" is not one of the vehicles"},
        {"\"vehicle\": \"boss\"", "\"vehicle\": \"truck\"",
         "traffic.json: levels[4].pool[0]: the first entry of a boss level is the boss and must be a bike"},
        {"\"pool\": [\n        {\n          \"vehicle\": \"sedan\",\n          \"count\": 2",
         "\"pool\": [\n        {\n          \"vehicle\": \"sedan\",\n          \"count\": 0",
         "traffic.json: levels[1].pool[0].count: 0 is outside 1 … 200"},
        {"\"hitZone\": [\n        9,", "\"hitZone\": [\n        -9,",
         "traffic.json: vehicles[3].hitZone: every edge must be greater than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string dir = AssetsWith(c.from, c.to);
        try {
            game::LoadGameData(dir);
            // Reached when the load returns normally, which means that the bad value was let
            // through. A DataError goes to the handler below, where the whole message is compared,
            // not just the type.
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
