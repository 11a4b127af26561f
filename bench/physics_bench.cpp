// Physics step cost: the wheel bike at speed, and a road with traffic.

#include <engine/physics.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Seconds of game time handed to every Frame call here, so 50 calls make one simulated second.
constexpr float kStep = 0.02f;

// The wheel is a child object of the bike and `at` is relative to it. The returned reference lets
// the caller keep the wheel it wants to drive.
WheelCollider& AddWheel(World& world, Object& bike, const char* name, Vec3 at) {
    Object& o = world.CreateObject(name, &bike);
    o.SetLocalPosition(at);
    WheelCollider& w = o.Add<WheelCollider>();
    w.radius = 0.3f;
    w.mass = 1000;
    w.suspensionDistance = 0.2f;
    w.spring = 35000;
    w.damper = 4000;
    return w;
}

struct Scene {
    Store store;
    Platform platform;
    // Built from store and platform, so both must stay declared above it: members are constructed
    // in declaration order and destroyed in reverse.
    World world{store, platform};
    Object* bike = nullptr;
    RigidBody* body = nullptr;
    WheelCollider* rear = nullptr;

    explicit Scene(int trafficCars) {
        Object& road = world.CreateObject("Road");
        // The box is 2 thick, so its centre at -1 puts the road's top at y 0. Its length reaches z
        // 20000, leaving 5000 beyond the point where Frame() moves the bike back.
        road.SetPosition({0, -1, 0});
        road.SetTag("street");
        road.Add<BoxCollider>().size = {30, 2, 40000};
        // Road furniture: static posts along both sides.
        for (int i = 0; i < 200; ++i) {
            Object& post = world.CreateObject("Post");
            post.SetPosition({i % 2 ? 12.0f : -12.0f, 1, -100.0f + 20.0f * i});
            post.Add<BoxCollider>().size = {0.5f, 2, 0.5f};
        }
        for (int i = 0; i < trafficCars; ++i) {
            Object& car = world.CreateObject("TrafficCar");
            // Cars alternate sides, 15 apart: car 0 stands at x -3, z 30 and car 1 at x 3, z 45.
            // Half the car's height, 0.75, rests its underside on the road.
            car.SetPosition({i % 2 ? 3.0f : -3.0f, 0.75f, 30.0f + 15.0f * i});
            car.Add<BoxCollider>().size = {1.8f, 1.5f, 4};
            RigidBody& rb = car.Add<RigidBody>();
            rb.mass = 1000;
            rb.constraints = kFreezePositionY | kFreezeRotationX | kFreezeRotationZ;
            rb.SetVelocity({0, 0, 20});
            Object& volume = world.CreateObject("TriggerVolume", &car);
            BoxCollider& box = volume.Add<BoxCollider>();
            box.isTrigger = true;
            box.size = {2.7f, 1.5f, 16};
            // Shifted ahead of the car: 16 long around z 5 covers -3 to 13, while the car's own
            // box covers -2 to 2.
            box.center = {0, 0, 5};
        }
        bike = &world.CreateObject("Bike");
        bike->SetPosition({0, 0.9f, 0});
        BoxCollider& shell = bike->Add<BoxCollider>();
        shell.size = {0.4f, 0.5f, 1.6f};
        body = &bike->Add<RigidBody>();
        body->mass = 200;
        body->centerOfMass = {0, -0.6f, 0};
        body->constraints = kFreezeRotationZ;
        AddWheel(world, *bike, "FrontWheel", {0, -0.35f, 0.7f});
        rear = &AddWheel(world, *bike, "RearWheel", {0, -0.35f, -0.7f});
        // Up to about 80 world units per second (a readout of 216), then
        // coast; the torque is what the rear tyre's grip carries.
        rear->motorTorque = 300;
        // The cap of 20000 frames, 400 simulated seconds, ends the run-up even if 80 is never
        // reached. Traffic moves during it too.
        for (int i = 0; i < 20000 && Length(body->Velocity()) < 80; ++i) world.Frame(kStep);
        rear->motorTorque = 0;
    }

    // Subtracting 15000 instead of setting z to 0 keeps the overshoot: 15001.2 becomes 1.2.
    void Frame() {
        world.Frame(kStep);
        // Back to the start of the road now and then, keeping the speed.
        if (bike->Position().z > 15000) body->MovePosition(bike->Position() - Vec3{0, 0, 15000});
    }
};

void BM_WheelBikeAtSpeed(benchmark::State& state) {
    Scene scene(0);
    for (auto _ : state) scene.Frame();
    // Read after the timed loop, so it shows the speed left after coasting.
    state.counters["speed"] = Length(scene.body->Velocity());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WheelBikeAtSpeed);

void BM_RoadWithTraffic(benchmark::State& state) {
    // The run-up happens in the constructor, before the loop, and is not timed.
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoadWithTraffic)->Arg(10)->Arg(20)->Arg(40)->Arg(80);

void BM_RayCast(benchmark::State& state) {
    Scene scene(40);
    RayHit hit;
    float z = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.world.Physics().RayCast({0, 1, z}, {0, -0.25f, 1}, 1, hit));
        // Moves the ray's origin along the road in 0.7 steps, returning to 0 once past 600. The
        // world is not stepped here, so only the ray changes.
        z = z > 600 ? 0 : z + 0.7f;
    }
}
BENCHMARK(BM_RayCast);

}  // namespace

BENCHMARK_MAIN();
