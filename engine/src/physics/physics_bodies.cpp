// The physics world's bodies and colliders: registration, the structure
// (which collider belongs to which body, placed as what), shapes, mass and
// the centre of mass.

#include "physics_internal.h"

#include <engine/world.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace physics_detail {

namespace {

// Bullet multiplies the two sides' friction: two colliders meet at about 0.56.
constexpr float kFriction = 0.75f;

// Bullet's margin sits inside the box; keep it small for thin boxes.
float BoxMargin(const btVector3& halfExtents) {
    const float thinnest = std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()});
    // A thinnest half extent of 0.05 gives a margin of 0.0125; from 0.16 upwards the cap of 0.04
    // holds.
    return std::min(0.04f, 0.25f * thinnest);
}

std::unique_ptr<btBoxShape> MakeBox(const btVector3& halfExtents, ColliderRec& owner) {
    auto shape = std::make_unique<btBoxShape>(halfExtents);
    shape->setMargin(BoxMargin(halfExtents));
    // Inside a compound the collision object belongs to the body, so the shape itself has to lead
    // back to its collider record.
    shape->setUserPointer(&owner);
    return shape;
}

int Depth(const Object& o) {
    int d = 0;
    for (const Object* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

}  // namespace

void ResizeBox(btBoxShape& shape, const btVector3& halfExtents) {
    // Bullet keeps the box without its margin: half extents of 0.5 are stored as 0.46 plus 0.04.
    // The margin is set first because setMargin also adjusts the stored dimensions, which the last
    // line then overwrites.
    const float margin = BoxMargin(halfExtents);
    shape.setMargin(margin);
    shape.setImplicitShapeDimensions(halfExtents - btVector3(margin, margin, margin));
}

// ---- registration -----------------------------------------------------------------

void WorldImpl::AddCollider(Collider& c) {
    // A second call while registered does nothing. Registration only makes the record and marks
    // the structure dirty; Bullet objects are made later, in Rebuild.
    if (c.link_.rec) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->id = nextId++;
    c.link_.rec = rec.get();
    c.link_.owner = this;
    colliders.push_back(std::move(rec));
    structureDirty = true;
}

// The record leaves the Bullet world at once but is kept in `retired` instead of being freed,
// because overlap pairs and queued exits hold raw pointers to it. A collider without a record is
// left alone.
void WorldImpl::RemoveCollider(Collider& c) {
    ColliderRec* rec = c.link_.rec;
    if (!rec) return;
    c.link_.rec = nullptr;
    rec->registered = false;
    UnplaceCollider(*rec);
    // An exit is queued only where the other side is still live, whichever side of the pair the
    // removed record is on.
    for (const Pair& p : overlaps)
        if ((p.a == rec || p.b == rec) && IsLive(p.a == rec ? p.b : p.a)) pendingExits.push_back(p);
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& r) { return r.get() == rec; });
    retired.push_back(std::move(*it));
    colliders.erase(it);
}

// RemoveCollider comes first, so that the record is already among the retired ones when the loop
// clears their pointers. The loop looks at the whole list, since a collider enabled and disabled
// repeatedly can leave several records there.
void WorldImpl::ForgetCollider(Collider& c) {
    RemoveCollider(c);
    for (auto& r : retired)
        if (r->collider == &c) r->collider = nullptr;
    c.link_.Clear();
}

void WorldImpl::AddBody(RigidBody& b) {
    if (b.link_.rec) return;
    auto rec = std::make_unique<BodyRec>();
    rec->component = &b;
    rec->id = nextId++;
    b.link_.rec = rec.get();
    b.link_.owner = this;
    bodies.push_back(std::move(rec));
    // Colliders already placed as static, or on a body further up, may now belong to this one, so
    // they are marked to be placed again.
    FlagCollidersBelow(b.GetObject());
    structureDirty = true;
}

