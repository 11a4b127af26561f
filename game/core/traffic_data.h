#pragma once
// Scene values of the traffic, the enemy riders and the player rider's
// ragdoll, read from assets/traffic.json (see game_data.h for the loading
// and its errors).

#include <engine/math.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// Default layer of every part of a traffic vehicle (object Layer()).
inline constexpr int kTrafficCarsLayer = 10;
/// Default layer of the vehicles' front volumes.
inline constexpr int kTrafficCarVolumeLayer = 11;

/// The traffic settings, one shared instance for the whole run, filled from
/// the scene data (traffic.json) before the first level is built.
struct VX_TarvoProperties {
    /// Mask naming exactly one layer, the traffic-vehicle layer.
    uint32_t trafficCarsLayer = 1u << kTrafficCarsLayer;
    /// Layer of the vehicles' front volumes.
    int trafficCarVolumeLayer = kTrafficCarVolumeLayer;
    /// Sound clip names of the level soundtrack; one is drawn per level.
    std::vector<std::string> gameplayClips;
    /// Sound clip names of the menu music.
    std::vector<std::string> mainMenuClips;
    /// Texture names of the enemy riders and of the knocked-off bikes by level
    /// range: entry 0 is the skin they are built with (kept on levels 1 to 5),
    /// entry 1 for levels 6 to 10, entry 2 for levels 11 to 15.
    std::vector<std::string> allCharTextures;
    std::vector<std::string> allDummyBikeTextures;

    /// The shared settings; defaults until Set() is called.
    static const VX_TarvoProperties& Get();
    /// Replaces the shared settings (the game scene's builder does, from the scene data).
    static void Set(VX_TarvoProperties properties);
};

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
