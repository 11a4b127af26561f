#pragma once
// Rigid bodies, colliders, trigger volumes, wheel colliders, joints and ray
// casts on Bullet. Bodies and colliders are components: they join the physics
// world when their object becomes active and leave it when it is switched off.
//
// Contacts and trigger overlaps are only collected during the Bullet step; the
// World dispatches them to the components' hooks after it, so no handler ever
// runs inside Bullet. A trigger reports OnTriggerStay every physics step while
// a collider overlaps it (at least one of the two on a body), and
// OnTriggerExit once in the step after the overlap ends (or either side is
// switched off; a handler tells that case by `other.IsActiveAndEnabled()`
// being false). An exit whose other side was deleted before it could be
// dispatched is dropped: there is no collider left to pass. Trigger-vs-trigger
// and static-vs-static pairs report nothing.
//
// Who hears an event: for each side, the object of the body the collider
// belongs to (the collider's own object when it has no body); a trigger's own
// object hears its events too.
//
// Settings of bodies and colliders (mass, drag, centre of mass, constraints,
// kinematic flag, centre, size, isTrigger) are plain fields: the physics world
// picks up changes at the next step, so switching them every step is cheap.

#include <engine/object.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class RigidBody;

namespace physics_detail {
struct WorldImpl;
struct BodyRec;
struct ColliderRec;
struct JointRec;
/// The physics world a component registered with; copies of a component do not inherit it.
struct WorldLink {
    WorldImpl* owner = nullptr;
    WorldLink() = default;
    WorldLink(const WorldLink&) {}
    WorldLink& operator=(const WorldLink&) { return *this; }
    void Clear() { owner = nullptr; }
};
/// A component's registration record; copies start unregistered.
template <class T> struct Link : WorldLink {
    T* rec = nullptr;
    Link() = default;
    Link(const Link&) : WorldLink() {}
    Link& operator=(const Link&) { return *this; }
    void Clear() {
        WorldLink::Clear();
        rec = nullptr;
    }
};
}  // namespace physics_detail

/// How a force or torque is applied (units: mass × world units / s²).
enum class ForceMode {
    Force,           ///< continuous, scaled by the step time and the mass
    Acceleration,    ///< continuous, scaled by the step time, ignores mass
    Impulse,         ///< instant change of momentum
    VelocityChange,  ///< instant change of velocity, ignores mass
};

/// Axes a body may not move or turn along (world axes), as bit flags.
enum Constraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

/// Base of the shapes. A collider belongs to the nearest RigidBody on its
/// object or above it; a collider with no body is static. SetEnabled(false)
/// takes it out of the physics world.
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other) = default;
    ~Collider() override;
    /// Reports overlaps instead of colliding; may be switched at run time.
    bool isTrigger = false;
    /// The body this collider moves with, or null for a static collider.
    RigidBody* AttachedBody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct physics_detail::WorldImpl;
    physics_detail::Link<physics_detail::ColliderRec> link_;
};

/// A box in its object's frame.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    /// Centre in the object's local frame (scaled by the object's scale), world units.
    Vec3 center{};
    /// Full edge lengths in the object's local frame (scaled by the object's scale), world units.
    Vec3 size = Vec3::One();
};

/// A dynamic or kinematic body moved by the physics world; it writes its pose
/// into its object after each step, and picks up poses set by game code
/// (keeping its velocity). Its shape is the union of the colliders on its
/// object and below it, down to objects that carry a RigidBody of their own.
class RigidBody : public ComponentOf<RigidBody> {
public:
    static constexpr const char* kTypeName = "RigidBody";
    RigidBody() = default;
    RigidBody(const RigidBody& other) = default;
    ~RigidBody() override;

