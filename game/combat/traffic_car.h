#pragma once
// Every vehicle on the road other than the player's bike: traffic cars, and
// enemy riders on motorbikes, one of whom is the boss of a boss level. A
// vehicle drives along its lane, brakes for what is in its front volume,
// stops after a collision, carries the health the player's strikes take, and
// is reset each time the traffic pool places it again.

#include <game/combat/ride_level.h>
#include <game/core/traffic_data.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace game {

class Animator;

/// Entry of a per-level-range texture list for level `level`: 1 for levels 6
/// to 10, 2 for 11 to 15, -1 (no change) otherwise.
int LevelTextureEntry(int level);
/// Gives `renderer` the entry of `list` for `level`'s skin level
/// (LevelTextureEntry) and logs `logLine`; nothing when that level has no
/// entry or there is no renderer or level.
void ApplyLevelTexture(engine::MeshRenderer* renderer, const std::vector<std::string>& list, const char* logLine,
                       const RideLevel* level);

/// The traffic's random numbers: one sequence per level, restarted by the
/// traffic pool, so a level built again with the same inputs rides the same.
std::mt19937& TrafficRandom();
/// A whole number in [lo, hi], both included.
int TrafficRandomInt(int lo, int hi);
/// A number in [lo, hi].
float TrafficRandomFloat(float lo, float hi);

/// The traffic package's follow camera; vehicles only read where its engine
/// sound sits (height above and distance behind the vehicle).
class CarCamera : public engine::ComponentOf<CarCamera> {
public:
    static constexpr const char* kTypeName = "CarCamera";
    /// Height of the engine sound above a vehicle's origin, world units.
    float height = 2;
    /// Distance of the engine sound behind a vehicle's origin, world units.
    float distance = 6;
};

/// Lane-change state of a vehicle.
enum class ChangingLines { Straight = 0, Right = 1, Left = 2 };
/// Which signal lamps blink; All is the hazard lights of a stopped vehicle.
enum class SignalsOn { Off = 0, Right = 1, Left = 2, All = 3 };

/// On a vehicle's root, which carries its rigid body and body box.
class VX_TrafficCar : public engine::ComponentOf<VX_TrafficCar>, public LevelUser {
public:
    static constexpr const char* kTypeName = "VX_TrafficCar";
    static void RegisterOperations(engine::ComponentType& type);

    /// A vehicle placed less than this many seconds ago is not stopped by a collision.
    static constexpr float kSpawnProtection = 0.5f;
    /// The free-road reading of `distance`, world units.
    static constexpr float kFreeRoad = 50;
    /// The engine sound is at full volume up to this distance from the
    /// listener and silent beyond the next, world units.
    static constexpr float kEngineSoundMinDistance = 2;
    static constexpr float kEngineSoundMaxDistance = 5;

    // Scene values ----------------------------------------------------------
    /// Strikes the rider still takes.
    int Health = 5;
    /// An enemy rider on a motorbike: no front volume, the riders' speed rules.
    bool isBike = false;
    /// The enemy rider's animation state (its counter-strikes).
    Animator* rider = nullptr;
    /// The body's box; the first box collider among the parts when not set.
    engine::BoxCollider* bodyCollider = nullptr;
    /// Template of the ragdoll double that replaces a beaten rider (carries DummyPlayer).
    const engine::Object* DummyReplace = nullptr;
    /// Lane markers ordered by increasing x, for lane changes.
    std::vector<engine::Object*> lines;
    /// Top speed, world units per second.
    float maximumSpeed = 10;
    /// Wheel meshes spun about their x axis.
    std::vector<engine::Object*> wheelModels;
    /// Lamps: their light is the renderer's emissiveIntensity.
    std::vector<engine::MeshRenderer*> headLights, brakeLights, signalLights;
    /// Lamp states; nothing in the game sets them.
    bool headlightsOn = false, brakingOn = false;
    /// Looped by the "Engine Sound" source made at creation.
    const engine::AudioClip* engineSound = nullptr;
    /// The rider's body mesh whose texture follows the level range when isTrafficBike.
    engine::MeshRenderer* mainBodyBoss = nullptr;
    bool isTrafficBike = false;

    // State -------------------------------------------------------------------
    /// The vehicle's own rigid body, found at creation.
    engine::RigidBody* rigid = nullptr;
    /// The front volume made at creation (vehicles that are not bikes).
    engine::BoxCollider* triggerCollider = nullptr;
    /// Stopped after a collision, until placed again.
    bool immobilized = false;
    ChangingLines changingLines = ChangingLines::Straight;
    /// Index into `lines` of the vehicle's lane.
    int currentLine = 0;
    /// Lane the vehicle changes toward, one lane at a time, when driving
    /// straight; -1 for none. Cleared by a reset.
    int wantedLine = -1;
    /// Base top speed, copied from maximumSpeed at creation.
    float _maximumSpeed = 10;
    /// Speed the vehicle is steered toward, world units per second.
    float desiredSpeed = 0;
    /// Distance to the obstacle ahead, world units; kFreeRoad means none.
    float distance = kFreeRoad;
    /// Heading target: straight along +z, or turned 5° left or right.
    engine::Quat steeringAngle{};
    /// Accumulated wheel angle, degrees.
    float wheelRotation = 0;
    /// Which signal lamps blink.
    SignalsOn signalsOn = SignalsOn::Off;
    /// Blink clock, seconds.
    float signalTimer = 0;
    /// Seconds since the vehicle was last placed.
    float spawnProtection = 0;
    /// The looping engine sound made at creation (a child of the vehicle).
    engine::AudioSource* engineSoundSource = nullptr;
    /// Full health of a boss: the boss health bar's 100 %.
    float DefaultHealth = 0;

    // Operations --------------------------------------------------------------
    /// Reset after being placed by the traffic pool.
    void OnReAligned();
    /// Clears a stale obstacle reading; repeats every 4 s.
    void SpeedUp();
    /// Starts a lane change to a random side when driving straight.
    void ChangeLines();
    /// Makes the vehicle change lanes until it drives in lane `line` (an
    /// index into `lines`); a lane that does not exist clears the wish.
    void HeadForLine(int line);
    /// Show / hide the boss marker (the vehicle's first child).
    void devilIconTrue();
    void devilIconFalse();

    void OnCreate() override;
    void OnStart() override;
    void OnFrameStep(float dt) override;
    void OnPhysicsStep(float dt) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnCollision(const engine::Collision& collision) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void BuildFrontVolume();
    void AddEngineSound();
    void RepeatSpeedUp();
    void StepSpeedTarget(float dt);
    void StepLaneChange();
    void StepLamps(float dt);
    /// Which side each signal light sits on (-1 left, +1 right), by index.
    std::vector<int> signalSides_;
};

}  // namespace game