// Takes the body out in dependency order: joints, then the Bullet body, then its colliders, and
// the record last, since the earlier steps still use it. The freed colliders are placed again by
// the next Rebuild, on another body or as static ones.
void WorldImpl::RemoveBody(RigidBody& b, bool objectAlive) {
    BodyRec* rec = b.link_.rec;
    if (!rec) return;
    b.link_.rec = nullptr;
    b.pendingVelocity_ = {};
    b.pendingAngularVelocity_ = {};
    for (auto& j : joints)
        if (j->bodyA == rec || j->bodyB == rec) ReleaseJoint(*j);
    if (rec->inWorld) world.removeRigidBody(rec->body.get());
    rec->inWorld = false;
    // A copy is needed because UnplaceCollider erases from the very lists being walked.
    std::vector<ColliderRec*> owned = rec->solids;
    owned.insert(owned.end(), rec->triggers.begin(), rec->triggers.end());
    for (ColliderRec* c : owned) {
        UnplaceCollider(*c);
        c->needsPlacing = true;
    }
    if (objectAlive) FlagCollidersBelow(b.GetObject());
    std::erase(writeOrder, rec);
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& r) { return r.get() == rec; });
    bodies.erase(it);
    structureDirty = true;
}

// ---- structure --------------------------------------------------------------------

void WorldImpl::FlagCollidersBelow(const Object& object) {
    // This only marks records. Rebuild does the placing, and returns early unless structureDirty
    // is set, so the callers set that flag themselves.
    std::vector<Collider*> found;
    object.GetAllInChildren<Collider>(found, false);
    for (Collider* c : found)
        if (c->link_.rec) c->link_.rec->needsPlacing = true;
}

// The first RigidBody met on the way up decides. If it has no record the result is null, the same
// as for no body at all, and nothing further up is tried.
BodyRec* WorldImpl::FindBodyFor(const Object& object) const {
    for (const Object* o = &object; o; o = o->Parent())
        if (RigidBody* rb = o->Get<RigidBody>()) return rb->link_.rec;
    return nullptr;
}

bool WorldImpl::OwnerChanged(ColliderRec& c, const BodyRec* owner) const {
    // Walking up to the owning body costs a type check per component per
    // level, and moving colliders (spinning coins, a leaning rider) ask every
    // step; the owner can only change when something was re-parented.
    if (c.hierarchyVersion == Object::HierarchyVersion()) return false;
    if (FindBodyFor(c.collider->GetObject()) != owner) return true;
    // The version is stored only when the owner is unchanged. After a change it stays old, so the
    // answer remains true until PlaceCollider records the new state.
    c.hierarchyVersion = Object::HierarchyVersion();
    return false;
}

BodyRec* WorldImpl::FindRegistered(const RigidBody* body) const {
    // Compared by address only: `body` may point at a component already deleted.
    for (auto& b : bodies)
        if (b->component == body) return b.get();
    return nullptr;
}

void WorldImpl::Refresh() {
    Rebuild();
    SyncPoses();
    Rebuild();  // a collider whose scale changed is placed again
    for (auto& b : bodies) ApplyBodySettings(*b);
    for (auto& j : joints) UpdateJoint(*j);
    // Comparing first means resting bodies are woken only when gravity has changed.
    if (!(ToBt(gravity) == world.getGravity())) {
        world.setGravity(ToBt(gravity));
        for (auto& b : bodies)
            if (b->body && !b->kinematic) b->body->activate();
    }
}

// Brings Bullet in line with the records in a fixed order: bodies, colliders, compounds, joints.
// Colliders need their owner's body to exist, and building compounds after the placing means
// several changed colliders on one body cost a single rebuild.
void WorldImpl::Rebuild() {
    if (!structureDirty) return;
    // The flag is cleared before the work because CreateBody and the placing calls can set it
    // again. The next call then makes one more pass.
    structureDirty = false;
    for (auto& b : bodies)
        if (!b->body) CreateBody(*b);
    for (auto& c : colliders)
        if (c->needsPlacing) {
            UnplaceCollider(*c);
            PlaceCollider(*c);
        }
    for (auto& b : bodies)
        if (b->shapeDirty) RebuildShape(*b);
    for (auto& j : joints) UpdateJoint(*j);
    writeOrder.clear();
    for (auto& b : bodies) {
        b->depth = Depth(b->component->GetObject());
        writeOrder.push_back(b.get());
    }
    // Parents come before their children, so depths 2, 0, 1 become 0, 1, 2. The stable sort keeps
    // bodies of equal depth in registration order.
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
}

