// The physics components' own calls: registration hooks and the RigidBody
// API on top of the Bullet body.

#include "physics_internal.h"

#include <engine/world.h>

namespace engine {

using physics_detail::WorldImpl;

// ---- Collider -------------------------------------------------------------------

Collider::~Collider() {
    // The owner stays set after OnDisable, since RemoveCollider clears only the record, so a
    // disabled collider still reaches the world here and is wiped from the retired records.
    if (link_.owner) link_.owner->ForgetCollider(*this);
}

void Collider::OnEnable() { GetWorld().Physics().impl_->AddCollider(*this); }

void Collider::OnDisable() {
    if (link_.owner) link_.owner->RemoveCollider(*this);
}

RigidBody* Collider::AttachedBody() const {
    // A placed collider answers from its record, where a null body means none owns it. Without a
    // placement the hierarchy is searched instead.
    if (link_.rec && link_.rec->placed) return link_.rec->body ? link_.rec->body->component : nullptr;
    return GetObject().GetInParent<RigidBody>();
}

// ---- FixedJoint -------------------------------------------------------------------

FixedJoint::~FixedJoint() {
    if (link_.owner) link_.owner->RemoveJoint(*this);
}

void FixedJoint::OnEnable() { GetWorld().Physics().impl_->AddJoint(*this); }

void FixedJoint::OnDisable() {
    if (link_.owner) link_.owner->RemoveJoint(*this);
}

// The copied pointer still names the original's body until it is remapped.
void FixedJoint::OnCloned(const CloneMap& map) { connectedBody = map.Remap(connectedBody); }

// ---- RigidBody --------------------------------------------------------------------

namespace {

btRigidBody* ReadyBody(const physics_detail::Link<physics_detail::BodyRec>& link) {
    if (!link.rec || !link.owner) return nullptr;
    // Ready rebuilds a dirty structure and applies changed settings first, so even the getters
    // below can change the Bullet world.
    return link.owner->Ready(*link.rec);
}

bool Dynamic(const btRigidBody* body) { return body && !body->isStaticOrKinematicObject(); }

// A dynamic body that game code pushes or sets going; a sleeping one wakes.
btRigidBody* Awake(btRigidBody* body) {
    if (Dynamic(body)) body->activate();
    return body;
}

// World inertia times `v`: the torque that turns `v` into an angular acceleration.
btVector3 InertiaTimes(const btRigidBody& body, const btVector3& v) {
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    btVector3 local = r.transpose() * v;
    const btVector3& inv = body.getInvInertiaDiagLocal();
    // Bullet stores the inverse inertia, so dividing by it multiplies by the inertia: 3 with an
    // inverse of 0.5 gives 6. An axis with inverse 0 cannot be turned and gets no torque.
    for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
    return r * local;
}

}  // namespace

RigidBody::~RigidBody() {
    // Passing false keeps RemoveBody from searching the children of an object that is going away.
    if (link_.owner) link_.owner->RemoveBody(*this, false);
}

void RigidBody::OnEnable() { GetWorld().Physics().impl_->AddBody(*this); }

void RigidBody::OnDisable() {
    if (link_.owner) link_.owner->RemoveBody(*this);
}

Vec3 RigidBody::Velocity() const {
    btRigidBody* body = ReadyBody(link_);
    return body ? FromBt(body->getLinearVelocity()) : pendingVelocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
    btRigidBody* body = ReadyBody(link_);
    // Without a body the value waits for CreateBody, which hands it to a dynamic body. A kinematic
    // body ignores the call, and frozen axes are zeroed: (3, 1, 0) with X frozen becomes (0, 1,
    // 0).
    if (!body) pendingVelocity_ = v;
    else if (Dynamic(body)) Awake(body)->setLinearVelocity(ToBt(v) * body->getLinearFactor());
}

Vec3 RigidBody::AngularVelocity() const {
    btRigidBody* body = ReadyBody(link_);
    return body ? FromBt(body->getAngularVelocity()) : pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    btRigidBody* body = ReadyBody(link_);
    if (!body) pendingAngularVelocity_ = w;
    else if (Dynamic(body)) Awake(body)->setAngularVelocity(ToBt(w) * body->getAngularFactor());
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    btRigidBody* body = ReadyBody(link_);
    if (!Dynamic(body)) return;
    body->activate();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: body->applyCentralForce(f); break;
        // Bullet divides a force by the mass, so multiplying first cancels it: 3 on a mass of 2 is
        // applied as 6 and accelerates by 3.
        case ForceMode::Acceleration: body->applyCentralForce(f * body->getMass()); break;
        case ForceMode::Impulse: body->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body->applyCentralImpulse(f * body->getMass()); break;
    }
}

void RigidBody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    btRigidBody* body = ReadyBody(link_);
    if (!Dynamic(body)) return;
    // Only the rotation is applied, because a force is a direction and not a point.
    AddForce(FromBt(body->getWorldTransform().getBasis() * ToBt(localForce)), mode);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* body = ReadyBody(link_);
    if (!Dynamic(body)) return;
    body->activate();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: body->applyTorque(t); break;
        case ForceMode::Acceleration: body->applyTorque(InertiaTimes(*body, t)); break;
        case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            // This bypasses the inertia and Bullet's torque calls, so the frozen axes have to be
            // masked here.
            body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
            break;
    }
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    btRigidBody* body = ReadyBody(link_);
    if (!Dynamic(body)) return;
    body->activate();
    const btVector3 f = ToBt(force);
    // Bullet takes the lever arm from the centre of mass in world axes, not from the object's
    // origin.
    const btVector3 r = ToBt(worldPoint) - body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: body->applyForce(f, r); break;
        case ForceMode::Acceleration: body->applyForce(f * body->getMass(), r); break;
        case ForceMode::Impulse: body->applyImpulse(f, r); break;
        case ForceMode::VelocityChange: body->applyImpulse(f * body->getMass(), r); break;
    }
}

Vec3 RigidBody::PointVelocity(Vec3 worldPoint) const {
    btRigidBody* body = ReadyBody(link_);
    if (!body) return pendingVelocity_;
    // The result is v + w x r: a spin of (0, 0, 2) adds (0, 2, 0) at an arm of (1, 0, 0).
    return FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

Vec3 RigidBody::WorldCenterOfMass() const {
    btRigidBody* body = ReadyBody(link_);
    if (body) return FromBt(body->getCenterOfMassPosition());
    // The offset is rotated but not scaled, the same sum CreateBody uses to place the body.
    return GetObject().Position() + GetObject().Rotation() * centerOfMass;
}

void RigidBody::MovePosition(Vec3 position) {
    // The object moves first, so a body that Ready creates on the next line already starts at the
    // new position.
    GetObject().SetPosition(position);
    if (ReadyBody(link_)) link_.owner->PushPose(*link_.rec);
}

void RigidBody::MoveRotation(Quat rotation) {
    GetObject().SetRotation(Normalize(rotation));
    if (ReadyBody(link_)) link_.owner->PushPose(*link_.rec);
}

// The result is dropped because Ready does the work of applying the settings.
void RigidBody::ApplySettings() { ReadyBody(link_); }

bool RigidBody::IsSleeping() const {
    // The record is read directly, as going through Ready could apply a changed setting and wake
    // the body being asked about.
    const btRigidBody* body = link_.rec ? link_.rec->body.get() : nullptr;
    return body && link_.rec->inWorld && body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
