// Fixed joints between two bodies.

#include "physics_internal.h"

namespace engine {
namespace physics_detail {

// Only registers the joint, and a second call while it is registered does nothing. The constraint
// is left to UpdateJoint(), which needs both bodies in the world.
void WorldImpl::AddJoint(FixedJoint& j) {
    if (j.link_.rec) return;
    auto rec = std::make_unique<JointRec>();
    rec->component = &j;
    j.link_.rec = rec.get();
    j.link_.owner = this;
    joints.push_back(std::move(rec));
    structureDirty = true;
}

void WorldImpl::RemoveJoint(FixedJoint& j) {
    JointRec* rec = j.link_.rec;
    if (!rec) return;
    ReleaseJoint(*rec);
    j.link_.Clear();
    std::erase_if(joints, [&](auto& r) { return r.get() == rec; });
}

void WorldImpl::UpdateJoint(JointRec& j) {
    FixedJoint& fj = *j.component;
    if (!fj.IsActiveAndEnabled()) return;
    // A made joint loses its constraint when either body leaves, so while it
    // has one only the connected body can have changed.
    if (j.constraint && j.connected == fj.connectedBody) return;
    BodyRec* a = FindRegistered(fj.GetObject().Get<RigidBody>());
    BodyRec* b = fj.connectedBody ? FindRegistered(fj.connectedBody) : nullptr;
    if (j.constraint && j.bodyA == a && j.bodyB == b && j.connected == fj.connectedBody) return;
    // Released before the checks below, so a joint whose bodies are not ready holds no constraint
    // and a later call can try again.
    ReleaseJoint(j);
    if (!a || !a->body || !a->inWorld) return;
    // Without this, a connected body that is not ready would leave b null and pin the joint to the
    // world.
    if (fj.connectedBody && (!b || !b->body || !b->inWorld)) return;
    j.connected = fj.connectedBody;
    const btTransform& ta = a->body->getCenterOfMassTransform();
    btTransform identity = btTransform::getIdentity();
    if (b) {
        // Holds the bodies as they stand now: with a at x = 5 and b at x = 2, both unrotated, the
        // frame sits at x = 3 in b.
        btTransform frameInB = b->body->getCenterOfMassTransform().inverse() * ta;
        j.constraint = std::make_unique<btFixedConstraint>(*a->body, *b->body, identity, frameInB);
    } else {
        j.constraint = std::make_unique<btFixedConstraint>(*a->body, btTypedConstraint::getFixedBody(), identity, ta);
    }
    // True turns off collisions between the two linked bodies.
    world.addConstraint(j.constraint.get(), true);
    j.bodyA = a;
    j.bodyB = b;
}

void WorldImpl::ReleaseJoint(JointRec& j) {
    // The world keeps a raw pointer, so the constraint leaves it before being freed.
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = nullptr;
    j.connected = nullptr;
}

}  // namespace physics_detail
}  // namespace engine
