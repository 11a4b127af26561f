/*
 * Assembles the moving side of the game scene in code: a pool of vehicle templates, the falling
 * figure on a player's bike, and the strike button. BuildTraffic picks the stored level, makes one
 * template per pool entry under a switched-off root, and gives the pool component pointers to
 * those templates with the number of copies wanted. The double of a beaten rider and the player's
 * own fallen rider share the same three-part ragdoll. AddRiderCombat expects a bike that already
 * has its BikeControl and rider, because it looks both up and uses them at once.
 */
#include <game/core/store_values.h>
#include <game/scenes/traffic_builder.h>

#include <game/core/widgets.h>

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/bike_control.h>
#include <game/combat/dummy_player.h>
#include <game/combat/enemy_pooling.h>
#include <game/combat/gameplay_handler.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>
#include <engine/store.h>

#include <algorithm>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec3;
using engine::World;

constexpr Color kHeadLamp{1, 0.95f, 0.8f, 1};
constexpr Color kTailLamp{0.6f, 0.05f, 0.05f, 1};
constexpr Color kSignalLamp{1, 0.55f, 0.05f, 1};

Object& CreateChild(World& world, Object& parent, std::string name, Vec3 position) {
    Object& o = world.CreateObject(std::move(name), &parent);
    o.SetLocalPosition(position);
    return o;
}

// A lamp starts dark: its glow colour is set but the intensity is 0, so lighting it later takes
// only a change of intensity.
engine::MeshRenderer& AddLamp(World& world, Object& vehicle, std::string name, Vec3 position, Color color) {
    Object& o = CreateProp(world, &vehicle, std::move(name), "lamp", position, {0.25f, 0.12f, 0.05f}, color);
    auto& lamp = *o.Get<engine::MeshRenderer>();
    lamp.emissive = color;
    lamp.emissiveIntensity = 0;
    return lamp;
}

struct Ragdoll {
    Object* hips = nullptr;
    engine::RigidBody* spine = nullptr;
};

// The part starts kinematic with its box off, so physics neither moves it nor collides with it
// until both are switched over. Parts are siblings under `parent`, not nested in each other, which
// leaves the fixed joint as their only link. A null `joinedTo` makes a part without a joint, as
// for the hips.
Object& AddRagdollPart(World& world, Object& parent, std::string name, Vec3 position, Vec3 boxCentre, Vec3 boxSize,
                       float mass, engine::RigidBody* joinedTo) {
    Object& part = CreateChild(world, parent, std::move(name), position);
    auto& body = part.Add<engine::RigidBody>();
    body.mass = mass;
    body.isKinematic = true;
    auto& box = part.Add<engine::BoxCollider>();
    box.center = boxCentre;
    box.size = boxSize;
    box.SetEnabled(false);
    if (joinedTo) part.Add<engine::FixedJoint>().connectedBody = joinedTo;
    return part;
}

// A seated figure of three parts above `parent`'s origin (the hips): the
// rider mesh moves with the hips, chest and head hang on them.
Ragdoll BuildRagdoll(World& world, Object& parent, float partMass, Color color) {
    // Built from the hips up, since each joint needs the body below it to exist: chest joins hips,
    // head joins chest. `partMass` is per part, so 20 gives a figure of 60 kilograms.
    Object& hips = AddRagdollPart(world, parent, "Hips", {}, {0, 0.1f, 0}, {0.36f, 0.22f, 0.3f}, partMass, nullptr);
    auto& look = hips.Add<engine::MeshRenderer>();
    look.mesh = "rider";
    look.color = color;
    Object& chest = AddRagdollPart(world, parent, "Chest", {0, 0.42f, 0.08f}, {}, {0.4f, 0.45f, 0.25f}, partMass,
                                   hips.Get<engine::RigidBody>());
    AddRagdollPart(world, parent, "Head", {0, 0.8f, 0.15f}, {}, {0.24f, 0.26f, 0.24f}, partMass,
                   chest.Get<engine::RigidBody>());
    // The spine handed back is the chest's body, not that of the hips.
    return {&hips, chest.Get<engine::RigidBody>()};
}

