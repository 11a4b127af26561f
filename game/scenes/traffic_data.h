#pragma once
// Scene values of the traffic, the enemy riders and the player rider's
// ragdoll, read from assets/traffic.json (see data.h for the loading and its
// errors).

#include <game/combat/traffic_car.h>

#include <engine/math.h>

#include <string>
#include <vector>

namespace game {

/// One kind of vehicle the traffic is made of; a template is built per kind.
struct VehicleDef {
    std::string name;                   ///< the key the level pools name it by
    std::string mesh = "car_sedan";     ///< content mesh, origin on the ground
    engine::Color color = engine::Color::White();
    /// An enemy rider on a motorbike (strike zone, boss marker, no front volume).
    bool isBike = false;
    /// Body box, world units; its bottom sits `clearance` above the road.
    engine::Vec3 bodySize{1.8f, 1.1f, 4.4f};
    float clearance = 0.3f;
    float mass = 1000;                  ///< kilograms
    float maximumSpeed = 10;            ///< base top speed, world units per second
    int health = 5;                     ///< strikes a rider takes
    std::string engineSound = "IdleEngine";  ///< sound clip name
    /// Strike zone around an enemy rider (full size), world units; bikes only.
    engine::Vec3 hitZone{9, 3, 8};
};

/// `count` copies of the vehicle `vehicle` (index into TrafficData::vehicles).
struct PoolEntryDef {
    /// Bounds of one level's pool: its entries, and the copies of all of them together.
    static constexpr size_t kMaxEntries = 32, kMaxVehicles = 200;
    int vehicle = 0;
    int count = 1;                     ///< 1 … 200
    /// Health of these copies; -1 keeps the vehicle's own.
    int health = -1;
};

struct TrafficData {
    /// Layers, clips and texture lists shared by every vehicle.
    VX_TarvoProperties settings;
    /// Lane centres across the road, world x, increasing; entry 1 is where
    /// the pool places vehicles.
    std::vector<float> lanes{-6, -2, 2, 6};
    /// Where a vehicle's engine sound sits: height above and distance behind it.
    float carCameraHeight = 2, carCameraDistance = 6;
    /// Restarts the traffic's random numbers at each level start (plus the level number).
    int seed = 1;
    std::vector<VehicleDef> vehicles;
    /// The pool of each level, level N at N − 1; in a boss level the first
    /// entry is the boss.
    std::vector<std::vector<PoolEntryDef>> levelPools;
    /// The beaten rider's double: its body and each ragdoll part, kilograms.
    float doubleMass = 1000, doublePartMass = 20;
    /// Seconds the player's rider lies before getting back on the bike.
    float riderRestTime = 5;
    /// Each part of the player rider's ragdoll, kilograms.
    float riderPartMass = 10;
};

}  // namespace game