// Turns a collider into one of two things: a solid with an owning body becomes a shape waiting for
// that body's compound, while a trigger or an ownerless solid gets a collision object of its own.
// The caller must have unplaced the record first, as Rebuild does.
void WorldImpl::PlaceCollider(ColliderRec& c) {
    c.needsPlacing = false;
    auto* box = dynamic_cast<const BoxCollider*>(c.collider);
    // Only boxes have a shape here. Another kind stays unplaced, and with its flag cleared it is
    // not tried again until something marks it.
    if (!box) return;
    const Object& o = c.collider->GetObject();
    c.box = box;
    c.trigger = c.collider->isTrigger;
    c.center = box->center;
    c.size = box->size;
    c.moveCount = o.MoveCount();
    c.hierarchyVersion = Object::HierarchyVersion();
    BodyRec* owner = FindBodyFor(o);
    c.body = owner;
    if (owner && !owner->body) CreateBody(*owner);

    btTransform world;
    if (owner) {
        Vec3 p, s;
        Quat q;
        RelativePose(o, owner->component->GetObject(), p, q, s);
        // Bullet poses carry rotation and position only, so the scale goes into the half extents.
        c.shape = MakeBox(HalfExtents(box->size, s), c);
        c.relative = BoxTransform(p, q, s, box->center);
        world = ObjectTransform(*owner) * c.relative;
    } else {
        c.shape = MakeBox(HalfExtents(box->size, o.LossyScale()), c);
        world = BoxTransform(o.Position(), o.Rotation(), o.LossyScale(), box->center);
    }

    if (owner && !c.trigger) {
        // Solids stay sorted by id, whatever order they are placed in: 5 goes between 3 and 8. The
        // compound is built in this order, and ShiftCenterOfMass relies on matching indices.
        auto at = std::lower_bound(owner->solids.begin(), owner->solids.end(), c.id,
                                   [](const ColliderRec* r, uint32_t id) { return r->id < id; });
        owner->solids.insert(at, &c);
        owner->shapeDirty = true;
        structureDirty = true;
    } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(world);
        c.object->setInterpolationWorldTransform(world);
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kColliderObject);
        c.object->setFriction(kFriction);
        int group = kGroupStatic, mask = kMaskStatic;
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) {
            flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                    (owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
            group = owner ? kGroupBodyTrigger : kGroupStaticTrigger;
            mask = owner ? kMaskBodyTrigger : kMaskStaticTrigger;
            if (owner) {
                // A trigger riding on a body stays awake, so Bullet follows it.
                c.object->setActivationState(DISABLE_DEACTIVATION);
                owner->triggers.push_back(&c);
                // Without this the trigger would overlap the solids of the body it rides on.
                c.object->setIgnoreCollisionCheck(owner->body.get(), true);
            }
        }
        c.object->setCollisionFlags(flags);
        // Bullet skips a pair when neither side is active, so a sleeping static object costs no
        // contact tests against resting bodies.
        if (!owner) c.object->setActivationState(ISLAND_SLEEPING);
        // The local transform named `world` hides the member, hence the explicit `this`.
        this->world.addCollisionObject(c.object.get(), group, mask);
    }
    c.placed = true;
}

// Undoes PlaceCollider using the values stored at that time. `c.trigger` is the recorded flag, so
// a collider whose isTrigger has changed since is still taken off the right list.
void WorldImpl::UnplaceCollider(ColliderRec& c) {
    if (!c.placed) return;
    c.placed = false;
    if (c.object) {
        world.removeCollisionObject(c.object.get());
        c.object.reset();
        c.shape.reset();
    }
    if (BodyRec* b = c.body) {
        if (c.trigger) {
            std::erase(b->triggers, &c);
        } else {
            std::erase(b->solids, &c);
            // The body's compound still points at this shape, so it is handed over and lives until
            // RebuildShape has replaced the compound.
            b->oldShapes.push_back(std::move(c.shape));
            b->shapeDirty = true;
            structureDirty = true;
        }
    }
    c.body = nullptr;
    c.box = nullptr;
}

// Makes the Bullet body with no mass and an empty shape, outside the world. The dirty flag leads
// to RebuildShape, which supplies shape and mass and adds it.
void WorldImpl::CreateBody(BodyRec& b) {
    RigidBody& rb = *b.component;
    Object& o = rb.GetObject();
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.mass = rb.mass;
    b.com = rb.centerOfMass;
    b.constraints = rb.constraints;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &b.emptyShape, btVector3(0, 0, 0));
    info.m_friction = kFriction;
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    // A dynamic body at rest sleeps (Bullet's deactivation) until a contact
    // wakes it or game code moves it, pushes it or changes its settings: every
    // such path here and in the RigidBody calls wakes it. Kinematic bodies
    // follow their objects every step and stay awake.
    b.body->setActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    Quat q = Normalize(o.Rotation());
    // Bullet puts a body's origin at the centre of mass: an unrotated object at (5, 0, 0) with
    // centre (0, 0.5, 0) gives a body at (5, 0.5, 0).
    btTransform t(ToBt(q), ToBt(o.Position() + q * b.com));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (!b.kinematic) {
        b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
        b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    }
    b.moveCount = o.MoveCount();
    b.shapeDirty = true;
    structureDirty = true;
}

