#pragma once
// Records that tie components to Bullet objects, and the physics world's
// private state. Only the physics sources include this.

#include <engine/physics.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

namespace physics_detail {

// What a btCollisionObject's user pointer points at, told by its user index.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// Broadphase groups: static solids, dynamic bodies, kinematic bodies,
// triggers with no body, triggers on a body. The masks below leave out every
// pair that could never report or push anything.
enum Group : int {
    kGroupStatic = 1 << 6,
    kGroupDynamic = 1 << 7,
    kGroupKinematic = 1 << 8,
    kGroupStaticTrigger = 1 << 9,
    kGroupBodyTrigger = 1 << 10,
};
constexpr int kMaskStatic = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kMaskDynamic = kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupStaticTrigger | kGroupBodyTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupStaticTrigger | kGroupBodyTrigger;
constexpr int kMaskStaticTrigger = kGroupDynamic | kGroupKinematic;
constexpr int kMaskBodyTrigger = kGroupStatic | kGroupDynamic | kGroupKinematic;

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;  // null once the component is deleted
    uint32_t id = 0;               // registration order: events go out in a stable order
    bool registered = true;
    bool needsPlacing = true;
    bool placed = false;
    bool trigger = false;
    BodyRec* body = nullptr;  // owner while placed, null for a static collider
    const BoxCollider* box = nullptr;           // the component as placed
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static solids and triggers
    Vec3 center{}, size{};                      // as placed
    unsigned moveCount = 0;                     // of the collider's object when last placed
    unsigned hierarchyVersion = 0;              // Object::HierarchyVersion() when its owner was last found
    btTransform relative;                       // child pose in the body's frame, before the centre-of-mass shift
    // Retired records wait until no event list refers to them.
    bool collectedSinceRetire = false;
    bool exitsSinceRetire = false;
};

struct BodyRec {
    RigidBody* component = nullptr;
    uint32_t id = 0;
    int depth = 0;  // hierarchy depth: parents write their pose back before children
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape emptyShape;
    std::vector<std::unique_ptr<btBoxShape>> oldShapes;  // child shapes the compound may still hold until rebuilt
    std::vector<ColliderRec*> solids;  // compound children, in id order
    std::vector<ColliderRec*> triggers;
    bool shapeDirty = true;
    bool inWorld = false;
    // Settings as applied to Bullet.
    float mass = 0;
    Vec3 com{};
    bool kinematic = false;
    bool gravity = true;
    uint32_t constraints = 0;
    unsigned moveCount = 0;
    // State before the step, for the speed of new contacts.
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}, preCom{0, 0, 0};
};

struct JointRec {
    FixedJoint* component = nullptr;
    BodyRec* bodyA = nullptr;
    BodyRec* bodyB = nullptr;
    RigidBody* connected = nullptr;  // as applied
    std::unique_ptr<btTypedConstraint> constraint;
};

// An overlap (trigger first) or a contact (lower id first) between two colliders.
struct Pair {
    uint64_t key = 0;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    float distance = 0;
    btVector3 point{0, 0, 0}, normalOnB{0, 0, 0};
    float relativeSpeed = 0;
};

