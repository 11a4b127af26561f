/*
 * Keeps a fixed set of vehicles in play by moving them instead of making new ones. OnStart finds
 * the camera, seeds the random numbers and builds either the traffic or the boss, both through
 * AddMember. In traffic levels the frame step compares each member's z with the camera's and hands
 * those out of range to ReAlignTraffic, which places them and tests for a clash. _trafficCars and
 * reAligned_ share one index, so they must grow and keep their order together.
 */
#include <game/combat/enemy_pooling.h>

#include <game/combat/traffic_car.h>

#include <engine/render.h>
#include <engine/world.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

namespace game {

using engine::Object;
using engine::Quat;
using engine::Vec3;

namespace {

// A box collider's box in its object's frame: centre ± half the size.
Vec3 ClosestPointOnBox(const engine::BoxCollider& box, Vec3 worldPoint) {
    // The clamp is done in the box's own frame, so a turned box works too. With centre 0 and half
    // size 1, local (3, 0.5, 0) gives (1, 0.5, 0); a point inside comes back unchanged.
    const Object& o = box.GetObject();
    const Vec3 local = o.InverseTransformPoint(worldPoint);
    const Vec3 half = box.size * 0.5f;
    const Vec3 clamped{std::clamp(local.x, box.center.x - half.x, box.center.x + half.x),
                       std::clamp(local.y, box.center.y - half.y, box.center.y + half.y),
                       std::clamp(local.z, box.center.z - half.z, box.center.z + half.z)};
    return o.TransformPoint(clamped);
}

bool BoxContains(const engine::BoxCollider& box, Vec3 worldPoint) {
    const Vec3 d = box.GetObject().InverseTransformPoint(worldPoint) - box.center;
    const Vec3 half = box.size * 0.5f;
    // A hair of slack: a point clamped onto a face must count as inside it.
    constexpr float kSlack = 1e-4f;
    return std::fabs(d.x) <= half.x + kSlack && std::fabs(d.y) <= half.y + kSlack && std::fabs(d.z) <= half.z + kSlack;
}

Object* MainCamera(const engine::World& world) {
    for (engine::Component* c : world.LiveComponents())
        if (dynamic_cast<engine::Camera*>(c) && c->IsActiveAndEnabled()) return &c->GetObject();
    return nullptr;
}

}  // namespace

void EnemyPooling::RegisterOperations(engine::ComponentType& type) {
    type.Add("CreateTraffic", &EnemyPooling::CreateTraffic);
    type.Add("AnimateTraffic", &EnemyPooling::AnimateTraffic);
}

void EnemyPooling::OnStart() {
    // Order matters here: PlaceBoss measures from the camera, and both branches draw random
    // numbers that must come from the fresh seed.
    reference = MainCamera(GetWorld());
    TrafficRandom().seed(randomSeed + static_cast<uint32_t>(level ? level->SelectedLevel() : 0));
    if (level && level->IsBossFight()) PlaceBoss();
    else CreateTraffic();
}

void EnemyPooling::OnFrameStep(float) {
    if (!(level && level->IsBossFight())) AnimateTraffic();
}

VX_TrafficCar& EnemyPooling::AddMember(const Object& original, Vec3 position, Quat rotation) {
    Object& copy = GetWorld().Instantiate(original, position, rotation);
    copy.SetName("TrafficBike");
    auto* vehicle = copy.Get<VX_TrafficCar>();
    assert(vehicle && "a traffic template carries a VX_TrafficCar on its root");
    // Lane changes steer toward the pool's lanes unless the template has its own.
    if (vehicle->lines.empty()) vehicle->lines = lines;
    _trafficCars.push_back(vehicle);
    // The reset message goes out by name; its receivers are found once here.
    std::vector<engine::BoundOperation> receivers;
    for (const auto& c : copy.Components())
        if (const engine::Operation* op = c->Type().Find("OnReAligned")) receivers.push_back({c.get(), op});
    reAligned_.push_back(std::move(receivers));
    return *vehicle;
}

void EnemyPooling::CreateTraffic() {
    for (const TrafficCars& entry : trafficCars) {
        if (!entry.trafficCar) continue;
        const Object& original = *entry.trafficCar;
        for (int i = 0; i < entry.frequence; ++i) {
            // With the camera at z 0, a copy starting at z 300 is out of range and gets placed by
            // the first AnimateTraffic; one at z 150 stays switched off until the camera passes z
            // 250.
            const Vec3 position = original.Position() + Vec3::Forward() * static_cast<float>(TrafficRandomInt(0, 499));
            AddMember(original, position, original.Rotation()).GetObject().SetActive(false);
        }
    }
}

void EnemyPooling::PlaceBoss() {
    if (trafficCars.empty() || !trafficCars[0].trafficCar) return;
    const TrafficCars& entry = trafficCars[0];
    const std::optional<int> health = level ? level->BossHealth() : std::nullopt;
    const Object& original = *entry.trafficCar;
    for (int i = 0; i < entry.frequence; ++i) {
        VX_TrafficCar& boss = AddMember(original, original.Position(), original.Rotation());
        if (health) {
            boss.Health = *health;
            boss.DefaultHealth = static_cast<float>(boss.Health);
        }
        boss.GetObject().SetActive(false);
    }
    if (_trafficCars.empty()) return;
    VX_TrafficCar& boss = *_trafficCars.front();
    Object& o = boss.GetObject();
    if (!o.ActiveSelf()) o.SetActive(true);
    boss.currentLine = 1;
    const float cameraZ = reference ? reference->Position().z : 0;
    Place(boss, o.Position().y - 0.1f, cameraZ + static_cast<float>(TrafficRandomInt(10, 14)));
    if (CheckIfClipping(boss.triggerCollider)) o.SetActive(false);
}

void EnemyPooling::AnimateTraffic() {
    if (!reference) return;
    const float cameraZ = reference->Position().z;
    for (VX_TrafficCar* vehicle : _trafficCars) {
        const float z = vehicle->GetObject().Position().z;
        // With the camera at z 500, members from z 400 to 700 are left alone; those at 399 or 701
        // are placed again.
        if (cameraZ > z + kBehind || cameraZ < z - kAhead) ReAlignTraffic(*vehicle);
    }
}

void EnemyPooling::ReAlignTraffic(VX_TrafficCar& vehicle) {
    Object& o = vehicle.GetObject();
    if (!o.ActiveSelf()) o.SetActive(true);
    vehicle.currentLine = 1;
    const float cameraZ = reference ? reference->Position().z : 0;
    // A draw of 350 lies beyond kAhead, so the next AnimateTraffic places the vehicle again unless
    // the camera has come within 200 of it.
    Place(vehicle, o.Position().y, cameraZ + static_cast<float>(TrafficRandomInt(100, 399)));
    if (CheckIfClipping(vehicle.triggerCollider)) {
        // The vehicle stays where it landed, switched off, and gets another try only once it is
        // out of range again.
        o.SetActive(false);
        return;
    }
    // Cars spread from the placement lane over the whole road, as on a
    // highway; the riders stay in it, where the player meets them.
    if (!vehicle.isBike && !vehicle.lines.empty())
        vehicle.HeadForLine(TrafficRandomInt(0, static_cast<int>(vehicle.lines.size()) - 1));
}

void EnemyPooling::Place(VX_TrafficCar& vehicle, float y, float z) {
    Object& o = vehicle.GetObject();
    // Without a second lane marker the vehicle keeps its x.
    const float x = lines.size() > 1 && lines[1] ? lines[1]->Position().x : o.Position().x;
    o.SetPosition({x, y, z});
    o.SetRotation(Quat::Identity());
    const auto member = std::find(_trafficCars.begin(), _trafficCars.end(), &vehicle);
    // ReAlignTraffic is public and can be given a vehicle outside the pool; that one has no entry
    // in reAligned_, so its message goes out by name.
    if (member == _trafficCars.end()) {
        o.SendMessage("OnReAligned");
        return;
    }
    for (const engine::BoundOperation& op : reAligned_[member - _trafficCars.begin()]) op.Call();
}

bool EnemyPooling::CheckIfClipping(const engine::BoxCollider* volume) const {
    if (!volume) return false;
    const Object& volumeObject = volume->GetObject();
    const Vec3 point = volumeObject.Position();
    for (const VX_TrafficCar* member : _trafficCars) {
        if (member->isBike) continue;
        const Object& o = member->GetObject();
        if (o.IsAncestorOf(volumeObject) || !o.ActiveSelf() || !member->triggerCollider) continue;
        // Takes the point of the other box nearest to this volume's object and asks whether the
        // volume contains it. Along z, with the object at 10 and its volume from 7 to 13, a box
        // from 12 to 16 gives 12 and clashes; one from 14 to 18 gives 14 and does not.
        if (BoxContains(*volume, ClosestPointOnBox(*member->triggerCollider, point))) return true;
    }
    return false;
}

}  // namespace game