// Rebuilds the compound with the body out of the world, then sets the mass and adds it back. A
// body without solids stays in the world with the empty shape.
void WorldImpl::RebuildShape(BodyRec& b) {
    b.shapeDirty = false;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    if (b.solids.empty()) {
        b.body->setCollisionShape(&b.emptyShape);
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (ColliderRec* c : b.solids) b.compound->addChildShape(Shifted(c->relative, b.com), c->shape.get());
        b.body->setCollisionShape(b.compound.get());
    }
    // The old compound goes before the shapes it points at, and only after the body has been given
    // its new shape.
    old.reset();
    b.oldShapes.clear();
    UpdateMassProperties(b);
    AddToWorld(b);
    for (ColliderRec* c : b.triggers) c->object->setIgnoreCollisionCheck(b.body.get(), true);
}

// The mass must be set before this call, because Bullet reads from it and the flags whether a body
// is static or kinematic while adding it.
void WorldImpl::AddToWorld(BodyRec& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&body, b.kinematic ? kGroupKinematic : kGroupDynamic,
                       b.kinematic ? kMaskKinematic : kMaskDynamic);
    // The flag only stops Bullet from handing out the world's gravity; a value left from an
    // earlier add would keep pulling, so it is zeroed.
    if (!b.gravity) body.setGravity(btVector3(0, 0, 0));
    UpdateFactors(b);
    b.inWorld = true;
}

void WorldImpl::UpdateFactors(BodyRec& b) {
    uint32_t c = b.constraints;
    // A factor of 0 blocks an axis: with only kFreezePositionY set the linear factor is (1, 0, 1).
    b.body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                      c & kFreezePositionZ ? 0 : 1));
    b.body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                       c & kFreezeRotationZ ? 0 : 1));
}

void WorldImpl::UpdateMassProperties(BodyRec& b) {
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.updateInertiaTensor();
        return;
    }
    // Bullet treats mass 0 as immovable, so zero or negative masses are raised to a tiny positive
    // one.
    const float mass = std::max(b.mass, 1e-4f);
    // Boxes share the mass by volume; the tensor is taken about the centre of
    // mass in the body's axes (its off-diagonal terms are dropped, as Bullet
    // keeps a diagonal inertia).
    float volume = 0;
    for (ColliderRec* c : b.solids) {
        btVector3 h = c->shape->getHalfExtentsWithMargin();
        volume += 8 * h.x() * h.y() * h.z();
    }
    // This value stands when there are no solids to take a volume from.
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
    if (volume > 0) {
        btMatrix3x3 total(0, 0, 0, 0, 0, 0, 0, 0, 0);
        const btVector3 com = ToBt(b.com);
        for (ColliderRec* c : b.solids) {
            btVector3 h = c->shape->getHalfExtentsWithMargin();
            // Boxes of volume 1 and 3 share a mass of 8 as 2 and 6.
            float m = mass * (8 * h.x() * h.y() * h.z()) / volume;
            // Solid box about its own centre: a cube with half extents of 0.5 and mass 6 gets 6 /
            // 3 * (0.25 + 0.25) = 1 on each axis.
            btMatrix3x3 local(m / 3 * (h.y() * h.y() + h.z() * h.z()), 0, 0, 0,
                              m / 3 * (h.x() * h.x() + h.z() * h.z()), 0, 0, 0,
                              m / 3 * (h.x() * h.x() + h.y() * h.y()));
            const btMatrix3x3& r = c->relative.getBasis();
            btMatrix3x3 rotated = r * local * r.transpose();
            btVector3 d = c->relative.getOrigin() - com;
            float dd = d.dot(d);
            // Parallel axis theorem: a mass of 3 at d = (0, 2, 0) adds 12 about X and Z and
            // nothing about Y.
            btMatrix3x3 shift(m * (dd - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                              -m * d.y() * d.x(), m * (dd - d.y() * d.y()), -m * d.y() * d.z(),
                              -m * d.z() * d.x(), -m * d.z() * d.y(), m * (dd - d.z() * d.z()));
            total = total + rotated + shift;
        }
        // A moment of 0 would read as infinite in Bullet and lock that axis, so each one gets a
        // floor relative to the mass.
        const float floor = 1e-6f * mass;
        inertia = btVector3(std::max(total[0][0], floor), std::max(total[1][1], floor), std::max(total[2][2], floor));
    }
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
}

