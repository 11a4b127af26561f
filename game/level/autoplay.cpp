#include <game/level/autoplay.h>

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/story/story_boards.h>

#include <engine/input.h>
#include <engine/physics.h>
#include <engine/ui.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kLookAhead = 90;     // world units the bot looks down the road
constexpr float kHalfLane = 1.9f;    // a body this close to a lane centre blocks it
constexpr float kSpeedToUnits = 1 / 2.7f;

engine::Button* FindButton(engine::World& world, const char* name) {
    engine::Object* o = world.Find(name);
    return o ? o->Get<engine::Button>() : nullptr;
}
}  // namespace

void Autoplay::ScanAhead(const engine::Object& bikeRoot) {
    // A level holds thousands of components and few bodies: find the bodies
    // once, and again only when components came or went.
    if (bodiesVersion_ != world_.ComponentsVersion()) {
        bodiesVersion_ = world_.ComponentsVersion();
        bodies_.clear();
        for (engine::Component* c : world_.LiveComponents())
            if (auto* body = dynamic_cast<const engine::RigidBody*>(c)) bodies_.push_back(body);
    }
    const float bikeZ = bikeRoot.Position().z;
    ahead_.clear();
    for (const engine::RigidBody* body : bodies_) {
        if (!body->IsActiveAndEnabled()) continue;
        const engine::Object& o = body->GetObject();
        if (bikeRoot.IsAncestorOf(o)) continue;
        engine::Vec3 p = o.Position();
        float ahead = p.z - bikeZ;
        if (ahead < -4 || ahead > kLookAhead) continue;
        ahead_.push_back({p.x, std::max(ahead, 0.0f)});
    }
}

float Autoplay::Clearance(float laneX) const {
    float nearest = kLookAhead;
    for (const Obstacle& o : ahead_)
        if (std::fabs(o.x - laneX) <= kHalfLane) nearest = std::min(nearest, o.ahead);
    return nearest;
}

void Autoplay::Press(engine::Button* button, bool down) {
    if (!button) return;
    if (down) button->PointerDown();
    else button->PointerUp();
}

void Autoplay::Update() {
    GameManager* gm = GameManager::instance;
    engine::Scene* scene = world_.ActiveScene();
    if (!enabled || !gm || !scene || gm->IsDestroyed() || gm->GetObject().GetScene() != scene || !gm->Bike_Control)
        return;
    if (boundTo_ != gm) {
        // A new level: find its buttons once.
        boundTo_ = gm;
        closeHelp_ = FindButton(world_, "CloseHelpButton");
        boost_ = FindButton(world_, "BoostButton");
        brake_ = FindButton(world_, "BrakeButton");
        boostHeld_ = brakeHeld_ = false;
        lane_ = 1;
        laneTimer_ = 0;
    }
    if (gm->HelpPanel && gm->HelpPanel->ActiveInHierarchy()) {
        if (closeHelp_ && closeHelp_->IsPressable()) closeHelp_->Click();
        return;
    }
    // Read the story like a player: press each board's OK and Continue as they come.
    if (PressStoryButton(*gm)) return;
    if (world_.GetTime().timeScale == 0) return;

    BikeControl& bike = *gm->Bike_Control;
    engine::Object& root = bike.GetObject();
    const engine::Vec3 pos = root.Position();
    const engine::Vec3 vel = bike.Body() ? bike.Body()->Velocity() : engine::Vec3{};
    const float speedUnits = bike.speed * kSpeedToUnits;

    // Keep the lane unless something blocks it within the distance needed to
    // react; then take the clearest lane, preferring the nearer ones.
    laneTimer_ = std::max(0.0f, laneTimer_ - world_.GetTime().unscaledDeltaTime);
    const float react = std::max(25.0f, speedUnits * 1.6f);
    ScanAhead(root);
    const float own = Clearance(kLanes[lane_]);
    if (own < react && laneTimer_ == 0) {
        int best = lane_;
        float bestScore = own;
        for (int i = 0; i < 4; ++i) {
            float score = Clearance(kLanes[i]) - 4.0f * std::abs(i - lane_);
            if (score > bestScore + 5) {
                best = i;
                bestScore = score;
            }
        }
        if (best != lane_) {
            lane_ = best;
            laneTimer_ = 1.0f;  // settle into the new lane before changing again
        }
    }

    // Tilt toward the lane centre, damped by the sideways speed and the heading.
    const float error = kLanes[lane_] - pos.x;
    const float heading = root.Forward().x;
    const float tilt = std::clamp(0.12f * error - 0.09f * vel.x - 1.2f * heading, -1.0f, 1.0f);
    world_.GetInput().acceleration.x = tilt;

    // Brake only when the own lane is blocked close ahead.
    const bool brake = Clearance(kLanes[lane_]) < std::max(8.0f, speedUnits * 0.6f);
    if (brake != brakeHeld_) {
        Press(brake_, brake);
        brakeHeld_ = brake;
    }

    // Boost on a clear road with a meter worth spending; let go when it is spent.
    const bool boost = !brake && gm->Nitro > (boostHeld_ ? 0.0f : 0.6f) && own >= kLookAhead * 0.8f &&
                       std::fabs(error) < 1.5f;
    if (boost != boostHeld_) {
        Press(boost_, boost);
        boostHeld_ = boost;
    }
}

}  // namespace game
