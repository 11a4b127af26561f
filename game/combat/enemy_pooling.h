#pragma once
// The traffic pool: a fixed set of traffic vehicles and enemy riders made
// once when the level starts and moved ahead of the player again whenever
// they fall too far behind the camera or lie too far ahead. In a boss level
// it makes the boss instead and places it once, just ahead of the player.

#include <game/combat/ride_level.h>

#include <engine/physics.h>

#include <cstdint>
#include <vector>

namespace game {

class VX_TrafficCar;

/// On the game scene's "TrafficPooling" object, which the level controller
/// switches on in the traffic levels.
class EnemyPooling : public engine::ComponentOf<EnemyPooling>, public LevelUser {
public:
    static constexpr const char* kTypeName = "EnemyPooling";
    static void RegisterOperations(engine::ComponentType& type);

    /// A member further behind the camera than this is placed again, world units.
    static constexpr float kBehind = 100;
    /// A member further ahead of the camera than this is placed again, world units.
    static constexpr float kAhead = 200;

    /// What to make: `frequence` copies of the vehicle template `trafficCar`.
    struct TrafficCars {
        /// A switched-off template carrying VX_TrafficCar on its root; outlives the pool.
        const engine::Object* trafficCar = nullptr;
        int frequence = 1;
    };

    /// The main camera; distances along the road are measured from its z.
    engine::Object* reference = nullptr;
    /// Lane markers ordered by increasing x; entry 1 is the placement lane.
    std::vector<engine::Object*> lines;
    /// What the pool is made of, in order; a boss level uses the first entry only.
    std::vector<TrafficCars> trafficCars;
    /// The pool, in creation order; filled once when the pool starts.
    std::vector<VX_TrafficCar*> _trafficCars;
    /// The traffic's random numbers restart from this (plus the level number)
    /// when the pool starts, so a level ridden again the same way lays the same traffic.
    uint32_t randomSeed = 1;

    /// Makes every copy of `trafficCars`, switched off, spread ahead of its template.
    void CreateTraffic();
    /// Places again every member out of range of the camera.
    void AnimateTraffic();
    /// Places `vehicle` in the placement lane ahead of the camera, switched
    /// off again when it lands on another vehicle; a car then heads for a
    /// lane drawn at random, so the traffic spreads over the road.
    void ReAlignTraffic(VX_TrafficCar& vehicle);
    /// True when `volume`, a placed vehicle's front volume, overlaps the
    /// front volume of another active vehicle of the pool (bikes left out);
    /// false for no volume.
    bool CheckIfClipping(const engine::BoxCollider* volume) const;

    /// First activation: finds the main camera, then makes the traffic or the boss.
    void OnStart() override;
    /// Outside boss levels: AnimateTraffic.
    void OnFrameStep(float dt) override;

private:
    VX_TrafficCar& AddMember(const engine::Object& original, engine::Vec3 position, engine::Quat rotation);
    void PlaceBoss();
    void Place(VX_TrafficCar& vehicle, float y, float z);
    /// The "OnReAligned" operations of each member's components, by member index.
    std::vector<std::vector<engine::BoundOperation>> reAligned_;
};

}  // namespace game