engine::AudioSource& AddSound(World& world, Object& parent, const std::string& name, const std::string& clip) {
    Object& o = CreateChild(world, parent, name, {});
    auto& source = o.Add<engine::AudioSource>();
    source.clip = &world.GetAudio().Clip(clip);
    return source;
}

// The double left behind by a beaten rider: a bike body that is thrown, with
// the ragdoll figure that comes off it.
const Object& BuildDouble(World& world, Object& templates, const TrafficData& t, Object& fallen) {
    Object& dbl = world.CreateObject("EnemyDouble", &templates);
    auto& body = dbl.Add<engine::RigidBody>();
    body.mass = t.doubleMass;
    body.isKinematic = true;
    auto& box = dbl.Add<engine::BoxCollider>();
    box.center = {0, 0.6f, 0};
    box.size = {0.5f, 0.8f, 1.9f};
    // Light enough for the level's skin to show, as on the rider's own bike.
    Object& bike = CreateProp(world, &dbl, "Bike", "bike_1", {0, 0.6f, 0}, Vec3::One(), Color{0.6f, 0.6f, 0.62f, 1});
    // Only the first texture is used; with an empty list the bike keeps its plain colour.
    if (!t.settings.allDummyBikeTextures.empty())
        bike.Get<engine::MeshRenderer>()->texture = t.settings.allDummyBikeTextures[0];
    Object& figure = CreateChild(world, dbl, "Rider", {0, 1.1f, -0.1f});
    const Ragdoll ragdoll = BuildRagdoll(world, figure, t.doublePartMass, Color{0.35f, 0.3f, 0.3f, 1});

    auto& dummy = dbl.Add<DummyPlayer>();
    dummy.rider = &figure;
    dummy.spine = ragdoll.spine;
    dummy.dummyBikeTextureChange = bike.Get<engine::MeshRenderer>();
    dummy.detachedParent = &fallen;
    return dbl;
}

