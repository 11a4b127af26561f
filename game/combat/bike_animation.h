#pragma once
// The player's rider: weapons in hand or on the back, the ragdoll that falls
// off the bike, the crash probe ahead of the bike, and putting the rider back
// on the bike at the last checkpoint once the rest time is over.

#include <game/combat/ride_level.h>

#include <engine/audio.h>
#include <engine/physics.h>

#include <vector>

namespace game {

class Animator;
class BikeControl;

/// Grip points the hands and feet are pinned to while ikActive (scene objects).
struct IKPoints {
    engine::Object* rightHand = nullptr;
    engine::Object* leftHand = nullptr;
    engine::Object* rightFoot = nullptr;
    engine::Object* leftFoot = nullptr;
};

/// On the rider object (the bike's bikerMan), which sits on the bike's MainBody.
class BikeAnimation : public engine::ComponentOf<BikeAnimation>, public LevelUser {
public:
    static constexpr const char* kTypeName = "BikeAnimation";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds the "grounded" parameter stays set after the wheels leave the ground.
    static constexpr float kGroundedHold = 0.25f;
    /// World height below which the bike has left the road for good: the
    /// rider falls as in a crash, so a level can always end.
    static constexpr float kOffRoadHeight = -10;

    // Scene values ----------------------------------------------------------
    /// The rider's animation state (found on `player` at creation).
    Animator* animator = nullptr;
    /// While true the hands and feet hold the grip points; false while a strike is swung.
    bool ikActive = true;
    /// The grip points; the engine has no limb targets, so they are held as data only.
    IKPoints ikPoints;
    /// Seconds the rider lies as a ragdoll before being put back on the bike.
    float RestTime = 5;
    /// The rider's body; the rigid bodies and colliders below it are the ragdoll.
    engine::Object* player = nullptr;
    /// Origin of the crash probe ray (a part of the bike).
    engine::Object* eventPoint = nullptr;
    /// Played when the rider falls off the bike.
    engine::AudioSource* crashSound = nullptr;
    engine::AudioSource* bikerSound = nullptr;
    /// The bike's root object; BikeScript is taken from it at creation.
    engine::Object* myBike = nullptr;
    /// A root object of the scene a fallen rider is moved under (the scene's
    /// top level: it keeps the identity pose).
    engine::Object* fallenParent = nullptr;
    /// The weapon in the left hand, in the right hand and slung on the back; WeaponBack shows at rest.
    engine::Object* WeaponLeft = nullptr;
    engine::Object* WeaponRight = nullptr;
    engine::Object* WeaponBack = nullptr;

    // State -------------------------------------------------------------------
    /// The bike the rider sits on, taken from myBike at creation.
    BikeControl* BikeScript = nullptr;
    /// Ragdoll countdown, seconds; the rider is put back on the bike while it is 0.
    float timer = 0;

    // Operations --------------------------------------------------------------
    /// True switches the ragdoll on: its bodies dynamic, its colliders on.
    void DisableRagdoll(bool active);
    /// The rider falls off the bike (nothing when the bike has crashed already).
    void DestroyPlayer();
    /// Sets the trigger "Hit".
    void HitNow();

    /// A strike: ikActive off, `weapon` (one of the hand weapons) shown, WeaponBack hidden.
    void DrawWeapon(engine::Object* weapon);
    /// At rest: ikActive on, the hand weapons hidden, WeaponBack shown.
    void StowWeapons();

    /// True while the rider sits on the bike (not detached by a fall).
    bool IsAttached() const;
    /// True while the bike is below kOffRoadHeight.
    bool IsOffRoad() const;
    /// World position of the rider's body: the ragdoll's first part (the hips,
    /// which carry the rider's look), or the rider object when there is no
    /// ragdoll. After a fall the rider object stays where the rider left the
    /// bike; only the ragdoll's parts move on.
    engine::Vec3 BodyPosition() const;

    /// Creation: weapon at rest, seat pose stored, ragdoll on until the first frame.
    void OnCreate() override;
    /// The crash probe, then (timer at 0) the rider back on the bike and the animation parameters.
    void OnFrameStep(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    /// Steps 2 to 4 of a fall: detach, ragdoll on, schedule the level's answer.
    void Fall();
    void PutBackOnBike();
    void SetParameters(float dt);

    struct PartPose {
        engine::Object* part;
        engine::Vec3 position;
        engine::Quat rotation;
    };
    engine::Vec3 seatPosition_{};
    /// The bike's position at the rider's creation: where an off-road bike is put back (at the checkpoint's z).
    engine::Vec3 startPosition_{};
    engine::Quat seatRotation_{};
    std::vector<engine::RigidBody*> bodies_;
    std::vector<engine::Collider*> colliders_;
    /// Local poses of the ragdoll's bodies on the seat, restored when the rider gets back on.
    std::vector<PartPose> partPoses_;
    float right_ = 0;
    float groundedHold_ = 0;
};

}  // namespace game
