#pragma once
// The ragdoll double that replaces a beaten enemy rider, and a small
// follower that sticks an object to a target.

#include <game/combat/ride_level.h>

#include <engine/physics.h>
#include <engine/render.h>

#include <vector>

namespace game {

/// On the double's root, which carries the double's own rigid body; made
/// from a template at the beaten rider's place and never removed.
class DummyPlayer : public engine::ComponentOf<DummyPlayer>, public LevelUser {
public:
    static constexpr const char* kTypeName = "DummyPlayer";
    static void RegisterOperations(engine::ComponentType& type);

    /// Impulse the spine gets when the ragdoll goes on, before scaling by the directions.
    static constexpr float kSpineImpulse = 300;
    /// Impulse the double's body gets when it falls.
    static constexpr float kFallImpulse = 10000;
    /// World height below which a double has fallen off the end of the road
    /// for good (the road pieces under it moved on ahead): it and its figure
    /// are switched off, out of sight, rather than fall for ever.
    static constexpr float kGoneHeight = -50;
    /// Depth behind the chase camera's plane, along its view, world units,
    /// past which a part (the double, or its figure once thrown off) is out
    /// of view for good (the camera looks ahead along a road that never comes
    /// back): the part is switched off, not destroyed. More than the double's
    /// own length, so no end of it can still show at the edge of the view.
    static constexpr float kOutOfView = 5;

    /// The ragdoll figure; the rigid bodies and colliders below it are the ragdoll.
    engine::Object* rider = nullptr;
    /// The ragdoll's spine body.
    engine::RigidBody* spine = nullptr;
    /// The double's bike mesh; its texture follows the level range.
    engine::MeshRenderer* dummyBikeTextureChange = nullptr;
    /// A root object of the scene the figure is moved under when it comes off
    /// the double (the scene's top level: it keeps the identity pose).
    engine::Object* detachedParent = nullptr;

    /// Ragdoll on and the figure off the bike; the double's body thrown forward and up.
    void Fall();
    /// True switches the ragdoll on (bodies dynamic, colliders on) and pushes the spine.
    void DisableRagdoll(bool active);

    /// Creation: skin by level range, ragdoll off, Fall scheduled 1 s later.
    void OnCreate() override;
    /// Switches the double and its figure off once the double has fallen
    /// below kGoneHeight. Otherwise each part goes on its own once it is out
    /// of view behind the chase camera (every body of it more than
    /// kOutOfView behind): the figure first, or the double with a figure
    /// still on it or already off.
    void OnFrameStep(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void CollectRagdoll();
    bool FigureApart() const;
    // How far `o` lies behind the camera's plane (negative: in front of it).
    float DepthBehind(const engine::Object& o) const;
    // The same for the nearest of the figure's bodies.
    float FigureDepthBehind() const;
    void SwitchOff();
    // The chase camera's object, found when the double is made; null without one.
    const engine::Object* viewer_ = nullptr;
    std::vector<engine::RigidBody*> bodies_;
    std::vector<engine::Collider*> colliders_;
};

/// Moves its object to Target every frame; the first time, unless Dummy,
/// also makes the object's body dynamic and hangs it on Target's fixed joint.
class DummyPosition : public engine::ComponentOf<DummyPosition> {
public:
    static constexpr const char* kTypeName = "DummyPosition";
    /// The object followed; its FixedJoint takes this object's body.
    engine::Object* Target = nullptr;
    /// Only follow, never attach.
    bool Dummy = false;

    /// The one-time attachment was done.
    bool IsAttached() const { return test_; }

    void OnFrameStep(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    bool test_ = false;
};

}  // namespace game
