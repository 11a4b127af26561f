#include <game/scenes/bike_builder.h>

#include <game/combat/bike_control.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>

#include <algorithm>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Quat;
using engine::Vec3;
using engine::World;

constexpr int kPlayerLayer = 8;
// Gap between the collision box and the road while the bike rests; the box
// still clears the road with the suspension fully compressed.
constexpr float kGroundClearance = 0.25f;
constexpr float kGravity = 9.81f;
// Spin limit of the body; enough for any turn or landing, low enough that a
// hard knock does not set the bike spinning through the upright correction.
constexpr float kMaxAngularVelocity = 5;

Object& CreateChild(World& world, Object& parent, std::string name, Vec3 position) {
    Object& o = world.CreateObject(std::move(name), &parent);
    o.SetLocalPosition(position);
    return o;
}

engine::MeshRenderer& AddMesh(Object& o, std::string mesh, Color color) {
    auto& r = o.Add<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.color = color;
    return r;
}

engine::AudioSource* AddSound(World& world, Object& bike, const std::string& clip, bool loop, bool playOnAwake,
                              float volume) {
    Object& o = CreateChild(world, bike, clip, {});
    auto& source = o.Add<engine::AudioSource>();
    source.clip = &world.GetAudio().Clip(clip);
    source.loop = loop;
    source.playOnAwake = playOnAwake;
    source.volume = volume;
    return &source;
}

// Height of a wheel's centre below its collider's origin when the bike rests:
// the suspension travel less the spring's compression under half the weight.
float RestSag(const BikeDef& def) {
    const float compression = def.mass * kGravity * 0.5f / std::max(def.setting.springs, 1.0f);
    return def.wheels.Distance - std::clamp(compression, 0.0f, def.wheels.Distance);
}

// Axle height in the bike's frame that puts the resting wheels on the road.
float AxleHeight(const BikeDef& def) { return def.wheels.Radius + RestSag(def) - BikeRestHeight(def); }

// The body and its collision box, which join the physics world before the
// BikeControl hangs its wheels on it, and the BikeControl with the drive values.
BikeControl& BuildBody(Object& bike, const BikeDef& def) {
    auto& body = bike.Add<engine::RigidBody>();
    body.mass = def.mass;
    body.centerOfMass = def.setting.shiftCentre;
    body.maxAngularVelocity = kMaxAngularVelocity;
    body.constraints = engine::kFreezeRotationZ;
    auto& box = bike.Add<engine::BoxCollider>();
    box.size = def.bodySize;

    auto& control = bike.Add<BikeControl>();
    control.bikeSetting = def.setting;
    control.bikeWheels.setting = def.wheels;
    return control;
}

// The frame's mesh with the rider on it and the handlebar that turns; returns the frame.
Object& BuildFrameAndRider(World& world, Object& bike, const BikeDef& def, BikeSetting& s) {
    const float halfBase = def.wheelBase * 0.5f;
    Object& mainBody = CreateChild(world, bike, "MainBody", {});
    AddMesh(mainBody, def.mesh, def.color);
    s.MainBody = &mainBody;

    Object& rider = CreateChild(world, mainBody, "BikerMan", {0, def.bodySize.y * 0.6f, -0.1f});
    AddMesh(rider, "rider", Color::White());
    s.bikerMan = &rider;

    Object& handlebar = CreateChild(world, mainBody, "Handlebar", {0, def.bodySize.y * 0.55f, halfBase - 0.15f});
    s.bikeSteer = &handlebar;
    return mainBody;
}

// The two axles at the height that rests the wheels on the road, each with its wheel.
void BuildWheels(World& world, Object& bike, const BikeDef& def, BikeControl& control) {
    const float halfBase = def.wheelBase * 0.5f;
    const float axleY = AxleHeight(def);
    const float diameter = def.wheels.Radius * 2;
    Object& axleFront = CreateChild(world, bike, "AxleFront", {0, axleY, halfBase});
    Object& axleBack = CreateChild(world, bike, "AxleBack", {0, axleY, -halfBase});
    Object& wheelFront = CreateChild(world, axleFront, "WheelFront", {});
    Object& wheelBack = CreateChild(world, axleBack, "WheelBack", {});
    for (Object* wheel : {&wheelFront, &wheelBack}) {
        wheel->SetLocalScale({0.15f, diameter, diameter});
        AddMesh(*wheel, "wheel", Color{0.1f, 0.1f, 0.1f, 1});
    }
    control.bikeWheels.wheels = {&wheelFront, &wheelBack, &axleFront, &axleBack};
}

