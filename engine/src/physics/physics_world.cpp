// The physics world on Bullet: its lifetime, keeping Bullet in step with the
// objects, the step, and the PhysicsWorld facade. The rest of it lives by
// concept: physics_bodies.cpp (registration, structure and mass),
// physics_queries.cpp (ray casts), physics_events.cpp (triggers, contacts and
// their exits), physics_joints.cpp and wheels.cpp.
//
// What this file assumes of the World's frame (engine/src/core/world.cpp):
// per fixed step it runs the components' OnPhysicsStep, Step(dt) and
// DispatchEvents(), in that order, with nothing in between. Step() starts
// with the refresh SyncFromObjects() does, so poses, settings and colliders
// changed by game code anywhere before the Bullet step are seen by it, and
// the frame pays for one refresh per step.
//
// Registration (a component's OnEnable/OnDisable) only records; Bullet
// objects are made lazily by Rebuild() before anything reads them, because a
// body's OnEnable may come before or after the OnEnable of the colliders it
// gathers. Nothing here runs inside a Bullet callback except the ray walk,
// which only reads, and the trigger overlap test, which only reads and
// records the pair.

#include "physics_internal.h"

#include <engine/world.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace physics_detail {

namespace {

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

}  // namespace

// ---- lifetime -------------------------------------------------------------------

WorldImpl::WorldImpl() : dispatcher(&config, *this), world(&dispatcher, &broadphase, &solver, &config) {
    world.setGravity(ToBt(gravity));
    // Static objects sleep and keep their bounds until we move them; Bullet
    // would otherwise recompute every one of them each step.
    world.setForceUpdateAllAabbs(false);
    // A moving object's bounds reach ahead of it by its own half size, so it
    // is re-sorted into the broadphase tree (and tested against it) every few
    // steps rather than every step; the exact tests downstream are unchanged.
    broadphase.setVelocityPrediction(1);
}

WorldImpl::~WorldImpl() {
    for (auto& j : joints) {
        ReleaseJoint(*j);
        j->component->link_.Clear();
    }
    for (auto& c : colliders) {
        UnplaceCollider(*c);
        if (c->collider) c->collider->link_.Clear();
    }
    for (auto& c : retired)
        if (c->collider) c->collider->link_.Clear();
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->component->link_.Clear();
    }
    for (WheelCollider* w : wheels) w->link_.Clear();
}

// ---- keeping Bullet in step with the objects -----------------------------------------

namespace {

// Fields game code may change after placing: they need the collider placed again.
bool FieldsChanged(const ColliderRec& c) {
    return c.collider->isTrigger != c.trigger || !(c.box->center == c.center) || !(c.box->size == c.size);
}

}  // namespace

btTransform WorldImpl::ObjectTransform(const BodyRec& b) const {
    btTransform t = b.body->getCenterOfMassTransform();
    t.setOrigin(t.getOrigin() - t.getBasis() * ToBt(b.com));
    return t;
}

void WorldImpl::PushPose(BodyRec& b) {
    const Object& o = b.component->GetObject();
    Quat q = Normalize(o.Rotation());
    btTransform t(ToBt(q), ToBt(o.Position() + q * b.com));
    if (b.kinematic) {
        // Bullet derives the kinematic velocity from the last saved pose.
        b.body->setWorldTransform(t);
    } else {
        b.body->setCenterOfMassTransform(t);
        b.body->activate();
    }
    if (b.inWorld) world.updateSingleAabb(b.body.get());
    b.moveCount = o.MoveCount();
}

void WorldImpl::WakeTouching(const btCollisionObject& object) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object   ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (other && !other->isActive()) const_cast<btCollisionObject*>(other)->activate();
    }
}

void WorldImpl::SyncPoses() {
    for (auto& b : bodies)
        if (b->body) SyncBodyPose(*b);
    SyncStaticPoses();
}

// A body's own pose, then its solids and triggers that moved within it.
void WorldImpl::SyncBodyPose(BodyRec& b) {
    const Object& bo = b.component->GetObject();
    if (bo.MoveCount() != b.moveCount) PushPose(b);
    bool childMoved = false;
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRec& c = *b.solids[i];
        if (FieldsChanged(c)) {
            c.needsPlacing = true;
            structureDirty = true;
            continue;
        }
        const Object& o = c.collider->GetObject();
        if (o.MoveCount() == c.moveCount) continue;
        c.moveCount = o.MoveCount();
        Vec3 p, s;
        Quat q;
        RelativePose(o, bo, p, q, s);
        if (OwnerChanged(c, &b) || !SameHalfExtents(*c.shape, HalfExtents(c.size, s))) {
            c.needsPlacing = true;
            structureDirty = true;
            continue;
        }
        btTransform rel = BoxTransform(p, q, s, c.center);
        if (SameTransform(rel, c.relative)) continue;
        c.relative = rel;
        b.compound->updateChildTransform(static_cast<int>(i), Shifted(rel, b.com), false);
        childMoved = true;
    }
    if (childMoved) {
        b.compound->recalculateLocalAabb();
        UpdateMassProperties(b);
        if (!b.kinematic) b.body->activate();
        if (b.inWorld) world.updateSingleAabb(b.body.get());
    }
    for (ColliderRec* c : b.triggers) {
        if (FieldsChanged(*c)) {
            c->needsPlacing = true;
            structureDirty = true;
            continue;
        }
        const Object& o = c->collider->GetObject();
        if (o.MoveCount() == c->moveCount) continue;
        c->moveCount = o.MoveCount();
        Vec3 p, s;
        Quat q;
        RelativePose(o, bo, p, q, s);
        if (OwnerChanged(*c, &b) || !SameHalfExtents(*c->shape, HalfExtents(c->size, s))) {
            c->needsPlacing = true;
            structureDirty = true;
            continue;
        }
        c->relative = BoxTransform(p, q, s, c->center);
        c->object->setWorldTransform(ObjectTransform(b) * c->relative);
        world.updateSingleAabb(c->object.get());
    }
}