    /// Mass, kilograms (> 0).
    float mass = 1;
    /// Linear and angular drag per second (velocity × (1 − drag × dt) each step).
    float drag = 0;
    float angularDrag = 0.05f;
    /// Angular speed limit, radians per second.
    float maxAngularVelocity = 7;
    /// Moved only by its object's pose; pushes dynamic bodies, is not pushed.
    bool isKinematic = false;
    bool useGravity = true;
    /// Frozen world axes, Constraints bit flags.
    uint32_t constraints = kFreezeNone;
    /// Centre of mass in the body's local frame, world units; changing it
    /// keeps the object's pose and the body's motion.
    Vec3 centerOfMass{};

    /// Velocity of the centre of mass, world units per second.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    /// Angular velocity, radians per second about world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    /// Forces of kind Force/Acceleration act during the next physics step.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// Velocity of a world point moving with the body.
    Vec3 PointVelocity(Vec3 worldPoint) const;
    /// Centre of mass in world space.
    Vec3 WorldCenterOfMass() const;
    /// Teleports the body (and its object) at once, keeping its velocity.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    /// Applies changed settings now instead of at the next step.
    void ApplySettings();
    /// True while the physics world lets the body rest: a dynamic body that
    /// has barely moved for two seconds sleeps until a contact wakes it or
    /// game code moves it, pushes it, sets its velocity or changes its settings.
    bool IsSleeping() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct physics_detail::WorldImpl;
    physics_detail::Link<physics_detail::BodyRec> link_;
    // Velocities set before the body joined the physics world.
    Vec3 pendingVelocity_{}, pendingAngularVelocity_{};
};

/// A wheel: a suspension ray down the object's −y with a tyre model at its end.
/// The wheel's rest point is its object's position; it drives the nearest
/// RigidBody above it and never touches that body or triggers (nor anything
/// its ray starts inside). SetEnabled(false) lifts it off the ground.
/// Model (per physics step, as impulses before the Bullet step):
///   - suspension: ray of length suspensionDistance + radius from the rest
///     point; compression x gives spring·x + damper·dx/dt along the contact
///     normal, applied to the body at the contact point (never pulling; the
///     damper never more than stops the compression within the step);
///   - the wheel spins as a separate rigid disc of `mass` and `radius`: motor
///     torque accelerates it, brake torque slows it toward 0 without reversing;
///   - forward slip = (wheel surface speed − ground speed) / max(|ground speed|, 1),
///     sideways slip = sideways ground speed / max(|forward ground speed|, 1),
///     both taken at the start of the step;
///   - each friction curve (linear to the extremum, linear to the asymptote,
///     flat after; times stiffness and the load, the suspension force) sets
///     its tyre force: the force grows with the slip at the curve's initial
///     slope up to the curve's peak, solved implicitly with the body and the
///     spin so it never overshoots; a tyre already past the extremum slides at
///     the curve's value for its slip;
///   - below 1.5 world units per second of ground speed the tyre stiffens into
///     a plain velocity constraint (still bounded by the peak): no jitter at
///     rest, and a braked wheel holds the bike, on a slope too;
///   - tyre forces act on the body at the contact point and back on the spin.
class WheelCollider : public ComponentOf<WheelCollider> {
public:
    static constexpr const char* kTypeName = "WheelCollider";
    WheelCollider() = default;
    WheelCollider(const WheelCollider& other) = default;
    ~WheelCollider() override;

    struct FrictionCurve {
        float extremumSlip = 0.4f, extremumValue = 1.0f;
        float asymptoteSlip = 0.8f, asymptoteValue = 0.5f;
        float stiffness = 1.0f;
        /// Friction coefficient (force ÷ load) at `slip` (sign ignored), stiffness included.
        float Evaluate(float slip) const;
    };
    /// World units.
    float radius = 0.5f;
    /// Kilograms; sets the wheel's spin inertia (a disc).
    float mass = 20;
    /// Suspension travel, world units.
    float suspensionDistance = 0.3f;
    /// Newtons per world unit of compression.
    float spring = 35000;
    /// Newtons per world unit per second of compression speed.
    float damper = 4500;
    FrictionCurve forwardFriction{};
    FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    /// Newton metres; positive drives forward.
    float motorTorque = 0;
    /// Newton metres (≥ 0).
    float brakeTorque = 0;
    /// Steering angle about the object's up axis, degrees (positive turns right).
    float steerAngle = 0;

