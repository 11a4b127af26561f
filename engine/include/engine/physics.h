#pragma once
// Rigid bodies, colliders, trigger volumes, wheel colliders, joints and ray
// casts on Bullet. Bodies and colliders are components: they join the physics
// world when their object becomes active and leave it when it is switched off.
//
// Contacts and trigger overlaps are only collected during the Bullet step; the
// World dispatches them to the components' hooks after it, so no handler ever
// runs inside Bullet. A trigger reports OnTriggerStay every physics step while
// a body's collider overlaps it, and OnTriggerExit once in the step after the
// overlap ends (or either side is switched off).

#include <engine/object.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class RigidBody;

/// How a force or torque is applied (units: mass × world units / s²).
enum class ForceMode {
    Force,           ///< continuous, scaled by the step time and the mass
    Acceleration,    ///< continuous, scaled by the step time, ignores mass
    Impulse,         ///< instant change of momentum
    VelocityChange,  ///< instant change of velocity, ignores mass
};

/// Axes a body may not move or turn along, as bit flags.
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
/// object or above it; a collider with no body is static.
class Collider : public Component {
public:
    bool isTrigger = false;
    /// The body this collider moves with, or null for a static collider.
    RigidBody* AttachedBody() const;

protected:
    friend class PhysicsWorld;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

/// An axis-aligned box in its object's frame.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    /// Centre in the object's local frame, world units.
    Vec3 center{};
    /// Full edge lengths in the object's local frame (scaled by the object's scale), world units.
    Vec3 size = Vec3::One();
};

/// A dynamic or kinematic body moved by the physics world; it writes its pose
/// into its object after each step, and picks up poses set by game code.
class RigidBody : public ComponentOf<RigidBody> {
public:
    static constexpr const char* kTypeName = "RigidBody";
    float mass = 1;
    /// Linear and angular drag per second (velocity × (1 − drag × dt) each step).
    float drag = 0;
    float angularDrag = 0.05f;
    /// Angular speed limit, radians per second.
    float maxAngularVelocity = 7;
    bool isKinematic = false;
    bool useGravity = true;
    uint32_t constraints = kFreezeNone;
    /// Centre of mass in the body's local frame, world units.
    Vec3 centerOfMass{};

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// Velocity of a world point of the body.
    Vec3 PointVelocity(Vec3 worldPoint) const;
    /// Teleports the body (and its object) at once.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    /// Re-reads mass, drag, constraints, centre of mass and kinematic flag after changes.
    void ApplySettings();
};

/// A wheel: a suspension ray down the object's −y with a tyre model at its end.
/// Model (per physics step):
///   - suspension: ray of length suspensionDistance + radius from the wheel's
///     rest point; compression x gives spring·x + damper·dx/dt along the
///     contact normal, applied to the body at the contact point (never pulling);
///   - the wheel spins as a separate rigid disc of `mass` and `radius`: motor
///     torque accelerates it, brake torque slows it toward 0 without reversing;
///   - forward slip = (wheel surface speed − ground speed) / max(|ground speed|, 1),
///     sideways slip = sideways ground speed / max(|forward ground speed|, 1);
///     each slip is mapped through its friction curve (linear to the extremum,
///     linear to the asymptote, flat after) times stiffness and the load;
///   - tyre forces are applied to the body at the contact point and the
///     reaction torque back to the wheel's spin.
class WheelCollider : public ComponentOf<WheelCollider> {
public:
    static constexpr const char* kTypeName = "WheelCollider";
    struct FrictionCurve {
        float extremumSlip = 0.4f, extremumValue = 1.0f;
        float asymptoteSlip = 0.8f, asymptoteValue = 0.5f;
        float stiffness = 1.0f;
    };
    float radius = 0.5f;
    float mass = 20;
    /// Suspension travel, world units.
    float suspensionDistance = 0.3f;
    float spring = 35000;
    float damper = 4500;
    FrictionCurve forwardFriction{};
    FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0;
    float brakeTorque = 0;
    /// Steering angle about the object's up axis, degrees.
    float steerAngle = 0;

    struct Hit {
        Vec3 point{}, normal{};
        float forwardSlip = 0, sidewaysSlip = 0;
        Collider* collider = nullptr;
    };
    /// Spin in revolutions per minute.
    float Rpm() const;
    bool IsGrounded() const;
    /// Ground contact of the last step; false when the wheel touches nothing.
    bool GetGroundHit(Hit& out) const;
};

/// Holds two bodies together (or a body to the world when `connectedBody` is null).
class FixedJoint : public ComponentOf<FixedJoint> {
public:
    static constexpr const char* kTypeName = "FixedJoint";
    RigidBody* connectedBody = nullptr;
};

struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    RigidBody* body = nullptr;      ///< the other body, or null for a static collider
    Vec3 point{}, normal{};
    float relativeSpeed = 0;
};

struct RayHit {
    Vec3 point{}, normal{};
    float distance = 0;
    Collider* collider = nullptr;
};

/// Bullet's world; owned by the World, stepped from its frame function.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    Vec3 gravity{0, -9.81f, 0};

    /// Nearest hit along a ray of `maxDistance`; only colliders whose layer is in
    /// `layerMask`, triggers left out when `ignoreTriggers`.
    bool RayCast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                 uint32_t layerMask = 0xffffffffu, bool ignoreTriggers = true) const;

    // Called by the World's frame only.
    void SyncFromObjects();
    void Step(float dt);
    void DispatchEvents();
    int BodyCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend class Collider;
    friend class RigidBody;
    friend class WheelCollider;
    friend class FixedJoint;
};

}  // namespace engine
