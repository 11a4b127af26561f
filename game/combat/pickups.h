#pragma once
// The road's pickups and small effects: coin groups that fly away when the
// player's bike touches a coin, boosters that hide for a while once taken, a
// spinner, the row of win-celebration effects, and the pick-up volume that
// calls an operation when the player's bike enters it. Touching a pickup is
// an effect only: no counter, coin total, nitro value or stored key changes.

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/ui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// The colliders inside a trigger volume. The physics world reports every
/// overlap on every step; this tells the first step of each overlap.
class TriggerEntries {
public:
    TriggerEntries() = default;
    /// A copied volume starts empty: its copy overlaps nothing yet.
    TriggerEntries(const TriggerEntries&) {}
    TriggerEntries& operator=(const TriggerEntries&) = delete;
    /// True on the first report of `other` since it entered.
    bool Enter(const engine::Collider& other);
    /// Forgets `other` once it has left.
    void Exit(const engine::Collider& other);

private:
    std::vector<const engine::Collider*> inside_;
};

/// A coin: when a collider tagged "Player" enters its trigger volume it flies
/// up and shrinks for 3 s, then comes back to its place, touchable again.
class AddCoins : public engine::ComponentOf<AddCoins> {
public:
    static constexpr const char* kTypeName = "AddCoins";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds the fly-away lasts.
    static constexpr float kFlightSeconds = 3;

    /// The coin's local position when it starts.
    engine::Vec3 initpos{};

    /// Starts the fly-away from wherever the coin is.
    void FlyAway();
    /// The end of the fly-away: stops every motion of the coin, puts it back
    /// at initpos with scale 1.
    void ResetCoin();

    void OnStart() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    TriggerEntries entries_;
};

/// One road section's coin groups: shows one of them, drawn at random when it starts.
class SetCoinsPack : public engine::ComponentOf<SetCoinsPack> {
public:
    static constexpr const char* kTypeName = "SetCoinsPack";

    /// The alternative coin groups (objects in this pack's tree); a null entry shows no group.
    std::vector<engine::Object*> CoinsSet;
    /// The box colliders of the group shown (on it and its active parts), made triggers.
    std::vector<engine::BoxCollider*> CoinsCollider;

    /// Restarts the draws from `seed`, so a level built again lays the same coins.
    static void SeedRandom(uint32_t seed);

    void OnStart() override;
    void OnCloned(const engine::CloneMap& map) override;
};

/// A booster: a pick-up call hides it (and its box collider) disableTime
/// seconds later for 2 s, then shows it again. The pick-up sound is the ninth
/// of the traffic settings' main-menu clips (VX_TarvoProperties), when it has one.
class BoosterHandler : public engine::ComponentOf<BoosterHandler> {
public:
    static constexpr const char* kTypeName = "BoosterHandler";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds the booster stays hidden and untouchable.
    static constexpr float kHiddenSeconds = 2;

    /// The visible booster; when not set, the direct child "Boost" found when it starts.
    engine::Object* Booster = nullptr;
    /// Seconds between the pick-up call and the booster's disappearance.
    float disableTime = 0;

    /// The pick-up entry: starts a hide-and-show sequence (another one
    /// alongside when one runs already).
    void AddBoosterCount();

    void OnStart() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void PlayPickUpSound();
    void SetTouchable(bool touchable);
};

/// Spins its object about its own axes.
class Rotate : public engine::ComponentOf<Rotate> {
public:
    static constexpr const char* kTypeName = "Rotate";
    /// Rate factor applied to the three rates below.
    int speed = 1;
    /// Degrees per second about the local x, y and z axes, before the factor.
    int xRotation = 0, yRotation = 0, zRotation = 0;

    void OnFrameStep(float dt) override;
};

/// Switches the win-celebration effects on one after another, 0.3 s apart, when it starts.
class WinPartiles : public engine::ComponentOf<WinPartiles> {
public:
    static constexpr const char* kTypeName = "WinPartiles";
    /// Seconds between two effects.
    static constexpr float kSpacingSeconds = 0.3f;
    /// The effects, in the order they come on.
    std::vector<engine::Object*> AllParticles;

    void OnStart() override;
    void OnCloned(const engine::CloneMap& map) override;
};

/// A trigger volume that runs its bindings once each time a collider tagged
/// `tag` enters it (the scene binds, say, a booster's AddBoosterCount here).
class PickUpVolume : public engine::ComponentOf<PickUpVolume> {
public:
    static constexpr const char* kTypeName = "PickUpVolume";
    /// Tag of the colliders that count.
    std::string tag = "Player";
    /// Operations run on each entry, resolved when the scene is built.
    std::vector<engine::ButtonBinding> onEnter;

    /// Takes `tag` as an id, so an entry compares ids.
    void OnEnable() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    TriggerEntries entries_;
    int tagId_ = -1;
};

}  // namespace game
