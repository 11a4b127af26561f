// The wheel model: a suspension ray and a slip-curve tyre on top of Bullet,
// applied as impulses on the body before the Bullet step.
//
// Each tyre force is clamped to the impulse that would cancel its slip within
// the step (the wheel's spin and the body's effective mass at the contact
// both taken into account). Far from rest the friction curve is the smaller
// and rules; near rest the clamp is, so the tyre behaves like a velocity
// constraint: no overshoot, no jitter, and a braked wheel holds the bike.
// Wheels run one after another and each reads the velocities the previous one
// left, so two wheels sharing a body converge instead of fighting.

#include "physics_internal.h"

#include <engine/world.h>

#include <algorithm>
#include <cmath>

namespace engine {

float WheelCollider::FrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(slip);
    float value;
    if (s <= extremumSlip) {
        value = extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
    } else if (s <= asymptoteSlip) {
        float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * t;
    } else {
        value = asymptoteValue;
    }
    return std::max(0.0f, value * stiffness);
}

float WheelCollider::Rpm() const { return spin_ * 60.0f / (2 * kPi); }

bool WheelCollider::GetGroundHit(Hit& out) const {
    if (!grounded_) return false;
    out = hit_;
    return true;
}

WheelCollider::~WheelCollider() {
    if (link_.owner) link_.owner->RemoveWheel(*this);
}

void WheelCollider::OnEnable() { GetWorld().Physics().impl_->AddWheel(*this); }

void WheelCollider::OnDisable() {
    if (link_.owner) link_.owner->RemoveWheel(*this);
}

namespace physics_detail {

namespace {

constexpr int kTyreIterations = 4;
// Below this speed (world units per second) of the ground under the tyre the
// tyre stiffens into a plain velocity constraint: near rest the slip ratio of
// the curve means nothing, and a parked bike must not creep.
constexpr float kStillGroundSpeed = 1.5f;

// Largest tyre force ÷ load: the curve's peak while the slip is short of the
// extremum, the curve's own value once the tyre slides past it.
float GripLimit(const WheelCollider::FrictionCurve& curve, float slip) {
    if (std::fabs(slip) > curve.extremumSlip) return curve.Evaluate(slip);
    return std::max(curve.extremumValue, curve.asymptoteValue) * std::max(curve.stiffness, 0.0f);
}

// Slip speed per unit of tyre impulse: the inverse of the curve's initial
// slope (force per slip speed), scaled by the step; 0 makes the tyre rigid.
float Compliance(const WheelCollider::FrictionCurve& curve, float load, float speedScale, float still, float dt) {
    const float slope = curve.extremumSlip > 0 ? curve.extremumValue * curve.stiffness / curve.extremumSlip : 0;
    const float k = load * slope / speedScale;
    if (!(k > 0)) return -1;  // no grip at all
    return (1 - still) / (k * dt);
}

}  // namespace

float WorldImpl::DriveSpin(WheelCollider& w, float inertia, float dt) {
    w.spin_ += w.motorTorque * dt / inertia;
    const float brake = std::max(0.0f, w.brakeTorque) * dt;
    const float momentum = std::fabs(w.spin_) * inertia;
    if (momentum <= brake) {
        w.spin_ = 0;
        return brake - momentum;
    }
    w.spin_ -= std::copysign(brake / inertia, w.spin_);
    return 0;
}

void WorldImpl::StepWheels(float dt) {
    wheelContacts.clear();
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelContact c;
        if (SuspendWheel(*wheels[i], dt, c)) wheelContacts.push_back(c);
    }
    for (WheelContact& c : wheelContacts) PrepareTyre(c, dt);
    for (int k = 0; k < kTyreIterations; ++k)
        for (WheelContact& c : wheelContacts) SolveTyre(c);
    for (WheelContact& c : wheelContacts) FinishTyre(c);
}

bool WorldImpl::SuspendWheel(WheelCollider& w, float dt, WheelContact& c) {
    const Object& o = w.GetObject();
    c.wheel = &w;
    c.radius = std::max(w.radius, 1e-3f);
    c.inertia = std::max(0.5f * w.mass * c.radius * c.radius, 1e-4f);
    w.grounded_ = false;
    w.hit_ = {};

    BodyRec* b = FindBodyFor(o);
    if (!b || !b->inWorld || b->kinematic) {
        DriveSpin(w, c.inertia, dt);
        return false;
    }
    btRigidBody& body = *b->body;
    c.body = &body;

    const Quat rotation = Normalize(o.Rotation());
    const btVector3 from = ToBt(o.Position());
    const btVector3 down = ToBt(rotation * -Vec3::Up());
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float length = travel + c.radius;
    RayResult ray;
    if (!CastRay(from, from + down * length, 0xffffffffu, true, &body, ray)) {
        DriveSpin(w, c.inertia, dt);
        return false;
    }
    c.point = ray.point;
    c.normal = ray.normal;
    c.rec = ray.rec;
    // A dynamic ground takes the reaction; a kinematic one only lends its velocity.
    c.groundBody = btRigidBody::upcast(ray.object);
    c.ground = c.groundBody && !c.groundBody->isStaticOrKinematicObject() ? const_cast<btRigidBody*>(c.groundBody)
                                                                          : nullptr;
    const Quat steered = rotation * Quat::AngleAxis(w.steerAngle, Vec3::Up());
    c.forward = ToBt(steered * Vec3::Forward());
    c.forward -= c.normal * c.normal.dot(c.forward);
    if (c.forward.length2() < 1e-8f) return false;
    c.forward.normalize();
    c.side = c.normal.cross(c.forward).normalized();

    // Compression speed along the ground's normal: measured along the ray,
    // a pitched bike would read its forward speed as compression.
    const float compression = length - ray.fraction * length;
    const float compressionSpeed = -c.RelativeVelocity().dot(c.normal);
    const float invNormal = c.InverseMass(c.normal);
    // The damper never more than stops the compression within the step, so
    // light bodies on stiff dampers stay stable.
    const float damper = std::min(w.damper, 1.0f / (invNormal * dt));
    c.load = std::max(0.0f, w.spring * compression + damper * compressionSpeed);
    c.Apply(c.normal * (c.load * dt));
    if (compression > travel) {
        // Bottomed out: the stop takes whatever compression speed is left.
        const float left = -c.RelativeVelocity().dot(c.normal);
        if (left > 0) c.Apply(c.normal * (left / invNormal));
    }
    return true;
}

