#pragma once
// Scene values of the level clock, the life pop-up, the road pool with its
// pickups, the rider's weapon sets and the win celebration, read from
// assets/level_extras.json (see game_data.h for the loading and its errors).

#include <engine/math.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct ClockDef {
    /// Starting time of each level's clock, seconds (level N at N − 1); 0: the level has no running clock.
    std::vector<float> levelSeconds;
    /// Seconds a respawn gives back to a clock that has run out.
    float respawnBonusSeconds = 30;
};

/// One road set: the road piece of a third of the levels.
struct RoadSetDef {
    std::string mesh = "road_a";  ///< content mesh, 100 long; stretched to `length`
    float length = 100;           ///< along z, world units
    engine::Color color{0.35f, 0.35f, 0.37f, 1};
    int lightmapIndex = -1;       ///< baked-lighting values the copies take over
    float lightmapScale = 1;
};

/// Alternative coin groups at one place of a road piece; one is shown.
struct CoinPackDef {
    engine::Vec3 position{};  ///< in the road piece's frame, world units, each within ±1000
    /// Each group's coins, relative to the pack.
    std::vector<std::vector<engine::Vec3>> groups;  ///< 1 … kMaxCoinGroups of 0 … kMaxCoinsPerGroup coins, each within ±1000
};

struct RoadDef {
    static constexpr size_t kMaxCoinPacks = 32, kMaxCoinGroups = 16, kMaxCoinsPerGroup = 64, kMaxBoosters = 32;
    std::vector<RoadSetDef> sets;     ///< exactly 3, used by levels 1, 2, 3, 4, … in turn
    int poolSize = 10;                ///< copies of the road piece
    float width = 16;                 ///< collider width, world units
    float colliderThickness = 2;      ///< world units, below the surface at y 0
    std::vector<CoinPackDef> coinPacks;
    std::vector<engine::Vec3> boosters;  ///< booster places in the road piece's frame, each within ±1000
    float boosterDisableTime = 0.1f;  ///< seconds from pick-up to disappearance
    int coinSpin = 120;               ///< degrees per second about y
    uint32_t coinSeed = 1;            ///< coin-group draws start from this (plus the level)
};

/// One place on the rider where a weapon can be shown.
struct WeaponHolderDef {
    std::string name;            ///< "WeaponLeft", "WeaponRight", "WeaponBack"
    engine::Vec3 position{};     ///< in the rider's frame, world units
    engine::Vec3 rotation{};     ///< Euler angles, degrees
    bool shownAtRest = true;     ///< the holder is switched on when the bike is built
};

struct WeaponSetDef {
    /// Content meshes of each set's children: the default weapon first, then
    /// weapons 1, 2, … of the weapon page; at least 8 (7 weapons on offer).
    std::vector<std::string> models;
    float scale = 0.6f;          ///< of each model
    std::vector<WeaponHolderDef> holders;
};

struct CelebrationDef {
    int effects = 5;             ///< particle effects across the finish, switched on in turn
    float height = 6;            ///< above the road, world units
};

struct LevelExtrasData {
    ClockDef clock;
    RoadDef road;
    WeaponSetDef weapons;
    CelebrationDef celebration;
};

}  // namespace game