// `health` is passed apart from `def` because a pool entry may override it. `dbl` and `skins`
// matter only for bikes; a car ignores both.
Object& BuildVehicle(World& world, Object& templates, const VehicleDef& def, int health, const Object* dbl,
                     const std::vector<Object*>& lanes, Vec3 position, const std::vector<std::string>& skins) {
    Object& v = world.CreateObject(def.name, &templates);
    v.SetPosition(position);
    const Vec3 size = def.bodySize;
    // Height of the box centre above the road. With a clearance of 0.3 and a body 1.1 high it is
    // 0.3 + 0.55 = 0.85, so the box reaches from 0.3 to 1.4.
    const float bodyMiddle = def.clearance + size.y * 0.5f;

    // An enemy's first child is the boss marker, shown in boss levels.
    if (def.isBike) {
        // Must be created before the body and the lamps, or it would not be the first child.
        Object& marker = CreateProp(world, &v, "BossMarker", "boss_marker", {0, def.clearance + size.y + 0.4f, 0},
                                    Vec3::One(), Color::White());
        marker.SetActive(false);
    }
    // Placed at the vehicle's origin without the clearance, because the meshes have their origin
    // on the ground; only the collider has to be raised.
    Object& look = CreateProp(world, &v, "Body", def.mesh, {}, Vec3::One(), def.color);

    auto& rigid = v.Add<engine::RigidBody>();
    rigid.mass = def.mass;
    rigid.useGravity = false;
    auto& box = v.Add<engine::BoxCollider>();
    box.center = {0, bodyMiddle, 0};
    box.size = size;

    auto& car = v.Add<VX_TrafficCar>();
    car.Health = health;
    car.isBike = def.isBike;
    car.bodyCollider = &box;
    car.lines = lanes;
    car.maximumSpeed = def.maximumSpeed;
    car.engineSound = &world.GetAudio().Clip(def.engineSound);

    const float halfWidth = size.x * 0.5f, halfLength = size.z * 0.5f;
    // For the default car body (1.8 wide, 1.1 high, clearance 0.3) the lamps sit at height 0.3 +
    // 0.385 = 0.685 and 0.9 - 0.25 = 0.65 to either side. A bike has one head lamp and one brake
    // lamp on its centre line.
    const float lampY = def.clearance + size.y * (def.isBike ? 0.45f : 0.35f);
    const float lampX = def.isBike ? 0.0f : halfWidth - 0.25f;
    for (float side : def.isBike ? std::vector<float>{0} : std::vector<float>{-1, 1}) {
        car.headLights.push_back(&AddLamp(world, v, "HeadLamp", {side * lampX, lampY, halfLength}, kHeadLamp));
        car.brakeLights.push_back(&AddLamp(world, v, "BrakeLamp", {side * lampX, lampY, -halfLength}, kTailLamp));
    }
    // The order in the list is fixed by these loops: entries 0 and 1 are the rear and front lamps
    // on the negative x side, entries 2 and 3 those on the positive x side.
    for (float side : {-1.0f, 1.0f})
        for (float end : {-1.0f, 1.0f})
            car.signalLights.push_back(
                &AddLamp(world, v, "SignalLamp", {side * halfWidth, lampY, end * (halfLength - 0.1f)}, kSignalLamp));

    if (def.isBike) {
        Object& zone = CreateChild(world, v, "HitTrigger", {});
        auto& reach = zone.Add<engine::BoxCollider>();
        // A trigger reports overlaps without pushing anything away, so the strike zone can be far
        // larger than the bike. Its bottom is level with the body's: a zone 3 high at clearance
        // 0.3 is centred at 1.8.
        reach.isTrigger = true;
        reach.size = def.hitZone;
        reach.center = {0, def.clearance + def.hitZone.y * 0.5f, 0};
        car.rider = &look.Add<Animator>();
        car.DummyReplace = dbl;
        car.isTrafficBike = true;
        car.mainBodyBoss = look.Get<engine::MeshRenderer>();
        // The skin riders are built with; levels 6 to 15 change it for their own.
        if (!skins.empty()) car.mainBodyBoss->texture = skins[0];
    }
    return v;
}

}  // namespace

void BuildTraffic(World& world, const GameData& data, Object& poolObject) {
    const TrafficData& t = data.traffic;
    VX_TarvoProperties::Set(t.settings);
    const int levelCount = static_cast<int>(t.levelPools.size());
    const int stored = world.GetStore().ReadInt("SelectedLevel", 0, kLevelNumberRange);
    // A stored 0 becomes level 1, and 9 with only 5 pools becomes level 5. The inner max keeps the
    // upper bound from dropping below the lower one when there are no pools; the pool lookup is
    // then skipped altogether.
    const int level = std::clamp(stored, 1, std::max(1, levelCount));

    Object& laneRoot = world.CreateObject("Lanes");
    std::vector<Object*> lanes;
    for (size_t i = 0; i < t.lanes.size(); ++i)
        lanes.push_back(&CreateChild(world, laneRoot, "Lane" + std::to_string(i), {t.lanes[i], 0, 0}));

    auto& carCamera = world.CreateObject("CarCamera").Add<CarCamera>();
    carCamera.height = t.carCameraHeight;
    carCamera.distance = t.carCameraDistance;
    world.CreateObject("GamePlayHandler").Add<VX_GamePlayHandler>();

    // Templates stay switched off: only their copies drive.
    Object& templates = world.CreateObject("TrafficTemplates");
    templates.SetActive(false);
    // Kept apart from the templates' root, because whatever hangs under that root is switched off
    // with it.
    Object& fallen = world.CreateObject("FallenDoubles");
    const Object& dbl = BuildDouble(world, templates, t, fallen);

    auto& pool = poolObject.Add<EnemyPooling>();
    pool.lines = lanes;
    // A negative seed wraps round to a large unsigned one: -1 becomes 4294967295.
    pool.randomSeed = static_cast<uint32_t>(t.seed);
    // With the default lanes this is x = -2; with fewer than two lanes it falls back to the middle
    // of the road.
    const Vec3 start{t.lanes.size() > 1 ? t.lanes[1] : 0, 0, 0};
    if (levelCount > 0)
        for (const PoolEntryDef& entry : t.levelPools[level - 1]) {
            // `entry.vehicle` must be a valid index into the vehicles. Each entry gets its own
            // template even when two name the same vehicle, which lets their health differ: -1 or
            // 0 keeps the vehicle's own, 12 replaces it.
            const VehicleDef& def = t.vehicles[entry.vehicle];
            const Object& vehicle =
                BuildVehicle(world, templates, def, entry.health > 0 ? entry.health : def.health, &dbl, lanes, start,
                             t.settings.allCharTextures);
            pool.trafficCars.push_back({&vehicle, entry.count});
        }
}