void WorldImpl::PrepareTyre(WheelContact& c, float dt) {
    WheelCollider& w = *c.wheel;
    btRigidBody& body = *c.body;
    // Forces the Bullet step is about to add (gravity, game forces) count
    // toward the slip, so a bike parked on a slope does not creep.
    c.predictedLinear = (body.getTotalForce() * body.getInvMass() + body.getGravity() * body.getLinearFactor()) * dt;
    c.predictedAngular = body.getInvInertiaTensorWorld() * body.getTotalTorque() * dt;

    // Slips are the state at the start of the step; motor, brake and tyre
    // then act on the spin together within it.
    const btVector3 v = c.PredictedVelocity();
    const float forwardSpeed = v.dot(c.forward);
    const float sideSpeed = v.dot(c.side);
    const float speedScale = std::max(std::fabs(forwardSpeed), 1.0f);
    c.forwardSlip = (w.spin_ * c.radius - forwardSpeed) / speedScale;
    c.sideSlip = sideSpeed / speedScale;
    const float still = Clamp01(1 - std::sqrt(forwardSpeed * forwardSpeed + sideSpeed * sideSpeed) / kStillGroundSpeed);
    c.forwardLimit = GripLimit(w.forwardFriction, c.forwardSlip) * c.load * dt;
    c.sideLimit = GripLimit(w.sidewaysFriction, c.sideSlip) * c.load * dt;
    c.forwardCompliance = Compliance(w.forwardFriction, c.load, speedScale, still, dt);
    c.sideCompliance = Compliance(w.sidewaysFriction, c.load, speedScale, still, dt);

    c.brakeLeft = DriveSpin(w, c.inertia, dt);
    c.held = c.brakeLeft > 0;
    c.forwardInvMass = c.InverseMass(c.forward) + (c.held ? 0.0f : c.radius * c.radius / c.inertia);
    c.sideInvMass = c.InverseMass(c.side);
}

// One Gauss-Seidel pass of the two tyre constraints: the slip speed, less
// what the tyre's compliance allows for the impulse so far, is driven to
// zero, the accumulated impulse kept within the grip limit.
void WorldImpl::SolveTyre(WheelContact& c) {
    WheelCollider& w = *c.wheel;
    if (c.forwardCompliance >= 0) {
        const float spin = c.held ? 0.0f : w.spin_;
        const float slipSpeed = spin * c.radius - c.PredictedVelocity().dot(c.forward);
        const float delta = (slipSpeed - c.forwardImpulse * c.forwardCompliance) / (c.forwardInvMass + c.forwardCompliance);
        const float total = std::clamp(c.forwardImpulse + delta, -c.forwardLimit, c.forwardLimit);
        const float applied = total - c.forwardImpulse;
        c.forwardImpulse = total;
        c.Apply(c.forward * applied);
        if (!c.held) w.spin_ -= applied * c.radius / c.inertia;
    }
    if (c.sideCompliance >= 0) {
        const float sideSpeed = c.PredictedVelocity().dot(c.side);
        const float delta = (sideSpeed - c.sideImpulse * c.sideCompliance) / (c.sideInvMass + c.sideCompliance);
        const float total = std::clamp(c.sideImpulse + delta, -c.sideLimit, c.sideLimit);
        c.Apply(c.side * -(total - c.sideImpulse));
        c.sideImpulse = total;
    }
}

void WorldImpl::FinishTyre(WheelContact& c) {
    WheelCollider& w = *c.wheel;
    if (c.held) {
        // The brake holds the wheel as long as it can take the tyre's pull.
        const float reaction = c.forwardImpulse * c.radius;
        if (std::fabs(reaction) > c.brakeLeft)
            w.spin_ -= std::copysign(std::fabs(reaction) - c.brakeLeft, reaction) / c.inertia;
    }
    w.grounded_ = true;
    w.hit_.point = FromBt(c.point);
    w.hit_.normal = FromBt(c.normal);
    w.hit_.forwardSlip = c.forwardSlip;
    w.hit_.sidewaysSlip = c.sideSlip;
    w.hit_.force = c.load;
    w.hit_.collider = c.rec->collider;
}

// ---- registration ---------------------------------------------------------------

void WorldImpl::AddWheel(WheelCollider& w) {
    if (w.link_.owner) return;
    w.link_.owner = this;
    wheels.push_back(&w);
}

void WorldImpl::RemoveWheel(WheelCollider& w) {
    if (!w.link_.owner) return;
    w.link_.Clear();
    w.grounded_ = false;
    w.hit_ = {};
    std::erase(wheels, &w);
}

}  // namespace physics_detail
}  // namespace engine