    struct Hit {
        Vec3 point{}, normal{};
        /// Signed slips at the start of the last step (see the model above).
        float forwardSlip = 0, sidewaysSlip = 0;
        /// Suspension force of the last step, newtons.
        float force = 0;
        /// The ground's collider; valid while it lives.
        Collider* collider = nullptr;
    };
    /// Spin in revolutions per minute (positive rolling forward).
    float Rpm() const;
    bool IsGrounded() const { return grounded_; }
    /// Ground contact of the last step; false when the wheel touches nothing.
    bool GetGroundHit(Hit& out) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct physics_detail::WorldImpl;
    physics_detail::WorldLink link_;
    bool grounded_ = false;
    float spin_ = 0;  // radians per second
    Hit hit_{};
};

/// Holds two bodies together (or a body to the world when `connectedBody` is
/// null) in the pose they have when the joint is made. Needs a RigidBody on
/// its own object; `connectedBody` may change at run time.
class FixedJoint : public ComponentOf<FixedJoint> {
public:
    static constexpr const char* kTypeName = "FixedJoint";
    FixedJoint() = default;
    FixedJoint(const FixedJoint& other) = default;
    ~FixedJoint() override;
    RigidBody* connectedBody = nullptr;

    void OnCloned(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct physics_detail::WorldImpl;
    physics_detail::Link<physics_detail::JointRec> link_;
};

/// A new contact, as heard by one side.
struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    RigidBody* body = nullptr;      ///< the other body, or null for a static collider
    /// Contact point, world space; normal points from the other side toward this one.
    Vec3 point{}, normal{};
    /// Speed of the two sides against each other just before the contact, world units per second.
    float relativeSpeed = 0;
};

struct RayHit {
    Vec3 point{}, normal{};
    /// From the ray's origin, world units.
    float distance = 0;
    Collider* collider = nullptr;
};

/// Bullet's world; owned by the World, stepped from its frame function.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// World units per second², picked up at each step.
    Vec3 gravity{0, -9.81f, 0};

    /// Nearest hit along a ray of `maxDistance` world units; only colliders whose
    /// object layer is in `layerMask`, triggers left out when `ignoreTriggers`.
    /// A box the ray starts inside is not hit. Sees poses set by game code at once.
    bool RayCast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                 uint32_t layerMask = 0xffffffffu, bool ignoreTriggers = true) const;

    // Called by the World's frame only.
    /// Pushes poses set by game code (and of kinematic bodies) into Bullet;
    /// Step() does the same first.
    void SyncFromObjects();
    /// Wheels, then one Bullet step of `dt` seconds, then poses back into the
    /// objects; collects contacts and overlaps.
    void Step(float dt);
    /// Runs the hooks for what the last step collected, and the exits of
    /// colliders switched off since.
    void DispatchEvents();
    /// Runs the exit hooks of colliders switched off since the last dispatch;
    /// the World may call it before it deletes destroyed objects, so their
    /// partners still hear the exit.
    void DispatchExits();

    /// Bodies in the Bullet world.
    int BodyCount() const;

    /// What the last step worked on, for benchmarks and logs.
    struct Counts {
        int bodies = 0;         ///< in the Bullet world
        int awakeBodies = 0;    ///< dynamic bodies not asleep
        int manifolds = 0;      ///< contact manifolds Bullet keeps (solid pairs near each other)
        int contactPoints = 0;  ///< points in those manifolds
        int overlaps = 0;       ///< trigger overlaps
    };
    Counts GetCounts() const;

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
    friend class Collider;
    friend class RigidBody;
    friend class WheelCollider;
    friend class FixedJoint;
};

}  // namespace engine
