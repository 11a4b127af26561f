/*
 * Runs a ragdoll double from the moment it is made until it is out of play. OnCreate gathers the
 * bodies and colliders below the figure and holds them still, then schedules Fall, which frees
 * them, pushes them and re-parents the figure. The frame step then switches off whatever has
 * dropped or been left behind. The gathered lists still reach the figure's parts after it has left
 * the double.
 */
#include <game/combat/dummy_player.h>

#include <game/combat/traffic_car.h>

#include <engine/world.h>

#include <algorithm>
#include <limits>

namespace game {

using engine::Quat;
using engine::Vec3;

void DummyPlayer::RegisterOperations(engine::ComponentType& type) {
    type.Add("Fall", &DummyPlayer::Fall);
    type.Add("DisableRagdoll", &DummyPlayer::DisableRagdoll);
}

void DummyPlayer::OnCreate() {
    ApplyLevelTexture(dummyBikeTextureChange, VX_TarvoProperties::Get().allDummyBikeTextures,
                      ">>>>>>>>>>>> Dummy BIKE CHNG textures", level);
    // The lists must be filled first: DisableRagdoll works only through them and would otherwise
    // leave the figure's bodies untouched.
    CollectRagdoll();
    if (engine::Object* viewer = level ? level->Viewer() : nullptr) viewer_ = viewer;
    DisableRagdoll(false);
    Invoke(&DummyPlayer::Fall, "Fall", 1);
}

void DummyPlayer::CollectRagdoll() {
    bodies_.clear();
    colliders_.clear();
    if (!rider) return;
    rider->GetAllInChildren(bodies_);
    rider->GetAllInChildren(colliders_);
}

void DummyPlayer::DisableRagdoll(bool active) {
    for (engine::RigidBody* body : bodies_) body->isKinematic = !active;
    for (engine::Collider* collider : colliders_) collider->SetEnabled(active);
    // The bodies are dynamic by now, so the impulse can move the spine. With the double upright it
    // is 300 × (−0.3, 0.2, 1) = (−90, 60, 300) in world axes; only the upward part follows the
    // double's tilt.
    if (active && spine)
        spine->AddForce(kSpineImpulse * (Vec3::Forward() - 0.3f * Vec3::Right() + 0.2f * GetObject().Up()),
                        engine::ForceMode::Impulse);
}

void DummyPlayer::Fall() {
    DisableRagdoll(true);
    engine::Object& self = GetObject();
    if (auto* body = self.Get<engine::RigidBody>()) {
        body->isKinematic = false;
        body->AddForce(kFallImpulse * (Vec3::Up() + 2.0f * Vec3::Forward() - 0.2f * Vec3::Right()),
                       engine::ForceMode::Impulse);
    }
    // Only the heading survives; pitch and roll go to zero. This comes before the re-parenting, so
    // a figure still on the double turns with it.
    self.SetRotation(Quat::Euler(0, self.EulerAngles().y, 0));
    if (rider && detachedParent && rider->Parent() != detachedParent) rider->SetParent(detachedParent, true);
}

void DummyPlayer::OnFrameStep(float) {
    // Nothing sees or meets a part down there or behind the camera, and a
    // body falling for ever, or riding on a car, never rests: each one would
    // cost every physics step for the rest of the level.
    engine::Object& self = GetObject();
    if (self.Position().y < kGoneHeight) {
        SwitchOff();
        return;
    }
    if (!viewer_ || !viewer_->ActiveInHierarchy()) return;
    const bool figureOn = FigureApart() && rider->ActiveSelf();
    if (figureOn && FigureDepthBehind() > kOutOfView) rider->SetActive(false);
    // The figure's own check runs here: the double waits for a figure still in view.
    if (DepthBehind(self) > kOutOfView && !(FigureApart() && rider->ActiveSelf())) SwitchOff();
}

bool DummyPlayer::FigureApart() const {
    const engine::Object& self = GetObject();
    return rider && rider != &self && !self.IsAncestorOf(*rider);
}

float DummyPlayer::DepthBehind(const engine::Object& o) const {
    // With the camera at z 100 looking along +z and the object at z 92, the dot product is −8 and
    // the depth 8, past kOutOfView. Callers check viewer_ first.
    return -Dot(o.Position() - viewer_->Position(), viewer_->Forward());
}

float DummyPlayer::FigureDepthBehind() const {
    // The figure's own object stays where it came off; its bodies move.
    float nearest = bodies_.empty() ? DepthBehind(*rider) : std::numeric_limits<float>::max();
    for (const engine::RigidBody* body : bodies_) nearest = std::min(nearest, DepthBehind(body->GetObject()));
    return nearest;
}

void DummyPlayer::SwitchOff() {
    engine::Object& self = GetObject();
    if (FigureApart()) rider->SetActive(false);
    self.SetActive(false);
}

void DummyPlayer::OnCloned(const engine::CloneMap& map) {
    rider = map.Remap(rider);
    spine = map.Remap(spine);
    dummyBikeTextureChange = map.Remap(dummyBikeTextureChange);
}

// ---- DummyPosition -------------------------------------------------------------------

void DummyPosition::OnFrameStep(float) {
    if (!Target) return;
    engine::Object& self = GetObject();
    auto* body = self.Get<engine::RigidBody>();
    // Runs once, whether or not Target has a FixedJoint. The object is moved onto Target before
    // the joint takes its body, so the two are joined where they coincide.
    if (body && !test_ && !Dummy) {
        test_ = true;
        self.SetPosition(Target->Position());
        body->isKinematic = false;
        if (auto* joint = Target->Get<engine::FixedJoint>()) joint->connectedBody = body;
        return;
    }
    self.SetPosition(Target->Position());
}

void DummyPosition::OnCloned(const engine::CloneMap& map) { Target = map.Remap(Target); }

}  // namespace game