// One grounded wheel during the tyre solve.
struct WheelContact {
    WheelCollider* wheel = nullptr;
    btRigidBody* body = nullptr;
    const btRigidBody* groundBody = nullptr;  // any body under the wheel
    btRigidBody* ground = nullptr;            // the same when it is dynamic and takes the reaction
    ColliderRec* rec = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 0, 0}, forward{0, 0, 0}, side{0, 0, 0};
    btVector3 predictedLinear{0, 0, 0}, predictedAngular{0, 0, 0};
    float radius = 0, inertia = 0, load = 0;
    float forwardSlip = 0, sideSlip = 0;
    // Impulse bounds from the friction curves, inverse effective masses,
    // compliances (negative: no grip) and impulses so far.
    float forwardLimit = 0, sideLimit = 0, forwardInvMass = 0, sideInvMass = 0;
    float forwardCompliance = 0, sideCompliance = 0;
    float forwardImpulse = 0, sideImpulse = 0;
    float brakeLeft = 0;  // brake impulse to spare while the brake holds the wheel still
    bool held = false;

    btVector3 RelativeVelocity() const {
        btVector3 v = body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
        if (groundBody) v -= groundBody->getVelocityInLocalPoint(point - groundBody->getCenterOfMassPosition());
        return v;
    }
    btVector3 PredictedVelocity() const {
        return RelativeVelocity() + predictedLinear + predictedAngular.cross(point - body->getCenterOfMassPosition());
    }
    float InverseMass(const btVector3& dir) const {
        float inv = body->computeImpulseDenominator(point, dir);
        if (ground) inv += ground->computeImpulseDenominator(point, dir);
        return inv;
    }
    void Apply(const btVector3& impulse) const {
        // A resting body under a tyre wakes up to take its push.
        body->activate();
        if (ground) ground->activate();
        body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
        if (ground) ground->applyImpulse(-impulse, point - ground->getCenterOfMassPosition());
    }
};

struct RayResult {
    ColliderRec* rec = nullptr;
    const btCollisionObject* object = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    float fraction = 1;
};

struct WorldImpl;

// Bullet's world, except that the bounds pass at the start of a step is
// skipped when nothing moved since WriteBack() and the pose pushes brought
// every bound up to date: without that, each moving body's bounds would be
// worked out twice per step.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        if (!boundsCurrent) btDiscreteDynamicsWorld::updateAabbs();
        boundsCurrent = false;
    }
    // Set by WriteBack(); every later move updates its own bounds.
    bool boundsCurrent = false;
};

// Makes the box pair algorithm (box_pairs.cpp) for a body's compound of one
// box against a plain box (a static solid); other compounds get Bullet's own
// algorithm. Two bodies' compounds keep Bullet's compound pair, whose
// contacts differ from a plain box test.
struct BoxPairs : btCollisionAlgorithmCreateFunc {
    void Register(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config, int type0, int type1);
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override;
    btCollisionAlgorithmCreateFunc* fallback = nullptr;
};