// Colliders with no body (static solids, triggers) follow their objects.
void WorldImpl::SyncStaticPoses() {
    for (auto& cp : colliders) {
        ColliderRec& c = *cp;
        if (!c.placed || c.body || !c.object) continue;
        if (FieldsChanged(c)) {
            c.needsPlacing = true;
            structureDirty = true;
            continue;
        }
        const Object& o = c.collider->GetObject();
        if (o.MoveCount() == c.moveCount) continue;
        c.moveCount = o.MoveCount();
        if (OwnerChanged(c, nullptr)) {
            c.needsPlacing = true;
            structureDirty = true;
            continue;
        }
        const btVector3 halfExtents = HalfExtents(c.size, o.LossyScale());
        if (!SameHalfExtents(*c.shape, halfExtents)) {
            // Bullet keeps no contact state for a trigger (see NearCallback),
            // so a trigger that grows or shrinks (a collected coin, every
            // step of its flight) takes its new size in place; a solid is
            // placed again, which drops the contacts cached for its old shape.
            if (!c.trigger) {
                c.needsPlacing = true;
                structureDirty = true;
                continue;
            }
            ResizeBox(*c.shape, halfExtents);
        }
        // What rested on it must fall or follow.
        if (!c.trigger) WakeTouching(*c.object);
        c.object->setWorldTransform(BoxTransform(o.Position(), o.Rotation(), o.LossyScale(), c.center));
        world.updateSingleAabb(c.object.get());
    }
}

void WorldImpl::WriteBack() {
    // A sleeping body did not move, and one that game code moved was woken.
    for (BodyRec* b : writeOrder) {
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        const btTransform& t = b->body->getCenterOfMassTransform();
        Quat q = Normalize(FromBt(t.getRotation()));
        Object& o = b->component->GetObject();
        o.SetPosition(FromBt(t.getOrigin()) - q * b->com);
        o.SetRotation(q);
    }
    // Counts last: a parent's write moves its children's objects too.
    for (BodyRec* b : writeOrder) {
        if (!b->inWorld) continue;
        b->moveCount = b->component->GetObject().MoveCount();
        if (b->kinematic || !b->body->isActive()) continue;
        for (ColliderRec* c : b->solids) c->moveCount = c->collider->GetObject().MoveCount();
        const btTransform objectPose = ObjectTransform(*b);
        for (ColliderRec* c : b->triggers) {
            c->moveCount = c->collider->GetObject().MoveCount();
            c->object->setWorldTransform(objectPose * c->relative);
            world.updateSingleAabb(c->object.get());
        }
        // Rays cast before the next step see where the body went, not where it was.
        world.updateSingleAabb(b->body.get());
    }
    world.boundsCurrent = true;
}

// ---- the step ---------------------------------------------------------------------

void WorldImpl::Step(float dt) {
    Refresh();
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematic) continue;
        const RigidBody& rb = *b.component;
        btRigidBody& body = *b.body;
        btVector3 v = body.getLinearVelocity() * std::max(0.0f, 1 - rb.drag * dt);
        btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1 - rb.angularDrag * dt);
        const float wMax = std::max(0.0f, rb.maxAngularVelocity);
        if (w.length2() > wMax * wMax) w *= wMax / w.length();
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
        b.preLinear = v;
        b.preAngular = w;
        b.preCom = body.getCenterOfMassPosition();
    }
    StepWheels(dt);
    // The dispatcher fills the trigger overlaps during the Bullet step.
    rawOverlaps.clear();
    // No sub-steps: the World's fixed step is the only clock.
    world.stepSimulation(dt, 0, dt);
    WriteBack();
    CollectEvents();
}

}  // namespace physics_detail

// ---- PhysicsWorld -------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SyncFromObjects() {
    impl_->gravity = gravity;
    impl_->Refresh();
}

void PhysicsWorld::Step(float dt) {
    impl_->gravity = gravity;
    impl_->Step(dt);
}

void PhysicsWorld::DispatchEvents() { impl_->DispatchEvents(); }
void PhysicsWorld::DispatchExits() { impl_->DispatchExits(); }

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

PhysicsWorld::Counts PhysicsWorld::GetCounts() const {
    const physics_detail::WorldImpl& w = *impl_;
    Counts counts;
    for (auto& b : w.bodies) {
        if (!b->inWorld) continue;
        ++counts.bodies;
        counts.awakeBodies += !b->kinematic && b->body->isActive() ? 1 : 0;
    }
    counts.manifolds = w.dispatcher.getNumManifolds();
    for (int i = 0; i < counts.manifolds; ++i)
        counts.contactPoints += w.dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    counts.overlaps = static_cast<int>(w.overlaps.size());
    return counts;
}
}  // namespace engine
