// Physics through the World's frame: bodies, triggers, contacts, ray casts,
// joints and the wheel model, each frame one fixed step of 0.02 s.

#include <engine/physics.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Passing exactly this to World::Frame runs one physics step, so 50 frames make a second and step
// counts in the tests can be worked out by hand.
constexpr float kStep = 0.02f;

// Counts what the physics world tells an object.
class Recorder : public ComponentOf<Recorder> {
public:
    static constexpr const char* kTypeName = "PhysicsTestRecorder";
    // One entry for each call, so the sizes count events. The tests compare these pointers without
    // following them, since a collider may be gone by the time the log is read.
    std::vector<Collider*> stays, exits;
    // Stored by value because the reference given to the hook need not outlive the call.
    std::vector<Collision> collisions;
    void OnTriggerStay(Collider& other) override { stays.push_back(&other); }
    void OnTriggerExit(Collider& other) override { exits.push_back(&other); }
    void OnCollision(const Collision& c) override { collisions.push_back(c); }
    // Lets a test count only what happens after a certain moment.
    void Clear() {
        stays.clear();
        exits.clear();
        collisions.clear();
    }
};

float Speed(const RigidBody& body) { return Length(body.Velocity()); }

// A static slab in `world` whose top face is at y = 0.
Object& MakeGroundIn(World& world, float length = 200) {
    Object& g = world.CreateObject("Ground");
    // The centre is at -1 and the slab is 2 high, so the top lies at -1 + 1 = 0. There is no
    // RigidBody, which makes it static.
    g.SetPosition({0, -1, 0});
    g.Add<BoxCollider>().size = {60, 2, length};
    return g;
}

// Heading about the world up axis, degrees; positive turns toward +x.
float Yaw(const Object& o) {
    Vec3 f = o.Forward();
    // The arguments are x then z, so that a forward of {0, 0, 1} gives 0 and {1, 0, 0} gives 90.
    // The result wraps at 180 degrees.
    return std::atan2(f.x, f.z) * kRadToDeg;
}

class PhysicsTest : public ::testing::Test {
protected:
    // One frame per step keeps frames and physics steps in lockstep, which tests that count events
    // per step rely on.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) world.Frame(kStep);
    }
    // The added half rounds to the nearest step. Without it a quotient such as 24.9999 for 0.5 s
    // would be cut to 24 steps.
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds / kStep + 0.5f)); }

    // The position is local to the parent, or in the world without one. The box has a collider but
    // no body, so it is static until MakeBody is called on it or an object above it has a body.
    Object& MakeBox(const std::string& name, Vec3 position, Vec3 size, Object* parent = nullptr) {
        Object& o = world.CreateObject(name, parent);
        o.SetLocalPosition(position);
        o.Add<BoxCollider>().size = size;
        return o;
    }
    RigidBody& MakeBody(Object& o, float mass = 1) {
        RigidBody& b = o.Add<RigidBody>();
        b.mass = mass;
        return b;
    }
    // A static slab whose top face is at y = 0.
    Object& MakeGround(float length = 200) {
        Object& g = MakeGroundIn(world, length);
        // WheelBike's ground hit test reads this tag back through the collider a wheel reports.
        g.SetTag("street");
        return g;
    }

    // Members are built in this order and destroyed in reverse, so the store and the platform
    // exist for the whole life of the World that is given them.
    Store store;
    Platform platform;
    World world{store, platform};
};

// ---- bodies -------------------------------------------------------------------------