// Bullet's dispatcher, except that a pair with a trigger gets no contact
// manifold: the trigger's box is only tested for overlap with the other side.
struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, WorldImpl& owner);
    WorldImpl& owner;
    BoxPairs compoundBox, boxCompound;
};

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();

    // Registration, from the components' enable and disable hooks.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ForgetCollider(Collider& c);
    void AddBody(RigidBody& b);
    // `objectAlive` is false when the component is being deleted with its object.
    void RemoveBody(RigidBody& b, bool objectAlive = true);
    void AddJoint(FixedJoint& j);
    void RemoveJoint(FixedJoint& j);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    // Structure: Bullet objects for what registered since the last step.
    void Refresh();
    void Rebuild();
    void FlagCollidersBelow(const Object& object);
    void PlaceCollider(ColliderRec& c);
    void UnplaceCollider(ColliderRec& c);
    void CreateBody(BodyRec& b);
    void RebuildShape(BodyRec& b);
    void AddToWorld(BodyRec& b);
    void UpdateJoint(JointRec& j);
    void ReleaseJoint(JointRec& j);
    BodyRec* FindBodyFor(const Object& object) const;
    /// True when the collider now belongs to another body than `owner` (null: static).
    bool OwnerChanged(ColliderRec& c, const BodyRec* owner) const;
    BodyRec* FindRegistered(const RigidBody* body) const;
    // The body with its structure and settings applied, or null when it has no Bullet body yet.
    btRigidBody* Ready(BodyRec& b);

    // Keeping Bullet in step with the objects.
    // Pushes poses changed by game code; flags colliders whose fields changed.
    void SyncPoses();
    void SyncBodyPose(BodyRec& b);
    void SyncStaticPoses();
    void ApplyBodySettings(BodyRec& b);
    void UpdateMassProperties(BodyRec& b);
    void UpdateFactors(BodyRec& b);
    void ShiftCenterOfMass(BodyRec& b, Vec3 newCom);
    void PushPose(BodyRec& b);
    // Wakes the bodies resting against `object` (a static collider that game code moved away).
    void WakeTouching(const btCollisionObject& object);
    btTransform ObjectTransform(const BodyRec& b) const;
    void WriteBack();

    // Stepping and events.
    void Step(float dt);
    // Wheels: all suspensions first, then the tyres solved together.
    void StepWheels(float dt);
    bool SuspendWheel(WheelCollider& w, float dt, WheelContact& c);
    void PrepareTyre(WheelContact& c, float dt);
    void SolveTyre(WheelContact& c);
    void FinishTyre(WheelContact& c);
    static float DriveSpin(WheelCollider& w, float inertia, float dt);
    // From the dispatcher, for a broadphase pair with a trigger on `trigger`'s side.
    void TestTriggerPair(const btCollisionObject& trigger, const btCollisionObject& other);
    void CollectEvents();
    void DispatchEvents();
    void DispatchExits();
    void FreeRetired();
    bool CastRay(const btVector3& from, const btVector3& to, uint32_t layerMask, bool ignoreTriggers,
                 const btCollisionObject* ignore, RayResult& out) const;
    ColliderRec* LookupCollider(const btCollisionObject* object, int childIndex) const;
    btVector3 PreStepVelocity(const ColliderRec& c, const btVector3& point) const;

    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;

    Vec3 gravity{0, -9.81f, 0};
    uint32_t nextId = 1;
    bool structureDirty = false;
    std::vector<std::unique_ptr<BodyRec>> bodies;  // registration order
    std::vector<BodyRec*> writeOrder;              // parents first
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<ColliderRec>> retired;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<WheelCollider*> wheels;
    std::vector<WheelContact> wheelContacts;

    // Events, sorted by key.
    std::vector<Pair> overlaps, previousOverlaps;
    std::vector<Pair> contacts, previousContacts;
    std::vector<Pair> newContacts;
    std::vector<Pair> pendingExits, exitBatch;
    std::vector<Pair> rawOverlaps, rawContacts;
};

// Helpers more than one of the physics sources use.

inline btVector3 HalfExtents(Vec3 size, Vec3 scale) {
    Vec3 s = Scale(size, scale);
    return {std::max(std::fabs(s.x) * 0.5f, 1e-3f), std::max(std::fabs(s.y) * 0.5f, 1e-3f),
            std::max(std::fabs(s.z) * 0.5f, 1e-3f)};
}

inline bool SameHalfExtents(const btBoxShape& shape, const btVector3& halfExtents) {
    return shape.getHalfExtentsWithMargin() == halfExtents;
}

// Gives a box shape new half extents in place, with the margin it would be made with.
void ResizeBox(btBoxShape& shape, const btVector3& halfExtents);

// Pose of `o` in the frame of its ancestor `body`, the body's own scale applied.
inline void RelativePose(const Object& o, const Object& body, Vec3& position, Quat& rotation, Vec3& scale) {
    position = {};
    rotation = {};
    scale = Vec3::One();
    for (const Object* p = &o; p && p != &body; p = p->Parent()) {
        position = p->LocalRotation() * Scale(p->LocalScale(), position) + p->LocalPosition();
        rotation = p->LocalRotation() * rotation;
        scale = Scale(p->LocalScale(), scale);
    }
    Vec3 bodyScale = body.LossyScale();
    position = Scale(bodyScale, position);
    scale = Scale(bodyScale, scale);
}

inline btTransform BoxTransform(Vec3 position, Quat rotation, Vec3 scale, Vec3 center) {
    rotation = Normalize(rotation);
    return btTransform(ToBt(rotation), ToBt(position + rotation * Scale(scale, center)));
}

inline btTransform Shifted(const btTransform& relative, Vec3 com) {
    btTransform t = relative;
    t.setOrigin(t.getOrigin() - ToBt(com));
    return t;
}

inline bool IsLive(const ColliderRec* c) { return c->registered && c->collider; }

}  // namespace physics_detail
}  // namespace engine