void AddRiderCombat(World& world, Object& bike, const GameData& data) {
    auto& control = *bike.Get<BikeControl>();
    Object& rider = *control.bikeSetting.bikerMan;
    const float halfLength = bike.Get<engine::BoxCollider>() ? bike.Get<engine::BoxCollider>()->size.z * 0.5f : 1;

    // The figure that falls carries the rider's look, so the seat's own mesh goes.
    Color riderColor = Color::White();
    // The colour is read here for the ragdoll built below; a rider without a mesh of its own gives
    // a white figure.
    if (auto* seated = rider.Get<engine::MeshRenderer>()) {
        riderColor = seated->color;
        seated->SetEnabled(false);
    }
    Object& player = CreateChild(world, rider, "Player", {});
    player.Add<Animator>();
    const Ragdoll ragdoll = BuildRagdoll(world, player, data.traffic.riderPartMass, riderColor);

    // Just ahead of the body, so the probe never starts inside the bike's own box.
    Object& probe = CreateChild(world, bike, "EventPoint", {0, 0, halfLength + 0.05f});

    // The weapons are held by the body: a fallen rider takes them down with
    // the ragdoll instead of leaving them in the air where the seat was.
    Object& chest = ragdoll.spine->GetObject();
    // `shown` applies only to a place made here; one found by name keeps the state it had. New
    // places are positioned relative to the rider's seat, before they move to the chest.
    auto weapon = [&](const char* name, Vec3 position, bool shown) {
        Object* place = rider.FindChild(name);
        if (!place) {
            place = &CreateProp(world, &rider, name, "weapon_0", position, Vec3::One() * 0.6f, Color::White());
            place->SetActive(shown);
        }
        place->SetParent(&chest, true);
        return place;
    };

    auto& animation = rider.Add<BikeAnimation>();
    animation.RestTime = data.traffic.riderRestTime;
    animation.player = &player;
    animation.eventPoint = &probe;
    animation.myBike = &bike;
    // Created without a parent, so it does not travel with the bike, and named after the bike to
    // tell the holders of several bikes apart.
    animation.fallenParent = &world.CreateObject(bike.Name() + "FallenRider");
    animation.crashSound = &AddSound(world, bike, "CrashSound", "crash");
    animation.bikerSound = &AddSound(world, bike, "BikerSound", "lowCrash");
    animation.WeaponLeft = weapon("WeaponLeft", {-0.3f, 0.35f, 0.5f}, false);
    animation.WeaponRight = weapon("WeaponRight", {0.3f, 0.35f, 0.5f}, false);
    animation.WeaponBack = weapon("WeaponBack", {0, 0.25f, -0.2f}, true);

    control.HitSound = &world.GetAudio().Clip("strike");
}

void BuildCombatHud(World& world, GameManager& gm) {
    Object& canvas = CreateCanvas(world, "CombatHUD");
    engine::Button& hit = CreateButton(world, &canvas, "HitButton", {1, 0}, {-110, 270}, {150, 150}, "HIT",
                                       Color{0.9f, 0.45f, 0.1f, 0.7f});
    // Bound to the press and not to a finished click, so the strike does not wait for the release.
    hit.onDown.push_back(Bind(gm, "HitAction", true));
}

}  // namespace game