// The RigidBody calls fetch their body through here, so they see the current structure and
// settings even between steps.
btRigidBody* WorldImpl::Ready(BodyRec& b) {
    Rebuild();
    if (!b.body) return nullptr;
    ApplyBodySettings(b);
    return b.body.get();
}

// ---- settings and the centre of mass ------------------------------------------------

void WorldImpl::ApplyBodySettings(BodyRec& b) {
    if (!b.body) return;
    const RigidBody& rb = *b.component;
    // Both settings are fixed when a body is added, through its groups and gravity flag, so a
    // change takes it out and adds it again.
    if (rb.isKinematic != b.kinematic || rb.useGravity != b.gravity) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
        b.kinematic = rb.isKinematic;
        b.gravity = rb.useGravity;
        if (b.kinematic) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            // Bullet derives a kinematic body's velocity from the gap between these two poses, so
            // they start out equal.
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        }
        // The plain setter refuses to leave DISABLE_DEACTIVATION, which would keep a formerly
        // kinematic body from ever sleeping.
        b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.body->setDeactivationTime(0);
        UpdateMassProperties(b);
        AddToWorld(b);
    }
    if (!(rb.centerOfMass == b.com)) {
        ShiftCenterOfMass(b, rb.centerOfMass);
        b.body->activate();
    }
    if (rb.mass != b.mass) {
        b.mass = rb.mass;
        UpdateMassProperties(b);
        b.body->activate();
    }
    if (rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        UpdateFactors(b);
        b.body->activate();
    }
}

// Moves Bullet's origin within the body without moving the body itself. `delta` is in the body's
// axes and `shift` is the same step in world axes; poses and velocity use `shift`, contact points
// use `delta`.
void WorldImpl::ShiftCenterOfMass(BodyRec& b, Vec3 newCom) {
    const btVector3 delta = ToBt(newCom) - ToBt(b.com);
    b.com = newCom;
    btRigidBody& body = *b.body;
    btTransform t = body.getCenterOfMassTransform();
    const btVector3 shift = t.getBasis() * delta;
    // The new centre sits elsewhere on a turning body and has its own velocity: a spin of (2, 0,
    // 0) with a shift of (0, 0.5, 0) adds (0, 0, 1). Keeping the old velocity would change the
    // motion.
    const btVector3 v = body.getLinearVelocity() + body.getAngularVelocity().cross(shift);
    t.setOrigin(t.getOrigin() + shift);
    if (b.kinematic) {
        // Move the saved pose too, or Bullet reads the shift as motion.
        btTransform saved = body.getInterpolationWorldTransform();
        saved.setOrigin(saved.getOrigin() + shift);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(saved);
    } else {
        body.setCenterOfMassTransform(t);
        body.setLinearVelocity(v);
    }
    if (b.compound) {
        for (size_t i = 0; i < b.solids.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i), Shifted(b.solids[i]->relative, newCom), false);
        // The child updates above pass false to skip their own bounds pass, so the bounds are
        // computed once here.
        b.compound->recalculateLocalAabb();
    }
    // Contact points are kept in the body's frame, which just moved by `delta`.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const bool first = m->getBody0() == &body, second = m->getBody1() == &body;
        if (!first && !second) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            btManifoldPoint& p = m->getContactPoint(k);
            // Subtracting keeps the point on the same spot of the box: (0, -0.5, 0) with a delta
            // of (0, -0.2, 0) becomes (0, -0.3, 0).
            if (first) p.m_localPointA -= delta;
            if (second) p.m_localPointB -= delta;
        }
    }
    UpdateMassProperties(b);
    if (b.inWorld) world.updateSingleAabb(&body);
    // Joint frames are in the centre-of-mass frame: make them again where the bodies are.
    for (auto& j : joints)
        if (j->bodyA == &b || j->bodyB == &b) ReleaseJoint(*j);
}

}  // namespace physics_detail
}  // namespace engine