void BuildSounds(World& world, Object& bike, BikeSounds& sounds) {
    sounds.IdleEngine = AddSound(world, bike, "IdleEngine", true, true, 0);
    sounds.LowEngine = AddSound(world, bike, "LowEngine", true, true, 0);
    sounds.HighEngine = AddSound(world, bike, "HighEngine", true, true, 0);
    sounds.nitro = AddSound(world, bike, "nitro", true, false, 0);
    sounds.switchGear = AddSound(world, bike, "switchGear", false, false, 1);
    sounds.lowCrash = AddSound(world, bike, "lowCrash", false, false, 1);
    sounds.hitSound = AddSound(world, bike, "hitSound", false, false, 1);
    sounds.hitSoundBossLevel = AddSound(world, bike, "hitSoundBossLevel", false, false, 1);
}

// The brake lamps and boost flames at the tail, and the tyre smoke with the
// skid sound of the road.
void BuildEffects(World& world, Object& bike, Object& mainBody, const BikeDef& def, BikeControl& control) {
    const float halfLength = def.bodySize.z * 0.5f;
    const float tailY = def.bodySize.y * 0.3f;
    for (float side : {-1.0f, 1.0f}) {
        Object& lamp = CreateChild(world, mainBody, side < 0 ? "BrakeLampLeft" : "BrakeLampRight",
                                   {side * 0.1f, tailY, -halfLength});
        lamp.SetLocalScale({0.08f, 0.05f, 0.02f});
        auto& light = AddMesh(lamp, "lamp", Color{0.5f, 0.05f, 0.05f, 1});
        light.emissive = Color::Red();
        light.emissiveIntensity = 0;
        control.bikeLights.brakeLights.push_back(&light);

        Object& flame = CreateChild(world, mainBody, side < 0 ? "FlameLeft" : "FlameRight",
                                    {side * 0.15f, 0, -halfLength - 0.05f});
        flame.SetLocalRotation(Quat::Euler(0, 180, 0));
        auto& emitter = flame.Add<engine::ParticleEmitter>();
        emitter.startColor = Color{1, 0.55f, 0.1f, 1};
        (side < 0 ? control.bikeParticles.shiftParticle1 : control.bikeParticles.shiftParticle2) = &emitter;
    }

    // Tyre smoke and skid sound on the road, copied per wheel the first time it lands.
    Object& dust = CreateChild(world, bike, "WheelParticleTemplate", {});
    dust.Add<engine::ParticleEmitter>().emissionRate = 30;
    dust.SetActive(false);
    control.bikeParticles.brakeParticlePrefab = &dust;
    BikeSetting& s = control.bikeSetting;
    if (s.hitGround.empty()) {
        HitGround street;
        street.brakeSound = &world.GetAudio().Clip("skid");
        street.groundSound = &world.GetAudio().Clip("tyres");
        s.hitGround.push_back(street);
    }
}

}  // namespace

float BikeRestHeight(const BikeDef& def) { return def.bodySize.y * 0.5f + kGroundClearance; }

Object& BuildPlayerBike(World& world, const BikeDef& def, Object* parent) {
    Object& bike = world.CreateObject("Bike_" + def.name, parent);
    // Built switched off, so nothing comes alive before the whole tree and
    // every reference of the BikeControl are in place.
    const bool wasActive = bike.ActiveSelf();
    bike.SetActive(false);
    bike.SetTag("Player");
    bike.SetLayer(kPlayerLayer);
    bike.SetLocalPosition({0, BikeRestHeight(def), 0});

    BikeControl& control = BuildBody(bike, def);
    BikeSetting& s = control.bikeSetting;
    Object& mainBody = BuildFrameAndRider(world, bike, def, s);
    BuildWheels(world, bike, def, control);
    BuildSounds(world, bike, control.bikeSounds);
    BuildEffects(world, bike, mainBody, def, control);

    // Alternative views: over the handlebar, and ahead looking back at the rider.
    const float halfLength = def.bodySize.z * 0.5f;
    Object& view1 = CreateChild(world, bike, "CameraView1", {0, def.bodySize.y + 0.5f, -0.2f});
    Object& view2 = CreateChild(world, bike, "CameraView2", {1.2f, def.bodySize.y, halfLength + 3});
    view2.SetLocalRotation(Quat::LookRotation(Vec3{0, 0.3f, 0} - view2.LocalPosition()));
    s.cameraSwitchView = {&view1, &view2};

    Object& splash = CreateChild(world, bike, "TakeDownSplash", {0, def.bodySize.y + 1, 0});
    splash.SetActive(false);
    control.takeDownSplash = &splash;

    bike.SetActive(wasActive);
    return bike;
}

}  // namespace game
