/*
 * Moves the rider between two states, seated and ragdoll, with timer deciding which applies. Fall
 * marks the bike as crashed and starts the timer; OnFrameStep counts it down, and while it is 0
 * PutBackOnBike and SetParameters run each frame. OnCreate has to come first, because it gathers
 * the bodies, colliders and seat poses that both states work on. The crash flag lives on the
 * bike's script, where the probes and DestroyPlayer test it so that one fall does not start
 * another.
 */
#include <game/combat/bike_animation.h>

#include <game/combat/animator.h>
#include <game/combat/bike_control.h>

#include <engine/world.h>

#include <algorithm>

namespace game {

using engine::Object;
using engine::Quat;
using engine::Vec3;

void BikeAnimation::RegisterOperations(engine::ComponentType& type) {
    type.Add("DisableRagdoll", &BikeAnimation::DisableRagdoll);
    type.Add("DestroyPlayer", &BikeAnimation::DestroyPlayer);
    type.Add("HitNow", &BikeAnimation::HitNow);
}

void BikeAnimation::OnCreate() {
    if (WeaponLeft) WeaponLeft->SetActive(false);
    if (WeaponRight) WeaponRight->SetActive(false);
    if (WeaponBack) WeaponBack->SetActive(true);

    Object& self = GetObject();
    // Relative to the parent, so this pose fits only under the seat; PutBackOnBike writes it back
    // after reparenting the rider.
    seatPosition_ = self.LocalPosition();
    seatRotation_ = self.LocalRotation();

    bodies_.clear();
    colliders_.clear();
    partPoses_.clear();
    if (player) {
        player->GetAllInChildren(bodies_);
        player->GetAllInChildren(colliders_);
    }
    // Taken while the parts still sit in their seated pose; once the ragdoll has moved them it
    // could not be recovered.
    for (engine::RigidBody* body : bodies_) {
        Object& part = body->GetObject();
        partPoses_.push_back({&part, part.LocalPosition(), part.LocalRotation()});
    }

    DisableRagdoll(true);
    BikeScript = myBike ? myBike->Get<BikeControl>() : nullptr;
    if (myBike) startPosition_ = myBike->Position();
    animator = player ? player->Get<Animator>() : nullptr;
}

void BikeAnimation::DisableRagdoll(bool active) {
    // A kinematic body ignores forces and follows its transform, hence the inversion: true here
    // hands the parts over to physics.
    for (engine::RigidBody* body : bodies_) body->isKinematic = !active;
    for (engine::Collider* collider : colliders_) collider->SetEnabled(active);
}

void BikeAnimation::DrawWeapon(Object* weapon) {
    ikActive = false;
    if (weapon) weapon->SetActive(true);
    if (WeaponBack) WeaponBack->SetActive(false);
}

void BikeAnimation::StowWeapons() {
    ikActive = true;
    if (WeaponLeft) WeaponLeft->SetActive(false);
    if (WeaponRight) WeaponRight->SetActive(false);
    if (WeaponBack) WeaponBack->SetActive(true);
}

bool BikeAnimation::IsAttached() const { return myBike && myBike->IsAncestorOf(GetObject()); }

// The comparison is strict: a bike at exactly -10 still counts as on the road, one at -10.1 does
// not.
bool BikeAnimation::IsOffRoad() const { return BikeScript && BikeScript->GetObject().Position().y < kOffRoadHeight; }

engine::Vec3 BikeAnimation::BodyPosition() const {
    return bodies_.empty() ? GetObject().Position() : bodies_.front()->GetObject().Position();
}

void BikeAnimation::HitNow() {
    if (animator) animator->SetTrigger(RiderAnimationIds::Get().Hit);
}

void BikeAnimation::DestroyPlayer() {
    // Without a bike script there is no crash flag to test, so the fall goes ahead.
    if (BikeScript && BikeScript->crash) return;
    Fall();
}

void BikeAnimation::Fall() {
    // Sounds and detaching belong to leaving the seat, so a rider who is already off the bike
    // skips them, while the ragdoll, flag and timer below are still set.
    if (IsAttached()) {
        if (crashSound) crashSound->Play();
        if (bikerSound) bikerSound->Play();
        if (fallenParent) GetObject().SetParent(fallenParent, true);
    }
    DisableRagdoll(true);
    if (animator) animator->SetEnabled(false);
    if (BikeScript) BikeScript->crash = true;
    // Starts the countdown afresh. With RestTime at 0, a fall begun in OnFrameStep would end in
    // that same frame, since the timer test comes after the probes.
    timer = RestTime;

    if (level) level->Post({RideEventKind::RiderFell});
}

void BikeAnimation::OnFrameStep(float dt) {
    timer = engine::MoveTowards(timer, 0, dt);

    // The crash probe: an obstacle just ahead at speed throws the rider off.
    if (BikeScript && eventPoint && !BikeScript->crash && BikeScript->speed > 50) {
        // On the ground the ray follows the probe's forward axis. In the air it dips by 0.25 for
        // each 1 ahead, about 14 degrees, to meet what the bike is coming down on.
        const Vec3 direction =
            BikeScript->grounded ? eventPoint->Forward() : eventPoint->TransformDirection({0, -0.25f, 1});
        engine::RayHit hit;
        // The ray is 1 unit long. Trigger volumes are passed over, and so are colliders below
        // myBike, which include the seated rider's own.
        if (GetWorld().Physics().RayCast(eventPoint->Position(), direction, 1, hit) && !hit.collider->isTrigger &&
            !(myBike && myBike->IsAncestorOf(hit.collider->GetObject())))
            Fall();
    }
    // The last guard: a bike that has left the road has nothing under it and
    // would fall for ever with the level still running.
    if (BikeScript && !BikeScript->crash && IsOffRoad()) Fall();

    // Holds on every seated frame, not just at the end of a fall. A fall begun above has already
    // set the timer to RestTime, so normally this is skipped until the rest is over.
    if (timer == 0) {
        PutBackOnBike();
        SetParameters(dt);
    }
}

// Runs each frame while seated, so the costlier steps are guarded: parts are restored only when
// the parent changes, and the bike is moved only while crash is set.
void BikeAnimation::PutBackOnBike() {
    if (animator) animator->SetEnabled(true);
    DisableRagdoll(false);

    Object& self = GetObject();
    Object* seat = BikeScript ? BikeScript->bikeSetting.MainBody : nullptr;
    if (seat && self.Parent() != seat) {
        self.SetParent(seat, false);
        // The fall moved the ragdoll's parts; they sit as they did on the seat again.
        for (const PartPose& p : partPoses_) {
            // The bodies were made kinematic above, so physics does not pull the parts away from
            // the poses written here.
            p.part->SetLocalPosition(p.position);
            p.part->SetLocalRotation(p.rotation);
        }
    }
    // Written only when it differs: an unchanged pose would still count as a move.
    if (!(self.LocalPosition() == seatPosition_)) self.SetLocalPosition(seatPosition_);
    if (!(self.LocalRotation() == seatRotation_)) self.SetLocalRotation(seatRotation_);

    if (BikeScript && BikeScript->crash) {
        // Clearing the flag makes the move to the checkpoint happen once per fall and arms the
        // crash probe again.
        BikeScript->crash = false;
        Object& bike = BikeScript->GetObject();
        bike.SetRotation(Quat::Identity());
        const float z = level ? level->RespawnZ() : 0;
        // Tested before the bike is moved, because it reads the bike's current height. A bike at y
        // -12 takes the starting x and height, while one that crashed at y 0.5 keeps its own x and
        // height; both get the checkpoint's z.
        if (IsOffRoad()) {
            // Its own x and height are nowhere near the road: back on it where
            // the level started it, at rest, or it would fall off again at once.
            bike.SetPosition({startPosition_.x, startPosition_.y, z});
            if (engine::RigidBody* body = BikeScript->Body()) {
                body->SetVelocity({});
                body->SetAngularVelocity({});
            }
        } else {
            const Vec3 p = bike.Position();
            bike.SetPosition({p.x, p.y, z});
        }
    }
}

void BikeAnimation::SetParameters(float dt) {
    if (!animator || !BikeScript) return;
    const RiderAnimationIds& ids = RiderAnimationIds::Get();
    const BikeControl& bike = *BikeScript;
    const bool rollingBack = bike.currentGear == 0 && bike.Backward;
    // Reverse is shown as a negative speed: 12 in gear 0 with Backward set becomes -12.
    animator->SetFloat(ids.speed, rollingBack ? -bike.speed : bike.speed);
    // Above 50 the lean follows the steering directly. At or below it, the value returns to 0 at
    // 10 per second, so a full 1 takes 0.1 s.
    right_ = bike.speed > 50 ? bike.steer : engine::MoveTowards(right_, 0, 10 * dt);
    animator->SetFloat(ids.right, right_);
    // Refilled on each grounded frame and drained in the air, so short hops do not flicker the
    // parameter. With dt 0.1 it goes 0.25, 0.15, 0.05, 0: still grounded for two airborne frames,
    // off on the third.
    groundedHold_ = bike.grounded ? kGroundedHold : std::max(0.0f, groundedHold_ - dt);
    animator->SetBool(ids.grounded, groundedHold_ > 0);
}

void BikeAnimation::OnCloned(const engine::CloneMap& map) {
    animator = map.Remap(animator);
    // Goes through the addresses of the fields so that each pointer is rewritten in place.
    // BikeScript is not in the list; OnCreate derives it from myBike.
    for (Object** o : {&ikPoints.rightHand, &ikPoints.leftHand, &ikPoints.rightFoot, &ikPoints.leftFoot, &player,
                       &eventPoint, &myBike, &WeaponLeft, &WeaponRight, &WeaponBack})
        *o = map.Remap(*o);
    crashSound = map.Remap(crashSound);
    bikerSound = map.Remap(bikerSound);
}

}  // namespace game