TEST_F(PhysicsTest, BodyFallsAndComesToRestOnStaticBox) {
    MakeGround();
    Object& box = MakeBox("Crate", {0, 5, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(box, 10);
    Run(1);
    EXPECT_LT(box.Position().y, 5.0f);  // falling
    // The crate's bottom falls 4.5 m, which takes about 0.96 s, leaving some two seconds to settle
    // at half its height.
    RunSeconds(3);
    EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
    EXPECT_LT(Speed(body), 0.02f);
    EXPECT_LT(Angle(box.Rotation(), Quat::Identity()), 0.5f);
    EXPECT_EQ(world.Physics().BodyCount(), 1);
}

// ---- sleeping ------------------------------------------------------------------------

TEST_F(PhysicsTest, ABodyAtRestSleepsAndWhatGameCodeDoesToItWakesIt) {
    struct Case {
        const char* what;
        // What game code does to the sleeping crate, applied once between two frames.
        std::function<void(RigidBody&)> poke;
        bool moves;  // the crate's pose changes in the step after the poke
    };
    const Case cases[] = {
        {"an impulse", [](RigidBody& b) { b.AddForce({0, 0, 5}, ForceMode::Impulse); }, true},
        {"a force", [](RigidBody& b) { b.AddForce({0, 0, 500}); }, true},
        {"a torque", [](RigidBody& b) { b.AddTorque({0, 50, 0}, ForceMode::Impulse); }, true},
        {"a push at a point", [](RigidBody& b) { b.AddForceAtPosition({0, 0, 5}, {0, 1, 0}, ForceMode::Impulse); }, true},
        {"a velocity", [](RigidBody& b) { b.SetVelocity({0, 0, 3}); }, true},
        {"a spin", [](RigidBody& b) { b.SetAngularVelocity({0, 2, 0}); }, true},
        {"a new pose", [](RigidBody& b) { b.GetObject().SetPosition({0, 3, 0}); }, true},
        {"a new mass", [](RigidBody& b) { b.mass = 20; }, false},
        {"new constraints", [](RigidBody& b) { b.constraints = kFreezeRotation; }, false},
        {"gravity off", [](RigidBody& b) { b.useGravity = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A store and world for each case, so that a crate left moving, or without gravity, cannot
        // influence the next one.
        Store s;
        World w{s, platform};
        MakeGroundIn(w, 60);
        Object& crate = w.CreateObject("Crate");
        crate.SetPosition({0, 0.6f, 0});
        crate.Add<BoxCollider>();
        RigidBody& body = crate.Add<RigidBody>();
        body.mass = 10;
        for (int i = 0; i < 50; ++i) w.Frame(kStep);
        // One second in, the crate must still be awake: sleep has to be earned by a stretch of
        // rest and not by a single slow step.
        EXPECT_FALSE(body.IsSleeping()) << "settling";
        for (int i = 0; i < 200; ++i) w.Frame(kStep);
        ASSERT_TRUE(body.IsSleeping()) << "at rest for seconds";
        const Vec3 rested = crate.Position();

        c.poke(body);
        w.Frame(kStep);
        // Waking is required in every case, even where the poke leaves the pose alone, as a new
        // mass does.
        EXPECT_FALSE(body.IsSleeping());
        // Adds metres moved to degrees turned so that either a shift or a spin counts. The crate
        // started unturned, so Identity is its resting rotation.
        if (c.moves) EXPECT_GT(Length(crate.Position() - rested) + Angle(crate.Rotation(), Quat::Identity()), 1e-4f);
    }
}

TEST_F(PhysicsTest, SleepingBodiesWakeWhenHitOrWhenTheirGroundMovesAway) {
    Object& ground = MakeGround();
    Object& crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(crate, 10);
    RunSeconds(4);
    ASSERT_TRUE(body.IsSleeping());

    // Another body falling on it wakes it through the contact.
    Object& ball = MakeBox("Ball", {0.3f, 4, 0}, {0.5f, 0.5f, 0.5f});
    MakeBody(ball, 50);
    // The ball's bottom has 2.75 m to fall to the crate's top, about 0.75 s, so at the end of this
    // second the hit is recent and the crate has not had time to fall asleep again.
    RunSeconds(1);
    EXPECT_FALSE(body.IsSleeping()) << "woken by the contact";
    RunSeconds(6);
    ASSERT_TRUE(body.IsSleeping()) << "at rest again";

    // The road moved on from under it: it falls instead of hanging in the air.
    ground.SetPosition({0, -1, 500});
    RunSeconds(1);
    EXPECT_FALSE(body.IsSleeping());
    // A second of free fall is about 4.9 m, which takes the crate well below the height where the
    // slab was.
    EXPECT_LT(crate.Position().y, -1);
}

TEST_F(PhysicsTest, GravityOffAndDragSlowAsDocumented) {
    Object& o = MakeBox("Puck", {0, 10, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(o);
    body.useGravity = false;
    // Each step multiplies the velocity by 1 - 2 * 0.02 = 0.96, leaving about 6.65 after ten
    // steps. A smooth decay, exp(-0.4), would leave 6.70, which the tolerance below tells apart.
    body.drag = 2;
    body.SetVelocity({0, 0, 10});
    Run(10);
    EXPECT_FLOAT_EQ(o.Position().y, 10.0f);
    // (1 - 2 * 0.02)^10
    EXPECT_NEAR(body.Velocity().z, 10 * std::pow(0.96f, 10.0f), 1e-3f);
}

struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // after one step of a push of 10 on a body of mass 2
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityAsDocumented) {
    Object& o = MakeBox("Body", {0, 10, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(o, 2);
    body.useGravity = false;
    // For a push of 10 on 2 kg the modes give 0.1 for Force, 0.2 for Acceleration, 5 for Impulse
    // and 10 for VelocityChange. The first two are scaled by the step, and the first and third are
    // divided by the mass.
    body.AddForce({10, 0, 0}, GetParam().mode);
    Run(1);
    EXPECT_NEAR(body.Velocity().x, GetParam().expectedSpeed, 1e-4f);
    EXPECT_LT(Length(body.AngularVelocity()), 1e-6f);
    // Off the centre of mass the same push also turns the body.
    body.AddForceAtPosition({10, 0, 0}, o.Position() + Vec3{0, 0.5f, 0}, GetParam().mode);
    Run(1);
    // Exactly double: the first push acted for one step and was not carried over, and pushing off
    // centre adds as much linear speed as pushing at the centre.
    EXPECT_NEAR(body.Velocity().x, 2 * GetParam().expectedSpeed, 1e-4f);
    // The lever {0, 0.5, 0} crossed with a push along +x points along -z, hence the negative spin.
    EXPECT_LT(body.AngularVelocity().z, -1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 10 / 2.0f * kStep},
                                           ForceCase{ForceMode::Acceleration, 10 * kStep},
                                           ForceCase{ForceMode::Impulse, 10 / 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 10}));

TEST_F(PhysicsTest, TorqueModesAndRelativeForce) {
    Object& o = MakeBox("Body", {0, 10, 0}, {1, 1, 1});
    o.SetRotation(Quat::Euler(0, 90, 0));  // local forward is world +x
    RigidBody& body = MakeBody(o, 6);
    body.useGravity = false;
    // Set to zero so that the spins below can be checked to a fraction of a percent.
    body.angularDrag = 0;
    // VelocityChange skips the inertia, so this is 3 rad/s straight away.
    body.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    // Local forward is world +x here, so 6 N·s on 6 kg must appear as 1 m/s along x and not along
    // z.
    body.AddRelativeForce({0, 0, 6}, ForceMode::Impulse);
    Run(1);
    EXPECT_NEAR(body.AngularVelocity().y, 3.0f, 1e-4f);
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
    // A unit cube of 6 kg has inertia 1 about each axis.
    body.AddTorque({0, 2, 0}, ForceMode::Impulse);
    Run(1);
    EXPECT_NEAR(body.AngularVelocity().y, 5.0f, 1e-3f);
}

TEST_F(PhysicsTest, VelocitySetWhileSwitchedOffIsKept) {
    Object& o = MakeBox("Body", {0, 10, 0}, {1, 1, 1});
    // Switched off before the body is added, so the velocity below is set on a body that is not
    // being simulated.
    o.SetActive(false);
    RigidBody& body = MakeBody(o);
    body.useGravity = false;
    body.SetVelocity({0, 0, 5});
    Run(1);
    EXPECT_FLOAT_EQ(o.Position().z, 0.0f);
    o.SetActive(true);
    Run(10);
    // Ten steps at 5 m/s make exactly 1 m: the stored velocity applies from the first step after
    // switching on, and the step spent switched off adds nothing.
    EXPECT_NEAR(o.Position().z, 1.0f, 1e-4f);
}

struct FreezeCase {
    const char* name;
    uint32_t constraints;
    // Starting motion, chosen to go against the frozen axis as well as along others.
    Vec3 velocity, angularVelocity;
    int frozenAxis;     // 0..2 position axis, 3..5 rotation axis
    int freeAxis;       // an axis that must still move
};

class FrozenAxes : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FrozenAxes, HoldWhileOtherAxesMove) {
    const FreezeCase& c = GetParam();
    Object& o = MakeBox("Body", {0, 10, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(o);
    body.constraints = c.constraints;
    body.SetVelocity(c.velocity);
    body.SetAngularVelocity(c.angularVelocity);
    // Pushes come on top of the starting velocities, so a frozen axis has to resist forces as well
    // as a velocity set directly.
    body.AddForce({3, 0, 3}, ForceMode::Impulse);
    body.AddTorque({0.5f, 0.5f, 0.5f}, ForceMode::Impulse);
    RunSeconds(1);
    auto component = [](Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    if (c.frozenAxis < 3) {
        // Measured from the starting point, so a frozen axis must read zero. The float comparison
        // leaves no room for a slow drift.
        EXPECT_FLOAT_EQ(component(o.Position() - Vec3{0, 10, 0}, c.frozenAxis), 0.0f);
        EXPECT_FLOAT_EQ(component(body.Velocity(), c.frozenAxis), 0.0f);
    } else {
        // Rotation axes are numbered from 3, so 5 becomes component 2, the z axis.
        EXPECT_FLOAT_EQ(component(body.AngularVelocity(), c.frozenAxis - 3), 0.0f);
    }
    // Shows that freezing one axis does not hold the rest. In the AllRotation case the free axis
    // is 1, position y, where gravity alone gives about 4.9 m in the second.
    if (c.freeAxis < 3) EXPECT_GT(std::fabs(component(o.Position() - Vec3{0, 10, 0}, c.freeAxis)), 0.5f);
    else EXPECT_GT(std::fabs(component(body.AngularVelocity(), c.freeAxis - 3)), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, FrozenAxes,
    ::testing::Values(FreezeCase{"PositionX", kFreezePositionX, {4, 0, 4}, {}, 0, 2},
                      FreezeCase{"PositionY", kFreezePositionY, {0, 4, 0}, {}, 1, 0},
                      FreezeCase{"PositionZ", kFreezePositionZ, {0, 0, 4}, {}, 2, 0},
                      FreezeCase{"RotationX", kFreezeRotationX, {}, {2, 2, 2}, 3, 4},
                      FreezeCase{"RotationZ", kFreezeRotationZ, {}, {2, 2, 2}, 5, 3},
                      FreezeCase{"AllRotation", kFreezeRotation, {}, {2, 2, 2}, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FrozenRotationKeepsTheObjectUpright) {
    MakeGround();
    // Dropped on an edge, a free box tips over; a frozen one lands flat.
    Object& o = MakeBox("Body", {0, 3, 0}, {1, 1, 1});
    // The box comes down on an edge, which pushes it to turn. With rotation frozen it must keep
    // these 30 degrees through the landing.
    o.SetLocalRotation(Quat::Euler(0, 0, 30));
    RigidBody& body = MakeBody(o);
    body.constraints = kFreezeRotation;
    RunSeconds(3);
    EXPECT_LT(Angle(o.Rotation(), Quat::Euler(0, 0, 30)), 0.01f);
}

TEST_F(PhysicsTest, CentreOfMassSwitchedEveryStepKeepsPoseAndMotion) {
    Object& o = MakeBox("Body", {0, 10, 0}, {1, 1, 2});
    RigidBody& body = MakeBody(o, 200);
    body.useGravity = false;
    body.angularDrag = 0;
    body.SetVelocity({0, 0, 10});
    for (int i = 0; i < 50; ++i) {
        // Moves the centre of mass by 0.8 on every step. If the body's pose is tracked at that
        // centre, each switch has to be compensated, or the object would jump or gain speed.
        body.centerOfMass = (i % 2) ? Vec3{0, -0.6f, 0} : Vec3{0, 0.2f, 0};
        Run(1);
    }
    // 50 steps of 0.02 s at 10 m/s.
    EXPECT_NEAR(o.Position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(o.Position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(body.Velocity().z, 10.0f, 1e-4f);
    EXPECT_LT(Angle(o.Rotation(), Quat::Identity()), 1e-3f);
    // The last pass has i = 49, so the centre is 0.6 below the origin. The object is unturned, so
    // the local offset can simply be added.
    EXPECT_NEAR(body.WorldCenterOfMass().y, o.Position().y + body.centerOfMass.y, 1e-4f);
}

TEST_F(PhysicsTest, PoseSetByGameCodeIsPickedUpWithItsVelocity) {
    Object& o = MakeBox("Body", {0, 10, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(o);
    body.useGravity = false;
    body.SetVelocity({1, 0, 0});
    Run(5);
    // The body had moved 0.1 along x by now. Setting x back to 0 replaces the simulated pose, and
    // the next step moves on from there.
    o.SetPosition({0, 20, 0});
    o.SetRotation(Quat::Euler(0, 90, 0));
    Run(1);
    EXPECT_NEAR(o.Position().y, 20.0f, 1e-5f);
    // One step at 1 m/s along world x: the velocity survives the new pose and does not turn with
    // the object's new heading.
    EXPECT_NEAR(o.Position().x, 0.02f, 1e-5f);
    EXPECT_LT(Angle(o.Rotation(), Quat::Euler(0, 90, 0)), 0.01f);
    body.MovePosition({5, 5, 5});
    // MovePosition shows on the object at once, before any step has run.
    EXPECT_EQ(o.Position(), (Vec3{5, 5, 5}));
    Run(1);
    EXPECT_NEAR(o.Position().x, 5.02f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
    Object& pusher = MakeBox("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    RigidBody& kinematic = MakeBody(pusher, 1000);
    kinematic.isKinematic = true;
    MakeGround();
    Object& crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody& crateBody = MakeBody(crate, 1);
    Run(10);
    for (int i = 0; i < 100; ++i) {
        // 0.05 per step amounts to 2.5 m/s. The game moves the object and never sets a velocity,
        // so the speed that pushes the crate has to come from the change of pose. A hundred steps
        // carry it from -3 to 2.
        pusher.SetPosition(pusher.Position() + Vec3{0.05f, 0, 0});
        Run(1);
    }
    EXPECT_NEAR(pusher.Position().x, 2.0f, 1e-4f);  // not pushed back, no gravity
    EXPECT_NEAR(pusher.Position().y, 0.5f, 1e-5f);
    // The pusher's front face ends at 2.5, so a crate centre beyond that was pushed ahead and not
    // passed through.
    EXPECT_GT(crate.Position().x, 2.5f);
    EXPECT_GT(crateBody.Velocity().x, 0.5f);
}

TEST_F(PhysicsTest, ChildWithItsOwnBodyKeepsItsColliders) {
    Object& parent = MakeBox("Frame", {0, 5, 0}, {1, 1, 1});
    MakeBody(parent).isKinematic = true;
    // The offset is local to the frame at height 5, so the pod starts at a world height of 3.
    Object& child = MakeBox("Pod", {0, -2, 0}, {1, 1, 1}, &parent);
    MakeBody(child);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(parent.Position().y, 5.0f);
    // Free fall over a second is about 4.9 m, and 0.8 of that is asked for to leave slack. Had the
    // pod moved with its kinematic parent, it would still be at 3.
    EXPECT_LT(child.Position().y, 3.0f - 0.5f * 9.81f * 0.8f);  // fell on its own
}

TEST_F(PhysicsTest, CollidersMovedByGameCodeAreFoundWhereTheyAre) {
    Object& post = MakeBox("Post", {0, 0, 5}, {1, 1, 1});  // static
    Object& car = world.CreateObject("Car");
    MakeBody(car).isKinematic = true;
    Object& bumper = MakeBox("Bumper", {0, 0, 10}, {1, 1, 1}, &car);
    // One step lets the physics world take in the first poses, so that the moves below are changes
    // to something it already knows.
    Run(1);
    post.SetPosition({0, 0, 3});
    bumper.SetLocalPosition({0, 0, 4});  // a part of a body, moved inside it
    bumper.SetLocalScale({1, 1, 2});
    RayHit hit;
    // No frame has run since the moves, so the query itself must work from the current poses. The
    // post now spans z from 2.5 to 3.5.
    ASSERT_TRUE(world.Physics().RayCast({0, 0, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.collider, post.Get<BoxCollider>());
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    // Looks down at z = 4, past the post, where the stretched bumper now covers 3 to 5.
    ASSERT_TRUE(world.Physics().RayCast({0, 2, 4}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider, bumper.Get<BoxCollider>());
    post.SetLayer(5);
    // Every layer but 5, so the ray passes through the post and reaches the bumper behind it.
    ASSERT_TRUE(world.Physics().RayCast({0, 0, 0}, {0, 0, 1}, 20, hit, ~0u & ~(1u << 5)));
    EXPECT_EQ(hit.collider, bumper.Get<BoxCollider>());
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);  // 4 − half of the stretched box
}

// ---- triggers -----------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerStaysEveryStepAndExitsOnce) {
    Object& zone = MakeBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone.Get<BoxCollider>()->isTrigger = true;
    Recorder& zoneLog = zone.Add<Recorder>();
    Object& rider = world.CreateObject("Rider");
    rider.SetPosition({-3, 0, 0});
    RigidBody& body = MakeBody(rider);
    body.useGravity = false;
    // The collider sits on a child: the body's object hears the events.
    Object& seat = MakeBox("Seat", {}, {0.5f, 0.5f, 0.5f}, &rider);
    Recorder& riderLog = rider.Add<Recorder>();
    body.SetVelocity({5, 0, 0});  // crosses the zone in (2 + 0.5) / 5 = 0.5 s

    std::vector<int> stayed;
    // 75 steps carry the rider from -3 to 4.5. It touches the zone while x is between -1.25 and
    // 1.25, so there are steps without overlap before and after.
    for (int i = 0; i < 75; ++i) {
        size_t before = riderLog.stays.size();
        Run(1);
        // The growth of the log in this step: 0 or 1 if events are not repeated.
        stayed.push_back(static_cast<int>(riderLog.stays.size() - before));
        // Free flight at 5 m/s, step by step: a trigger that pushed or slowed the rider would show
        // here.
        EXPECT_LT(Length(rider.Position() - Vec3{-3 + 5 * kStep * (i + 1), 0, 0}), 1e-3f);  // not pushed
    }
    // One stay per step, in one unbroken run of about 0.5 s.
    auto first = std::find(stayed.begin(), stayed.end(), 1);
    // The first step without a stay after the run began. If the overlap broke up and resumed, a
    // later 1 would fail the check on the remaining steps.
    auto last = std::find(first, stayed.end(), 0);
    EXPECT_TRUE(std::all_of(first, last, [](int n) { return n == 1; }));
    EXPECT_TRUE(std::all_of(last, stayed.end(), [](int n) { return n == 0; }));
    // 0.5 s is 25 steps. Two either way allow for where the steps fall at the moments of entering
    // and leaving.
    EXPECT_NEAR(static_cast<int>(last - first), 25, 2);
    ASSERT_EQ(riderLog.exits.size(), 1u);
    EXPECT_EQ(riderLog.exits[0], zone.Get<BoxCollider>());
    EXPECT_EQ(riderLog.stays.front(), zone.Get<BoxCollider>());
    // The trigger's object hears the same, with the body's collider as the other side.
    EXPECT_EQ(zoneLog.stays.size(), riderLog.stays.size());
    ASSERT_EQ(zoneLog.exits.size(), 1u);
    // The other side is the collider that touched, on the child seat, and not something on the
    // object that has the body.
    EXPECT_EQ(zoneLog.exits[0], seat.Get<BoxCollider>());
}

// Writes what each hook of one physics step saw, in the order they ran.
class StepJournal : public ComponentOf<StepJournal> {
public:
    static constexpr const char* kTypeName = "PhysicsTestStepJournal";
    std::vector<std::string> entries;
    void OnPhysicsStep(float) override { Note("step"); }
    void OnTriggerStay(Collider&) override { Note("stay"); }
    // Exact comparison is meant: the hook is to receive the very step length given to Frame.
    void OnAfterPhysicsStep(float dt) override { Note(dt == kStep ? "after" : "after, wrong dt"); }
    void OnFrameStep(float) override { Note("frame"); }
    // The world says whether a physics step is running; only frame steps are outside one.
    void Note(std::string what) {
        // Expects true for every entry but "frame". A mismatch is written into the entry, so the
        // comparison of the whole journal in the test reports it too.
        if (GetWorld().InPhysicsStep() != (what != "frame")) what += ", wrong InPhysicsStep";
        entries.push_back(std::move(what));
    }
};

TEST_F(PhysicsTest, AfterStepHooksRunOnceEveryStepAfterItsTriggerHooks) {
    Object& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone.Get<BoxCollider>()->isTrigger = true;
    Object& rider = MakeBox("Rider", {0, 0, 0}, {1, 1, 1});
    MakeBody(rider).useGravity = false;
    StepJournal& journal = rider.Add<StepJournal>();
    // A frame of two physics steps: each step's events reach the after-step
    // hook of that same step, before the next step begins.
    world.Frame(2 * kStep);
    // The order is the point: each step completes its three hooks before the next, and the frame
    // step comes once, after both.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"step", "stay", "after", "step", "stay", "after", "frame"}));
    EXPECT_FALSE(world.InPhysicsStep());
    // Switched off, the component hears no more steps.
    journal.entries.clear();
    journal.SetEnabled(false);
    Run(2);
    EXPECT_TRUE(journal.entries.empty());
}

// The ways an overlap can end without anything moving: the trigger's object, its collider alone,
// or the body's object goes off.
enum class SwitchOff { TriggerObject, TriggerCollider, BodyObject };

class TriggerSwitchedOff : public PhysicsTest, public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(TriggerSwitchedOff, ExitsOnceAndStaysStop) {
    Object& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4});
    BoxCollider& zoneBox = *zone.Get<BoxCollider>();
    zoneBox.isTrigger = true;
    Object& rider = MakeBox("Rider", {0, 0, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(rider);
    body.useGravity = false;
    Recorder& riderLog = rider.Add<Recorder>();
    Object& watcher = world.CreateObject("Watcher", &zone);  // stays on while the zone's collider is off
    (void)watcher;
    Recorder& zoneLog = zone.Add<Recorder>();
    Run(5);
    // The two overlap from the start, so each of the five steps reports one stay to either side.
    EXPECT_EQ(riderLog.stays.size(), 5u);
    EXPECT_EQ(zoneLog.stays.size(), 5u);

    switch (GetParam()) {
        case SwitchOff::TriggerObject: zone.SetActive(false); break;
        case SwitchOff::TriggerCollider: zoneBox.SetEnabled(false); break;
        case SwitchOff::BodyObject: rider.SetActive(false); break;
    }
    // Cleared after the switch and before the next frames, so the exits counted below have to come
    // from a later step and not from inside the switch itself.
    riderLog.Clear();
    zoneLog.Clear();
    Run(5);
    // An object that is off hears nothing, so its side gets no exit. With the collider alone off,
    // the zone's object is still on and both sides hear one.
    const bool riderOn = GetParam() != SwitchOff::BodyObject;
    const bool zoneOn = GetParam() != SwitchOff::TriggerObject;
    EXPECT_TRUE(riderLog.stays.empty());
    EXPECT_TRUE(zoneLog.stays.empty());
    EXPECT_EQ(riderLog.exits.size(), riderOn ? 1u : 0u);
    EXPECT_EQ(zoneLog.exits.size(), zoneOn ? 1u : 0u);

    // Back on: the overlap is found again.
    zone.SetActive(true);
    zoneBox.SetEnabled(true);
    rider.SetActive(true);
    riderLog.Clear();
    Run(3);
    EXPECT_EQ(riderLog.stays.size(), 3u);
    // Coming back is a fresh start: the earlier exit must not be repeated.
    EXPECT_TRUE(riderLog.exits.empty());
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerSwitchedOff,
                         ::testing::Values(SwitchOff::TriggerObject, SwitchOff::TriggerCollider,
                                           SwitchOff::BodyObject));

TEST_F(PhysicsTest, DestroyedBodyInsideATriggerLeavesNoEventsBehind) {
    Object& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone.Get<BoxCollider>()->isTrigger = true;
    Recorder& zoneLog = zone.Add<Recorder>();
    Object& rider = MakeBox("Rider", {0, 0, 0}, {1, 1, 1});
    MakeBody(rider).useGravity = false;
    Run(3);
    EXPECT_EQ(zoneLog.stays.size(), 3u);
    world.Destroy(rider);
    Run(1);  // destroyed at the end of this frame
    // Cleared after the frame in which the rider was destroyed, because that frame's step could
    // still report a stay. From here on silence is required.
    zoneLog.Clear();
    Run(5);
    EXPECT_TRUE(zoneLog.stays.empty());
    EXPECT_EQ(world.Physics().BodyCount(), 0);
}

// Switches the trigger it stays in off from inside the hook, as a strike that
// takes an enemy down does.
class Striker : public ComponentOf<Striker> {
public:
    static constexpr const char* kTypeName = "PhysicsTestStriker";
    // Plain counters, so that a stay delivered after the switch-off or a second exit shows as a
    // number above 1.
    int stays = 0, exits = 0;
    void OnTriggerStay(Collider& other) override {
        ++stays;
        // Changes the set of active colliders while the physics step is still handing out its
        // events.
        other.GetObject().SetActive(false);
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        EXPECT_FALSE(other.IsActiveAndEnabled());  // how a handler tells a switch-off from leaving
    }
};

TEST_F(PhysicsTest, HandlerSwitchingTheTriggerOffGetsOneExit) {
    Object& zone = MakeBox("HitTrigger", {0, 0, 0}, {4, 4, 4});
    zone.Get<BoxCollider>()->isTrigger = true;
    Object& rider = MakeBox("Rider", {0, 0, 0}, {1, 1, 1});
    MakeBody(rider).useGravity = false;
    Striker& striker = rider.Add<Striker>();
    // The first step gives the single stay, which turns the zone off. The remaining steps may add
    // the one exit and nothing more.
    Run(5);
    EXPECT_EQ(striker.stays, 1);
    EXPECT_EQ(striker.exits, 1);
}

// Destroys the crates it runs into.
class Crusher : public ComponentOf<Crusher> {
public:
    static constexpr const char* kTypeName = "PhysicsTestCrusher";
    int hits = 0;
    void OnCollision(const Collision& c) override {
        // The press ends up on the ground, which also reports a collision and has to survive it.
        if (c.collider->GetObject().Name() != "Crate") return;
        ++hits;
        // Called from within the step's own event delivery. The object goes at the end of the
        // frame, so references held during this step stay valid.
        GetWorld().Destroy(c.collider->GetObject());
    }
};

TEST_F(PhysicsTest, ObjectDestroyedByACollisionHandlerLeavesCleanly) {
    MakeGround();
    std::vector<Object*> crates;
    for (int i = 0; i < 3; ++i) {
        // Centres at 0.6, 1.8 and 3.0 leave gaps of 0.2 between the crates. Each is met in turn by
        // the press coming down from above.
        Object& crate = MakeBox("Crate", {0, 0.6f + 1.2f * i, 0}, {1, 1, 1});
        MakeBody(crate);
        crate.Add<Recorder>();
        crates.push_back(&crate);
    }
    Object& press = MakeBox("Press", {0, 6, 0}, {2, 1, 2});
    MakeBody(press, 50);
    Crusher& crusher = press.Add<Crusher>();
    RunSeconds(3);
    // One hit for each crate: a crate waiting to be removed must not be counted twice.
    EXPECT_EQ(crusher.hits, 3);
    EXPECT_EQ(world.Physics().BodyCount(), 1);
    // With all the crates gone, the press, 1 high, rests on the ground itself.
    EXPECT_NEAR(press.Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, CopiedTemplateKeepsItsJointInsideTheCopy) {
    Object& rig = world.CreateObject("Rig");
    Object& arm = MakeBox("Arm", {0, 0, 0}, {1, 1, 1}, &rig);
    Object& hand = MakeBox("Hand", {1.5f, 0, 0}, {1, 1, 1}, &rig);
    MakeBody(arm).isKinematic = true;
    RigidBody& handBody = MakeBody(hand);
    // Points at a body within the same rig, which is the kind of reference a copy has to redirect.
    arm.Add<FixedJoint>().connectedBody = &handBody;
    // The template is switched off before copying, so its own parts stay out of the simulation and
    // out of the body count.
    rig.SetActive(false);
    Object& copy = world.Instantiate(rig, {0, 20, 0}, Quat::Identity());
    copy.SetActive(true);
    // Left pointing at the template's hand, the joint would tie the copy to a body that is
    // switched off.
    EXPECT_EQ(copy.FindChild("Arm")->Get<FixedJoint>()->connectedBody, copy.FindChild("Hand")->Get<RigidBody>());
    RunSeconds(1);
    // The hand hangs on the arm: the copy holds together where it was put.
    EXPECT_NEAR(copy.FindChild("Hand")->Position().y, 20.0f, 0.05f);
    EXPECT_NEAR(copy.FindChild("Arm")->Position().y, 20.0f, 0.05f);
    // Arm and hand of the copy alone: the template's bodies are inactive and do not count.
    EXPECT_EQ(world.Physics().BodyCount(), 2);
}

TEST_F(PhysicsTest, ATriggerMeetsATurnedBoxExactlyWhenTheirShapesOverlap) {
    // Unit cubes: the trigger turned as given at the origin, a body's box
    // turned as given above it or beside it. Near the touching pose the
    // pair is a twentieth apart or a twentieth into each other, so bounds
    // that only roughly follow the turned shapes tell them wrong.
    constexpr float kGap = 0.05f;
    // About 0.7071. A cube turned by 45 degrees reaches that far, so it meets a face at 0.5 +
    // 0.7071 = 1.2071 from the other's centre, and the cases lie 0.05 to either side.
    const float diagonal = std::sqrt(2.0f) / 2;  // a cube's centre to its edge
    struct Case {
        const char* what;
        // Turns are Euler angles in degrees. The offset is the box's centre, with the trigger at
        // the origin.
        Vec3 triggerTurn, boxTurn, offset;
        bool overlap;
    };
    const Case cases[] = {
        {"faces apart", {}, {}, {1 + kGap, 0, 0}, false},
        {"faces into each other", {}, {}, {1 - kGap, 0, 0}, true},
        {"faces touching", {}, {}, {1, 0, 0}, true},
        {"an edge just short of a face", {}, {0, 45, 0}, {0.5f + diagonal + kGap, 0, 0}, false},
        {"an edge into a face", {}, {0, 45, 0}, {0.5f + diagonal - kGap, 0, 0}, true},
        // Crossed edges: only the axis across both edges parts them.
        {"crossed edges apart", {0, 0, 45}, {45, 0, 0}, {0, 2 * diagonal + kGap, 0}, false},
        {"crossed edges into each other", {0, 0, 45}, {45, 0, 0}, {0, 2 * diagonal - kGap, 0}, true},
        {"a turned box inside", {10, 20, 30}, {40, 50, 60}, {0.1f, 0.2f, 0.3f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        // A separate world for each case, so an overlap remembered from one case cannot carry into
        // the next.
        World w{s, platform};
        Object& zone = w.CreateObject("Zone");
        zone.SetRotation(Quat::Euler(c.triggerTurn.x, c.triggerTurn.y, c.triggerTurn.z));
        auto& zoneBox = zone.Add<BoxCollider>();
        zoneBox.size = {1, 1, 1};
        zoneBox.isTrigger = true;
        Object& box = w.CreateObject("Box");
        box.SetPosition(c.offset);
        box.SetRotation(Quat::Euler(c.boxTurn.x, c.boxTurn.y, c.boxTurn.z));
        box.Add<BoxCollider>().size = {1, 1, 1};
        // Without gravity the box is still at the offset when its single step tests for overlap.
        box.Add<RigidBody>().useGravity = false;
        Recorder& log = box.Add<Recorder>();
        w.Frame(kStep);
        EXPECT_EQ(log.stays.size(), c.overlap ? 1u : 0u);
    }
}

TEST_F(PhysicsTest, ATriggerThatShrinksOrGrowsMeetsWhatItsNewSizeHolds) {
    // A trigger of 4 × 4 × 4 at its first scale, a body's half-unit box
    // whose near side is 1.25 from the trigger's centre.
    Object& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone.Get<BoxCollider>()->isTrigger = true;
    Object& probe = MakeBox("Probe", {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    MakeBody(probe).useGravity = false;
    Recorder& log = probe.Add<Recorder>();
    struct Case { float scale; bool inside; };
    // The trigger reaches 2 * scale from its centre, against the box's near side at 1.25: 1 and
    // 0.5 in reach for scales 0.5 and below it miss, 1.4 for 0.7 meets, 1.1 for 0.55 misses. Every
    // case flips the previous answer, so a size kept from before gives a wrong count.
    for (Case c : {Case{1, true}, Case{0.5f, false}, Case{0.7f, true}, Case{0.55f, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        zone.SetLocalScale({c.scale, c.scale, c.scale});
        log.Clear();
        // One step must be enough to pick up the new scale.
        Run(1);
        EXPECT_EQ(log.stays.size(), c.inside ? 1u : 0u);
    }
    // Compared with exactly zero: five steps of overlapping, entering and leaving add no motion at
    // all.
    EXPECT_EQ(Length(probe.Position() - Vec3{1.5f, 0, 0}), 0) << "a trigger never pushes";
}

TEST_F(PhysicsTest, PairsWithoutBodiesOrBetweenTriggersReportNothing) {
    Object& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4});
    // The zone overlaps both others yet must hear nothing: with the wall neither side has a body,
    // and with the probe both sides are triggers.
    zone.Get<BoxCollider>()->isTrigger = true;
    Recorder& zoneLog = zone.Add<Recorder>();
    Object& wall = MakeBox("Wall", {0, 0, 0}, {1, 1, 1});  // static inside a static trigger
    Recorder& wallLog = wall.Add<Recorder>();
    Object& probe = MakeBox("Probe", {0, 0, 0}, {1, 1, 1});  // a trigger on a body
    probe.Get<BoxCollider>()->isTrigger = true;
    MakeBody(probe).useGravity = false;
    Recorder& probeLog = probe.Add<Recorder>();
    Run(5);
    // The body's trigger sees the static wall (one side has a body); nothing else pairs.
    EXPECT_EQ(probeLog.stays.size(), 5u);
    for (Collider* c : probeLog.stays) EXPECT_EQ(c, wall.Get<BoxCollider>());
    // The wall has no body of its own and still hears the probe's trigger, because a body on
    // either side is enough.
    EXPECT_EQ(wallLog.stays.size(), 5u);
    EXPECT_TRUE(zoneLog.stays.empty());
    EXPECT_TRUE(wallLog.collisions.empty());
}

TEST_F(PhysicsTest, IsTriggerSetAfterAddTakesEffect) {
    MakeGround();
    Object& gate = MakeBox("Gate", {0, 1, 0}, {1, 1, 1});
    // Add has already returned, so the flag and the size have to be read when the step runs and
    // not when the collider is added.
    gate.Get<BoxCollider>()->isTrigger = true;  // after Add, before the first step
    gate.Get<BoxCollider>()->size = {4, 1, 4};
    Object& ball = MakeBox("Ball", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    MakeBody(ball);
    Recorder& log = ball.Add<Recorder>();
    RunSeconds(2);
    // Half the ball's height. A gate still solid would have stopped it on top, at 1.5 + 0.25.
    EXPECT_NEAR(ball.Position().y, 0.25f, 0.02f);  // fell through the gate onto the ground
    EXPECT_FALSE(log.stays.empty());
    EXPECT_EQ(log.exits.size(), 1u);
}

// ---- collisions ---------------------------------------------------------------------

TEST_F(PhysicsTest, CollisionReportedOncePerNewContact) {
    Object& ground = MakeGround();
    Recorder& groundLog = ground.Add<Recorder>();
    Object& crate = world.CreateObject("Crate");
    // The shell is 1 high, so its bottom starts at 5 and falls exactly 5 m.
    crate.SetPosition({0, 5.5f, 0});
    MakeBox("Shell", {}, {1, 1, 1}, &crate);
    RigidBody& body = MakeBody(crate, 5);
    Recorder& log = crate.Add<Recorder>();
    RunSeconds(3);
    // The crate goes on touching the ground for about two seconds more, and that continued contact
    // must not be reported again.
    ASSERT_EQ(log.collisions.size(), 1u);
    const Collision& c = log.collisions[0];
    EXPECT_EQ(c.collider, ground.Get<BoxCollider>());
    // The ground has no RigidBody, so the report names its collider and leaves the body null.
    EXPECT_EQ(c.body, nullptr);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);  // from the ground toward the crate
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    // About 9.9 m/s, the speed of a 5 m free fall. It has to be the speed at the hit, before the
    // contact takes it away. The tolerance covers the length of a step.
    EXPECT_NEAR(c.relativeSpeed, std::sqrt(2 * 9.81f * 5.0f), 0.6f);
    ASSERT_EQ(groundLog.collisions.size(), 1u);
    EXPECT_EQ(groundLog.collisions[0].body, &body);
    // The same contact seen from the other side: the normal always points toward the object that
    // hears of it.
    EXPECT_NEAR(groundLog.collisions[0].normal.y, -1.0f, 1e-3f);

    // Lifted and dropped again: a second contact.
    body.MovePosition({0, 2, 0});
    // Cleared so that the second drop starts from rest.
    body.SetVelocity({});
    RunSeconds(2);
    EXPECT_EQ(log.collisions.size(), 2u);
    EXPECT_EQ(groundLog.collisions.size(), 2u);
}

// A body's single box may sit off the body's centre of mass (a car's body
// box above its wheels' line): it rests where the box meets the ground, and
// the contact names that box, whether the box is the body's own collider or a
// child's, turned or not.
TEST_F(PhysicsTest, ABodyOfOneBoxOffItsCentreRestsOnTheBoxAndNamesIt) {
    struct Case {
        const char* name;
        // Moves the collider to a child at the body's own origin. The shape stays in the same
        // place, so all cases expect the same result.
        bool onChild;
        float turn;  // degrees about the vertical
    };
    for (const Case& c : {Case{"own box", false, 0}, Case{"child's box", true, 0}, Case{"turned", true, 30}}) {
        SCOPED_TRACE(c.name);
        World fresh{store, platform};
        Object& ground = MakeGroundIn(fresh);
        Object& car = fresh.CreateObject("Car");
        car.SetPosition({0, 2, 0});
        car.SetRotation(Quat::AngleAxis(c.turn, Vec3::Up()));
        Object& holder = c.onChild ? fresh.CreateObject("Shell", &car) : car;
        BoxCollider& box = holder.Add<BoxCollider>();
        box.size = {2, 1, 4};
        box.center = {0, 0.8f, 0};  // the box's bottom 0.3 above the body's origin
        RigidBody& body = car.Add<RigidBody>();
        body.mass = 1000;
        body.constraints = kFreezeRotation;
        Recorder& log = car.Add<Recorder>();
        for (int i = 0; i < 150; ++i) fresh.Frame(kStep);
        // The bottom of the box is at 0.8 - 0.5 = 0.3 above the origin, so the origin comes to
        // rest 0.3 below the ground's surface.
        EXPECT_NEAR(car.Position().y, -0.3f, 0.03f);
        ASSERT_EQ(log.collisions.size(), 1u);
        EXPECT_EQ(log.collisions[0].collider, ground.Get<BoxCollider>());
        EXPECT_NEAR(log.collisions[0].normal.y, 1.0f, 1e-3f);
        // Either is accepted: asleep, or awake and practically still.
        EXPECT_TRUE(body.IsSleeping() || Length(body.Velocity()) < 0.05f);
    }
}

TEST_F(PhysicsTest, CollisionBetweenTwoBodiesNamesEachSide) {
    Object& a = MakeBox("A", {-2, 0, 0}, {1, 1, 1});
    Object& b = MakeBox("B", {2, 0, 0}, {1, 1, 1});
    RigidBody& ba = MakeBody(a);
    RigidBody& bb = MakeBody(b);
    ba.useGravity = bb.useGravity = false;
    // The facing sides are 3 apart, so they meet after one second, halfway through the run.
    ba.SetVelocity({3, 0, 0});
    Recorder& la = a.Add<Recorder>();
    Recorder& lb = b.Add<Recorder>();
    RunSeconds(2);
    ASSERT_EQ(la.collisions.size(), 1u);
    ASSERT_EQ(lb.collisions.size(), 1u);
    EXPECT_EQ(la.collisions[0].body, &bb);
    EXPECT_EQ(lb.collisions[0].body, &ba);
    // Each normal points from the other body toward the listener: B lies on A's +x side, so A
    // hears -x and B hears +x.
    EXPECT_NEAR(la.collisions[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(lb.collisions[0].normal.x, 1.0f, 1e-3f);
    // Without gravity or a second mover, the closing speed is the speed A was given.
    EXPECT_NEAR(la.collisions[0].relativeSpeed, 3.0f, 0.05f);
}

TEST_F(PhysicsTest, CollisionNamesThePartOfABodyThatTouched) {
    Object& ground = MakeGround();
    Recorder& groundLog = ground.Add<Recorder>();
    // Two bodies of two parts each; only the low part of each touches.
    auto makeCart = [&](const char* name, Vec3 at) -> Object& {
        Object& cart = world.CreateObject(name);
        cart.SetPosition(at);
        MakeBox("High", {-1, 0.5f, 0}, {1, 1, 1}, &cart);
        MakeBox("Low", {1, 0, 0}, {1, 1, 1}, &cart);
        RigidBody& body = MakeBody(cart, 2);
        // Both parts sit to one side or the other, so the cart would tip on landing and touch with
        // its high part too.
        body.constraints = kFreezeRotation;
        return cart;
    };
    Object& cart = makeCart("Cart", {0, 1, 0});
    // Its high part is above x = 1, over the cart's low part, and meets it at a height of 1 after
    // falling 2.05. Its own low part would need 2.55 to reach the ground, so the cart is hit
    // first.
    Object& dropped = makeCart("Dropped", {2, 3.05f, 0});  // its high part lands on the cart's low part
    Recorder& droppedLog = dropped.Add<Recorder>();
    RunSeconds(2);
    ASSERT_FALSE(groundLog.collisions.empty());
    EXPECT_EQ(groundLog.collisions[0].collider, cart.FindChild("Low")->Get<BoxCollider>());
    ASSERT_FALSE(droppedLog.collisions.empty());
    EXPECT_EQ(droppedLog.collisions[0].collider, cart.FindChild("Low")->Get<BoxCollider>());
    EXPECT_EQ(droppedLog.collisions[0].body, cart.Get<RigidBody>());
}

// ---- ray casts ----------------------------------------------------------------------

struct RayCase {
    const char* name;
    float maxDistance;
    // One bit for each layer: a collider is considered when the bit of its object's layer is set.
    uint32_t mask;
    bool ignoreTriggers;
    const char* expected;  // null: no hit
    float distance;
};

class RayCasts : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayCasts, NearestMatchingHit) {
    const RayCase& c = GetParam();
    // The front faces lie in a row along the ray at 1.5, 2.5, 4.5 and, for the hull, 7.5. Each
    // case's filters decide which is the first that counts.
    MakeBox("Hidden", {0, 0, 2}, {1, 1, 1}).Get<BoxCollider>()->SetEnabled(false);
    MakeBox("Zone", {0, 0, 3}, {1, 1, 1}).Get<BoxCollider>()->isTrigger = true;
    MakeBox("Wall", {0, 0, 5}, {1, 1, 1});
    Object& car = world.CreateObject("Car");
    car.SetPosition({0, 0, 8});
    MakeBody(car).useGravity = false;
    Object& hull = MakeBox("Hull", {}, {1, 1, 1}, &car);
    // The layer is set on the child that has the collider, not on the car, so the mask must look
    // at the collider's own object.
    hull.SetLayer(3);
    RayHit hit;
    bool found = world.Physics().RayCast({0, 0, 0}, {0, 0, 1}, c.maxDistance, hit, c.mask, c.ignoreTriggers);
    if (!c.expected) {
        // Both an empty mask and a length of 4, short of the wall's face at 4.5, have to report no
        // hit.
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->GetObject().Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along z, so the hit point's z equals the distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    // The normal of the face that was hit points back toward where the ray came from.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RayCasts,
    ::testing::Values(RayCase{"SkipsTriggersAndDisabled", 20, ~0u, true, "Wall", 4.5f},
                      RayCase{"HitsTriggersWhenAsked", 20, ~0u, false, "Zone", 2.5f},
                      RayCase{"LayerMaskSkipsWall", 20, 1u << 3, true, "Hull", 7.5f},
                      RayCase{"EmptyMask", 20, 0u, true, nullptr, 0},
                      RayCase{"TooShort", 4, ~0u, true, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RayCastSeesBodiesWhereTheyAreNow) {
    Object& o = MakeBox("Runner", {0, 0, 0}, {1, 1, 1});
    RigidBody& body = MakeBody(o);
    body.useGravity = false;
    body.SetVelocity({0, 0, 50});
    Run(10);  // 10 m on
    RayHit hit;
    // Aimed at where the body is after ten steps. From a height of 5 down to its top at 0.5 is
    // 4.5.
    ASSERT_TRUE(world.Physics().RayCast({0, 5, o.Position().z}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, o.Get<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

// ---- joints -------------------------------------------------------------------------

TEST_F(PhysicsTest, FixedJointHoldsTwoBodiesTogether) {
    Object& a = MakeBox("A", {0, 5, 0}, {1, 1, 1});
    Object& b = MakeBox("B", {1.5f, 5, 0}, {1, 1, 1});
    RigidBody& ba = MakeBody(a, 2);
    RigidBody& bb = MakeBody(b, 1);
    ba.useGravity = false;
    a.Add<FixedJoint>().connectedBody = &bb;  // B keeps gravity: the joint carries it
    Run(1);
    for (int i = 0; i < 50; ++i) {
        // Forces last for one step, so the push is renewed each time. 20 N on 3 kg together give
        // about 6.7 m/s², some 3.3 m in the second.
        ba.AddForce({0, 0, 20});
        Run(1);
    }
    // B is never pushed itself, so any way it makes along z comes through the joint.
    EXPECT_GT(b.Position().z, 1.0f);
    EXPECT_NEAR(Length(b.Position() - a.Position()), 1.5f, 0.02f);
    EXPECT_LT(Angle(a.Rotation(), b.Rotation()), 1.0f);
}

TEST_F(PhysicsTest, FixedJointWithoutBodyHoldsToTheWorld) {
    Object& a = MakeBox("Lamp", {0, 5, 0}, {1, 1, 1});
    MakeBody(a, 3);
    // connectedBody stays unset, which ties the lamp to the place in the world where it is.
    // Otherwise two seconds of falling would take it almost 20 m down.
    a.Add<FixedJoint>();
    RunSeconds(2);
    EXPECT_NEAR(a.Position().y, 5.0f, 0.01f);
}

TEST_F(PhysicsTest, RagdollOfJoinedKinematicPartsFallsTogetherWhenLetGo) {
    MakeGround();
    Object& figure = world.CreateObject("Rider");
    figure.SetPosition({0, 3, 0});
    std::vector<Object*> parts;
    RigidBody* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        Object& part = MakeBox("Part", {0, 0.5f * i, 0}, {0.4f, 0.4f, 0.4f}, &figure);
        // Colliders are off while the figure holds the parts in place and come on when they are
        // let go.
        part.Get<BoxCollider>()->SetEnabled(false);
        RigidBody& body = MakeBody(part, 5);
        body.isKinematic = true;
        // Chains each part to the one below. While both ends are kinematic the joint has nothing
        // to move.
        if (previous) part.Add<FixedJoint>().connectedBody = previous;
        previous = &body;
        parts.push_back(&part);
    }
    RunSeconds(0.5f);
    // 3 for the figure plus 2 * 0.5 for the third part.
    EXPECT_FLOAT_EQ(parts[2]->Position().y, 4.0f);  // held where the figure is
    for (Object* part : parts) {
        // Switched between two frames for all the parts, so the next step already finds the whole
        // chain dynamic.
        part->Get<RigidBody>()->isKinematic = false;
        part->Get<BoxCollider>()->SetEnabled(true);
    }
    figure.SetParent(nullptr);
    RunSeconds(2);
    // Half of the 0.4 box: the lowest part lies on the ground.
    EXPECT_NEAR(parts[0]->Position().y, 0.2f, 0.05f);  // down on the ground
    // The spacing they were joined at, kept through the fall and the landing.
    for (int i = 1; i < 3; ++i) EXPECT_NEAR(Length(parts[i]->Position() - parts[i - 1]->Position()), 0.5f, 0.02f);
}

// ---- the wheel bike -------------------------------------------------------------------

struct Bike {
    // All four point into the World that made the bike and are valid only as long as it and its
    // objects exist.
    Object* root = nullptr;
    RigidBody* body = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;
};

WheelCollider& AddWheel(World& world, Object& bike, const char* name, Vec3 at, float mass) {
    Object& o = world.CreateObject(name, &bike);
    // The position is local to the bike, so the wheel is carried along by the bike's body.
    o.SetLocalPosition(at);
    WheelCollider& w = o.Add<WheelCollider>();
    w.radius = 0.3f;
    w.mass = mass;
    w.suspensionDistance = 0.2f;
    w.spring = 35000;
    w.damper = 4000;
    w.forwardFriction = {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    w.sidewaysFriction = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    return w;
}

// A 200 kg box on two wheels 1.4 apart, upright like the game's bike.
Bike MakeBike(World& world, float wheelMass = 20, Vec3 at = {0, 0.9f, 0}) {
    Bike bike;
    bike.root = &world.CreateObject("Bike");
    // With the spring fully out a tyre reaches 0.35 + 0.2 + 0.3 = 0.85 below the root, so from the
    // default height of 0.9 the bike drops the last 0.05 onto its wheels.
    bike.root->SetPosition(at);
    BoxCollider& shell = bike.root->Add<BoxCollider>();
    shell.size = {0.4f, 0.5f, 1.6f};
    shell.center = {0, 0.1f, 0};
    bike.body = &bike.root->Add<RigidBody>();
    bike.body->mass = 200;
    // Well below the root and near the road, which limits how far the bike pitches when it speeds
    // up or brakes.
    bike.body->centerOfMass = {0, -0.6f, 0};
    // Two wheels in line give no support sideways, so roll is frozen to keep the bike from falling
    // over.
    bike.body->constraints = kFreezeRotationZ;
    bike.front = &AddWheel(world, *bike.root, "FrontWheel", {0, -0.35f, 0.7f}, wheelMass);
    bike.rear = &AddWheel(world, *bike.root, "RearWheel", {0, -0.35f, -0.7f}, wheelMass);
    return bike;
}

class WheelBike : public PhysicsTest {
protected:
    void SetUp() override {
        // Long enough for the fastest test: 2000 steps at 81 m/s are at most 3240 m, and the road
        // runs 10000 m ahead.
        road = &MakeGround(20000);
        bike = MakeBike(world);
        // Lets the springs settle, so each test starts from a bike at rest with both tyres on the
        // road.
        RunSeconds(2);
    }
    // Drives with the rear wheel until the bike is at `speed`, then lets go.
    // 250 N·m is about what the rear tyre's grip carries (0.3 m × ~1000 N).
    void DriveTo(float speed, float torque = 250) {
        bike.rear->motorTorque = torque;
        // The cap ends the loop after 60 s if the speed is never reached. The caller's own checks
        // then have to notice.
        for (int i = 0; i < 3000 && Speed(*bike.body) < speed; ++i) Run(1);
        // The bike coasts from here, as the torque would otherwise stay on for every later step.
        bike.rear->motorTorque = 0;
    }
    Object* road = nullptr;
    Bike bike;
};

// The parameter is the mass of each wheel. It builds on PhysicsTest because WheelBike would
// already have made a bike with the default mass.
class WheelBikeAtRest : public PhysicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(WheelBikeAtRest, SettlesWithoutJitter) {
    MakeGround();
    Bike bike = MakeBike(world, GetParam());
    RunSeconds(3);
    const Vec3 p = bike.root->Position();
    const Quat q = bike.root->Rotation();
    float largest = 0;
    for (int i = 0; i < 100; ++i) {
        Run(1);
        // The greatest distance from the settled pose and not from step to step, so a slow creep
        // counts as well as a jitter.
        largest = std::max(largest, Length(bike.root->Position() - p));
    }
    EXPECT_LT(largest, 1e-4f);
    EXPECT_LT(Angle(bike.root->Rotation(), q), 0.01f);
    EXPECT_TRUE(bike.front->IsGrounded());
    EXPECT_TRUE(bike.rear->IsGrounded());
    // The springs carry the weight: 200 kg × g ≈ 35000 × compression × 2 wheels.
    WheelCollider::Hit front, rear;
    ASSERT_TRUE(bike.front->GetGroundHit(front));
    ASSERT_TRUE(bike.rear->GetGroundHit(rear));
    // About 1962 N for both wheel masses: the mass of the wheels does not add to the load on the
    // springs.
    EXPECT_NEAR(front.force + rear.force, 200 * 9.81f, 5.0f);
    // Each spring gives 1962 / 70000 = 0.028 m, so the root settles at about 0.822 instead of
    // 0.85.
    EXPECT_NEAR(bike.root->Position().y, 0.35f + 0.5f - 200 * 9.81f / (2 * 35000), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Physics, WheelBikeAtRest, ::testing::Values(20.0f, 1000.0f),
                         [](const auto& info) { return "WheelMass" + std::to_string(int(info.param)); });

TEST_F(WheelBike, AcceleratesToTopSpeedOnTheRoadWithoutTunnelling) {
    bike.rear->motorTorque = 250;
    // Both start outside anything the bike can reach, so the first step replaces them.
    float lowest = 10, highest = -10;
    int airborne = 0;
    // 250 N·m at a 0.3 m radius is some 833 N, at most 4.2 m/s² on 200 kg. Reaching 81 m/s takes
    // around 20 s, half of what the cap allows.
    for (int i = 0; i < 2000 && Speed(*bike.body) < 81; ++i) {
        Run(1);
        lowest = std::min(lowest, bike.root->Position().y);
        highest = std::max(highest, bike.root->Position().y);
        // Counts the steps in which the rear tyre lost the road. At 81 m/s the bike covers 1.62 m
        // in each.
        airborne += bike.rear->IsGrounded() ? 0 : 1;
    }
    EXPECT_GE(Speed(*bike.body), 81.0f);
    // The resting height is about 0.82. Lower means sinking into the road, and above the upper
    // bound means being thrown off it.
    EXPECT_GT(lowest, 0.6f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_EQ(airborne, 0);
    EXPECT_NEAR(bike.root->Position().x, 0.0f, 0.05f);
    EXPECT_GT(bike.body->Velocity().z, 80.0f);
}

TEST_F(WheelBike, BrakesToAStopAndHolds) {
    DriveTo(30);
    const float startZ = bike.root->Position().z;
    // Far beyond the roughly 300 N·m a tyre's grip can carry, so both wheels lock.
    bike.front->brakeTorque = bike.rear->brakeTorque = 8000;
    int steps = 0;
    // Ends at a near standstill or after 30 s, and the assertion below tells which it was.
    while (Speed(*bike.body) > 0.01f && steps < 1500) {
        Run(1);
        ++steps;
    }
    ASSERT_LT(steps, 1500);
    const float distance = bike.root->Position().z - startZ;
    // A locked tyre slides at the curve's asymptote (0.5 × load): about 0.5 g.
    EXPECT_GT(distance, 30 * 30 / (2 * 9.81f * 1.0f));
    EXPECT_LT(distance, 30 * 30 / (2 * 9.81f * 0.4f));
    EXPECT_EQ(bike.rear->Rpm(), 0.0f);
    RunSeconds(1);  // the nose dip springs back
    const Vec3 stopped = bike.root->Position();
    RunSeconds(2);
    // A braked bike must stand still and not creep, even over two seconds.
    EXPECT_LT(Length(bike.root->Position() - stopped), 1e-4f);
    EXPECT_EQ(bike.front->Rpm(), 0.0f);
}

TEST_F(WheelBike, SteeringTurnsTheBike) {
    DriveTo(5);
    bike.front->steerAngle = 10;
    RunSeconds(1);
    // Radius about 1.4 / tan 10° ≈ 8 m at 5 m/s: some 36° in a second, toward +x.
    EXPECT_GT(Yaw(*bike.root), 20.0f);
    EXPECT_LT(Yaw(*bike.root), 50.0f);
    EXPECT_GT(bike.root->Position().x, 0.5f);
    // Turning the other way at the same rate undoes the first 36 degrees in about one second and
    // passes zero during the next.
    bike.front->steerAngle = -10;
    RunSeconds(2);
    EXPECT_LT(Yaw(*bike.root), 0.0f);
}

TEST_F(WheelBike, RpmMatchesGroundSpeedWhenRollingFreely) {
    DriveTo(20);
    RunSeconds(1);
    const float v = Speed(*bike.body);
    // Speed over the wheel's circumference gives turns per second, times 60 per minute: 20 m/s on
    // a 0.3 m wheel is about 637.
    const float expected = v / (2 * kPi * 0.3f) * 60;
    // A second of coasting may cost little speed, so free wheels do not act as brakes.
    EXPECT_GT(v, 19.0f);
    EXPECT_NEAR(bike.front->Rpm(), expected, expected * 0.01f);
    EXPECT_NEAR(bike.rear->Rpm(), expected, expected * 0.01f);
}

TEST_F(WheelBike, GroundHitNamesTheRoad) {
    WheelCollider::Hit hit;
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, road->Get<BoxCollider>());
    EXPECT_EQ(hit.collider->GetObject().Tag(), "street");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    // The contact lies straight below the wheel, so its z is that of the wheel's own object and
    // not of the bike's root.
    EXPECT_NEAR(hit.point.z, bike.rear->GetObject().Position().z, 0.01f);
}

TEST_F(WheelBike, SlidingSidewaysShowsSidewaysSlip) {
    DriveTo(10);
    WheelCollider::Hit hit;
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    // Rolling straight ahead shows next to no sideways slip, which gives the baseline for the
    // push.
    EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.01f);
    // Adds 5 m/s across the direction of travel and keeps the forward speed.
    bike.body->SetVelocity(bike.body->Velocity() + Vec3{5, 0, 0});
    // A single step, so the slip is read before the tyres have had time to pull the bike straight.
    Run(1);
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    EXPECT_GT(hit.sidewaysSlip, 0.3f);  // sliding toward +x
    ASSERT_TRUE(bike.front->GetGroundHit(hit));
    EXPECT_GT(hit.sidewaysSlip, 0.3f);
    RunSeconds(1);
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.01f);  // the tyres caught it
}

TEST_F(WheelBike, SpinningWheelShowsForwardSlip) {
    // Ten times what the tyre carries: the rear wheel spins up.
    bike.rear->motorTorque = 3000;
    Run(10);
    WheelCollider::Hit hit;
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 1.0f);
    // The front wheel turns with the road, so the comparison shows that the rear runs well ahead
    // of the actual speed.
    EXPECT_GT(bike.rear->Rpm(), 3 * bike.front->Rpm());
    ASSERT_TRUE(bike.front->GetGroundHit(hit));
    EXPECT_LT(std::fabs(hit.forwardSlip), 0.05f);  // the free wheel just rolls
}

TEST_F(WheelBike, DisabledWheelsTouchNothing) {
    bike.front->SetEnabled(false);
    bike.rear->SetEnabled(false);
    // Read before any frame has run: a wheel switched off must give up its contact at once and not
    // at the next step.
    EXPECT_FALSE(bike.rear->IsGrounded());
    RunSeconds(2);
    EXPECT_FALSE(bike.front->IsGrounded());
    // Down on its own box: centre 0.1 above the root, half height 0.25.
    EXPECT_NEAR(bike.root->Position().y, 0.15f, 0.03f);
    // Rays that start inside the road find nothing: lift the bike back up.
    bike.front->SetEnabled(true);
    bike.rear->SetEnabled(true);
    // 0.15 + 0.75 = 0.9, the height a new bike starts from, which puts the wheels clear of the
    // road again.
    bike.body->MovePosition(bike.root->Position() + Vec3{0, 0.75f, 0});
    RunSeconds(2);
    EXPECT_TRUE(bike.rear->IsGrounded());
    EXPECT_GT(bike.root->Position().y, 0.7f);
}

TEST(WheelBikeOnASlope, BrakedBikeHoldsAndFreeBikeRolls) {
    for (bool braked : {true, false}) {
        Store store;
        Platform platform;
        World world(store, platform);
        Object& hill = world.CreateObject("Hill");
        hill.SetRotation(Quat::Euler(-8, 0, 0));  // climbing toward +z
        // Shifts the slab by its half thickness along its own tilted up axis, so the top face
        // passes through the origin whatever the slope.
        hill.SetPosition(hill.Rotation() * Vec3{0, -1, 0});
        hill.Add<BoxCollider>().size = {60, 2, 400};
        Bike bike = MakeBike(world, 20, {0, 1.0f, 0});
        // Matches the slope, so that both tyres meet the hill together.
        bike.root->SetRotation(Quat::Euler(-8, 0, 0));
        if (braked) bike.front->brakeTorque = bike.rear->brakeTorque = 3000;
        // Three seconds to land and settle. The distance is measured over the two seconds after
        // that.
        for (int i = 0; i < 150; ++i) world.Frame(kStep);
        const Vec3 p = bike.root->Position();
        for (int i = 0; i < 100; ++i) world.Frame(kStep);
        // On 8 degrees gravity pulls along the slope with about 1.4 m/s², which moves a free bike
        // well past half a metre, while locked brakes have to hold it to a millimetre.
        const float moved = Length(bike.root->Position() - p);
        if (braked) EXPECT_LT(moved, 1e-3f);
        else EXPECT_GT(moved, 0.5f);
        EXPECT_TRUE(bike.rear->IsGrounded());
    }
}

TEST_F(WheelBike, WheelsIgnoreTriggersOnTheRoad) {
    // Solid, this box would stand a metre high all around the bike, which is already inside it.
    Object& gate = MakeBox("FinishTrigger", {0, 0.5f, 0}, {10, 1, 10});
    gate.Get<BoxCollider>()->isTrigger = true;
    Recorder& log = bike.root->Add<Recorder>();
    const float y = bike.root->Position().y;
    RunSeconds(1);
    // Wheels that took the gate for ground would lift the bike.
    EXPECT_NEAR(bike.root->Position().y, y, 1e-3f);
    WheelCollider::Hit hit;
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, road->Get<BoxCollider>());
    // One stay for each of the 50 steps, from the bike's own box. The wheels must not add any.
    EXPECT_EQ(log.stays.size(), 50u);
}

// ---- determinism ----------------------------------------------------------------------

struct RideResult {
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
};

// Builds everything anew on each call, so nothing from an earlier ride can reach the next one. The
// phases settle, drive, steer and brake, which brings springs, grip, steering and locked wheels
// into the result.
RideResult ScriptedRide() {
    Store store;
    Platform platform;
    World world(store, platform);
    Object& road = world.CreateObject("Road");
    road.SetPosition({0, -1, 0});
    road.Add<BoxCollider>().size = {60, 2, 4000};
    // Uses the heavy wheels of the second WheelBikeAtRest case, with torques to match.
    Bike bike = MakeBike(world, 1000);
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) world.Frame(kStep);
    };
    run(50);
    bike.rear->motorTorque = 4000;
    run(150);
    bike.front->steerAngle = 5;
    run(50);
    bike.rear->motorTorque = 0;
    // Braking starts with the steering still turned, so the tyres slide forward and sideways at
    // the same time.
    bike.front->brakeTorque = bike.rear->brakeTorque = 8000;
    run(100);
    return {bike.root->Position(), bike.root->Rotation(), bike.body->Velocity()};
}

TEST(PhysicsDeterminism, SameRideGivesBitwiseSamePose) {
    RideResult a = ScriptedRide();
    RideResult b = ScriptedRide();
    // Compares raw bytes, which is stricter than ==, as it tells 0.0 from -0.0. Any field added to
    // RideResult must leave no padding, because padding bytes need not match.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_GT(a.position.z, 5.0f);  // it did go somewhere
}

}  // namespace
