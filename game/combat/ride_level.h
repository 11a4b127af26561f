#pragma once
// What the riders, the bike and the traffic know of the level they ride in:
// a few questions, and the events they tell it of. The level controller
// answers; a scene without one (a test of a single vehicle) leaves `level`
// null, and each user then does what it does outside a level.

#include <optional>

namespace engine {
class Object;
}  // namespace engine

namespace game {

class BikeControl;

enum class RideEventKind {
    FinishReached,       ///< the bike crossed the finish line
    CheckpointPassed,    ///< the bike passed a checkpoint at `z`
    RiderBeaten,         ///< an enemy rider lost his last health to the bike's strike
    CounterStruck,       ///< a rider left standing struck the bike as it rode out of his zone
    StruckDown,          ///< that strike took the bike's last health (after the rider's fall)
    RiderFell,           ///< the player's rider came off the bike
    ClockRanOut,         ///< the level clock reached zero
    SecondChanceUnused,  ///< the life pop-up's countdown filled with no video watched
    SecondChanceTaken,   ///< a video was watched for another ride from the last checkpoint
};

struct RideEvent {
    RideEventKind kind;
    /// Forward (z) coordinate of a passed checkpoint; unused by the other kinds.
    float z = 0;
};

class RideLevel {
public:
    /// The level is a fight with a boss rider (a health bar each, no kill target).
    virtual bool IsBossFight() const = 0;
    /// The level being ridden (1 …).
    virtual int SelectedLevel() const = 0;
    /// The level whose skins the riders wear.
    virtual int SkinLevel() const = 0;
    /// The boss's health on this level, when the level data gives one.
    virtual std::optional<int> BossHealth() const = 0;
    /// Whether the kills so far, those told of but not yet counted included,
    /// reach this level's target.
    virtual bool KillTargetMet() const = 0;
    /// Forward (z) coordinate where a fallen rider gets back on.
    virtual float RespawnZ() const = 0;
    /// What the player looks through (the chase camera's object), or null.
    virtual engine::Object* Viewer() const = 0;
    /// The bike the player rides, the only one a level creates.
    virtual BikeControl* Player() const = 0;
    /// The rider holds the default weapon instead of the one chosen in the shop.
    virtual bool UsesDefaultWeapon() const = 0;
    /// Tells the level of `event`. Told during a physics step (from a trigger
    /// or collision hook), it takes effect once the step's hooks are done, in
    /// the order told; told at any other time, at once.
    virtual void Post(RideEvent event) = 0;

protected:
    ~RideLevel() = default;
};

/// Mixed into a component that asks the level: the level controller sets
/// `level` on every such component of its scene as it sets the level up, and
/// a copy of a template keeps the template's.
class LevelUser {
public:
    RideLevel* level = nullptr;
};

}  // namespace game
