/*
 * Drives the traffic vehicles and enemy bikes along the road's lines. Each physics step first
 * settles the wanted speed, then turns body and velocity towards the heading, and last advances
 * the lane change, whose steering angle takes effect on the next step. A car slows by `distance`,
 * which its front trigger volume measures and a repeating call resets to a free road; a bike
 * follows the player's position instead. A collision immobilizes the vehicle until OnReAligned
 * puts it back into driving state. Lamps and wheels are stepped per frame from the flags the
 * physics side sets.
 */
#include <game/combat/traffic_car.h>

#include <game/combat/animator.h>
#include <game/combat/bike_control.h>

#include <engine/log.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <bit>
#include <cmath>

namespace game {

using engine::Clamp;
using engine::Lerp;
using engine::Object;
using engine::Quat;
using engine::Vec3;

namespace {

// Spherical interpolation of vectors: the direction turns by the fraction t
// of the angle between them, the length moves linearly.
Vec3 SlerpVector(Vec3 a, Vec3 b, float t) {
    t = engine::Clamp01(t);
    const float la = engine::Length(a), lb = engine::Length(b);
    // A vector of almost no length has no direction to turn from or to, so it is blended in a
    // straight line. Damping the angular velocity towards zero takes this path.
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    const Vec3 da = a / la, db = b / lb;
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
    const float angle = std::acos(Clamp(engine::Dot(da, db), -1.0f, 1.0f));
    const float length = la + (lb - la) * t;
    if (angle < 1e-5f) return engine::Normalize(Lerp(da, db, t)) * length;
    Vec3 axis = engine::Cross(da, db);
    // Opposite directions: any axis across them turns one into the other.
    if (engine::Length(axis) < 1e-6f) axis = engine::Cross(da, std::fabs(da.x) < 0.9f ? Vec3::Right() : Vec3::Up());
    // Halfway from (0, 0, 10) to (20, 0, 0) the direction has turned 45 degrees and the length is
    // 15.
    return (Quat::AngleAxis(angle * t * engine::kRadToDeg, axis) * da) * length;
}

// Linear interpolation of rotations along the shorter way, renormalised.
Quat LerpRotation(Quat a, Quat b, float t) {
    t = engine::Clamp01(t);
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation; flipping b when the dot product is
    // negative avoids the long way round.
    const float s = dot < 0 ? -1.0f : 1.0f;
    return engine::Normalize(Quat{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                                  a.w + (s * b.w - a.w) * t});
}

void SetLayerBelow(Object& o, int layer) {
    o.SetLayer(layer);
    for (Object* child : o.Children()) SetLayerBelow(*child, layer);
}

}  // namespace

// ---- level textures and random numbers ------------------------------------------------

int LevelTextureEntry(int level) {
    // Levels 6 and 11 give entries 1 and 2; levels 5 and 16 give -1, which leaves the texture
    // alone.
    if (level >= 6 && level <= 10) return 1;
    if (level >= 11 && level <= 15) return 2;
    return -1;
}

// Shared by the lane choice, the top speed and the soundtrack draw, so an extra draw in one place
// shifts the results of those that follow.
std::mt19937& TrafficRandom() {
    static std::mt19937 random{1};
    return random;
}

int TrafficRandomInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(TrafficRandom()); }

float TrafficRandomFloat(float lo, float hi) {
    // The standard distribution leaves out its upper bound; moving that bound to the next float
    // lets hi itself come up.
    return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1))(TrafficRandom());
}

void ApplyLevelTexture(engine::MeshRenderer* renderer, const std::vector<std::string>& list, const char* logLine,
                       const RideLevel* level) {
    if (!renderer || !level) return;
    const int entry = LevelTextureEntry(level->SkinLevel());
    // The list may be shorter than the entry asks for: with two textures, level 11 changes
    // nothing.
    if (entry < 0 || entry >= static_cast<int>(list.size())) return;
    renderer->texture = list[entry];
    engine::LogDebug("{}", logLine);
}

// ---- VX_TrafficCar ---------------------------------------------------------------------

void VX_TrafficCar::RegisterOperations(engine::ComponentType& type) {
    type.Add("OnReAligned", &VX_TrafficCar::OnReAligned);
    type.Add("SpeedUp", &VX_TrafficCar::SpeedUp);
    type.Add("ChangeLines", &VX_TrafficCar::ChangeLines);
    type.Add("devilIconTrue", &VX_TrafficCar::devilIconTrue);
    type.Add("devilIconFalse", &VX_TrafficCar::devilIconFalse);
}

void VX_TrafficCar::OnCreate() {
    Object& self = GetObject();
    rigid = self.Get<engine::RigidBody>();
    desiredSpeed = 0;
    if (rigid) {
        rigid->drag = 1;
        rigid->angularDrag = 4;
        rigid->maxAngularVelocity = 2.5f;
    }
    // The engine's lamps are emissive meshes with no lighting or culling
    // settings of their own, so there is nothing to switch for them here.
    distance = kFreeRoad;
    // Has to be settled before BuildFrontVolume, which takes its measurements from this collider
    // and builds nothing without it.
    if (!bodyCollider) bodyCollider = self.GetInChildren<engine::BoxCollider>(true);
    if (!isBike) BuildFrontVolume();
    AddEngineSound();
    // The vehicle keeps its height and can turn only about the vertical axis, so a knock cannot
    // tip it over.
    if (rigid) rigid->constraints = engine::kFreezePositionY | engine::kFreezeRotationX | engine::kFreezeRotationZ;
    // The original top speed is kept apart because OnReAligned draws a new maximumSpeed from it;
    // drawing from the last result would let the speed creep up.
    _maximumSpeed = maximumSpeed;

    const VX_TarvoProperties& properties = VX_TarvoProperties::Get();
    // trafficCarsLayer is a bit mask and SetLayer takes an index: mask 256 gives layer 8. The
    // front volume is a child and gets this layer too, so its own layer must be set afterwards.
    SetLayerBelow(self, std::countr_zero(properties.trafficCarsLayer));
    if (triggerCollider) triggerCollider->GetObject().SetLayer(properties.trafficCarVolumeLayer);

    // Lamps stay where they are on the vehicle: their side is found once.
    signalSides_.clear();
    // A null lamp still adds an entry, because StepLamps reads signalSides_ with the index of
    // signalLights.
    for (engine::MeshRenderer* lamp : signalLights) {
        const float x = lamp ? self.InverseTransformPoint(lamp->GetObject().Position()).x : 0;
        signalSides_.push_back(x < 0 ? -1 : (x > 0 ? 1 : 0));
    }
}

void VX_TrafficCar::BuildFrontVolume() {
    if (!bodyCollider) return;
    const engine::BoxCollider& body = *bodyCollider;
    const Object& bodyObject = body.GetObject();
    Object& volume = GetWorld().CreateObject("TriggerVolume", &GetObject());
    volume.SetPosition(bodyObject.TransformPoint(body.center));
    volume.SetRotation(bodyObject.Rotation());
    volume.SetLocalScale(bodyObject.LocalScale());
    auto& box = volume.Add<engine::BoxCollider>();
    box.isTrigger = true;
    // For a body 4 long and centred on its object, the volume is 16 long and its centre lies 5
    // ahead. It reaches from 3 behind the body's centre to 13 in front, at one and a half times
    // the width.
    box.size = {body.size.x * 1.5f, body.size.y, body.size.z * 4};
    box.center = {body.center.x, 0, body.center.z + 1.5f * body.size.z - 1};
    triggerCollider = &box;
}

void VX_TrafficCar::AddEngineSound() {
    const CarCamera* camera = GetWorld().FindComponent<CarCamera>();
    Object& holder = GetWorld().CreateObject("Engine Sound", &GetObject());
    // The source sits above and behind the vehicle by the chase camera's own height and distance;
    // without a camera both offsets are 0.
    holder.SetLocalPosition({holder.LocalPosition().x, camera ? camera->height : 0, camera ? -camera->distance : 0});
    auto& source = holder.Add<engine::AudioSource>();
    source.clip = engineSound;
    source.loop = true;
    source.volume = 1;
    source.pitch = 1.5f;
    // Heard from the camera only when the vehicle is near it.
    source.spatial = true;
    source.minDistance = kEngineSoundMinDistance;
    source.maxDistance = kEngineSoundMaxDistance;
    // Plays again whenever the pool switches the vehicle back on.
    source.playOnAwake = true;
    source.Play();
    engineSoundSource = &source;
}

void VX_TrafficCar::OnStart() {
    Invoke(&VX_TrafficCar::RepeatSpeedUp, "SpeedUp", 4);
    if (isTrafficBike)
        ApplyLevelTexture(mainBodyBoss, VX_TarvoProperties::Get().allCharTextures, "###################changing textures",
                          level);
}

// Each run schedules the next, so `distance` is reset every 4 s. OnTriggerStay only writes it
// during an overlap, and without this reset a car would stay slow after the road ahead has
// cleared.
void VX_TrafficCar::RepeatSpeedUp() {
    SpeedUp();
    Invoke(&VX_TrafficCar::RepeatSpeedUp, "SpeedUp", 4);
}

void VX_TrafficCar::SpeedUp() { distance = kFreeRoad; }

void VX_TrafficCar::ChangeLines() {
    // A change under way is finished first. The side drawn may have no line, in which case
    // StepLaneChange drops the request.
    if (changingLines != ChangingLines::Straight) return;
    changingLines = TrafficRandomInt(0, 1) == 0 ? ChangingLines::Left : ChangingLines::Right;
}

void VX_TrafficCar::HeadForLine(int line) {
    // An index outside the lines becomes -1, which means no wish.
    wantedLine = line >= 0 && line < static_cast<int>(lines.size()) ? line : -1;
}

void VX_TrafficCar::devilIconTrue() {
    if (Object* marker = GetObject().Child(0)) marker->SetActive(true);
}

void VX_TrafficCar::devilIconFalse() {
    if (Object* marker = GetObject().Child(0)) marker->SetActive(false);
}

// Restarting spawnProtection gives the vehicle a fresh spell in which collisions do not stop it.
void VX_TrafficCar::OnReAligned() {
    immobilized = false;
    spawnProtection = 0;
    if (rigid) {
        rigid->SetVelocity({});
        rigid->SetAngularVelocity({});
    }
    signalsOn = SignalsOn::Off;
    changingLines = ChangingLines::Straight;
    wantedLine = -1;
    // With _maximumSpeed 40 the new top speed lies between 40 and 60.
    maximumSpeed = TrafficRandomFloat(_maximumSpeed, 1.5f * _maximumSpeed);
    distance = kFreeRoad;
}

// ---- frame step ----------------------------------------------------------------------

void VX_TrafficCar::OnFrameStep(float dt) {
    // Counted before the drawing test, because OnCollision depends on it even when nothing is
    // drawn.
    spawnProtection += dt;
    // Lamps and wheel spin are only seen.
    if (!GetWorld().Drawing()) return;
    StepLamps(dt);
    for (Object* wheel : wheelModels) {
        wheelRotation += desiredSpeed * 20 * dt;
        if (wheel) wheel->SetLocalRotation(Quat::AngleAxis(wheelRotation, Vec3::Right()));
    }
}

void VX_TrafficCar::StepLamps(float dt) {
    signalTimer += dt;
    // The blink has a period of one second, lit for its first half.
    if (signalTimer >= 1) signalTimer = 0;
    const bool blinkOn = signalTimer < 0.5f;
    for (size_t i = 0; i < signalLights.size(); ++i) {
        if (!signalLights[i]) continue;
        const int side = signalSides_[i];
        const bool lit = signalsOn == SignalsOn::All || (signalsOn == SignalsOn::Left && side < 0) ||
                         (signalsOn == SignalsOn::Right && side > 0);
        signalLights[i]->emissiveIntensity = lit && blinkOn ? 1.0f : 0.0f;
    }
    const float head = headlightsOn ? 0.5f : 0.0f;
    // With the headlights on, the brake lamps glow at 0.3 as tail lights and rise to 1 under
    // braking.
    const float brake = brakingOn ? 1.0f : (headlightsOn ? 0.3f : 0.0f);
    // Lamps fade rather than switch: at a 0.02 s frame each covers a fifth of the remaining
    // difference.
    for (engine::MeshRenderer* lamp : headLights)
        if (lamp) lamp->emissiveIntensity = Lerp(lamp->emissiveIntensity, head, 10 * dt);
    for (engine::MeshRenderer* lamp : brakeLights)
        if (lamp) lamp->emissiveIntensity = Lerp(lamp->emissiveIntensity, brake, 10 * dt);
}

// ---- physics step ----------------------------------------------------------------------

void VX_TrafficCar::OnPhysicsStep(float dt) {
    // Comes first, since the velocity below is built from desiredSpeed.
    StepSpeedTarget(dt);
    Object& self = GetObject();
    if (!immobilized) {
        const Quat heading = self.Rotation();
        // Setting an unchanged pose would still count as a move for the physics world.
        if (engine::Angle(heading, steeringAngle) > 1e-3f) self.SetRotation(LerpRotation(heading, steeringAngle, 3 * dt));
    }
    if (rigid) {
        // Velocity is eased towards the vehicle's forward direction, so after a turn the path
        // bends round instead of snapping to the new heading.
        rigid->SetVelocity(SlerpVector(rigid->Velocity(), self.Forward() * desiredSpeed, 3 * dt));
        rigid->SetAngularVelocity(SlerpVector(rigid->AngularVelocity(), {}, 10 * dt));
    }
    if (!immobilized) StepLaneChange();
}

void VX_TrafficCar::StepSpeedTarget(float dt) {
    const bool bossLevel = level && level->IsBossFight();
    if (isBike) {
        if (bossLevel) devilIconTrue();
        else devilIconFalse();
    }
    if (immobilized) {
        desiredSpeed = Lerp(desiredSpeed, 0, dt);
        return;
    }
    if (!isBike) {
        // Stopped at a distance of 10 or less, half speed at 35, full speed from 60 on.
        desiredSpeed = maximumSpeed * engine::Clamp01((distance - 10) / 50);
        return;
    }
    const BikeControl* player = level ? level->Player() : nullptr;
    // Without a level or a player this is false, so an ordinary bike then drifts towards its lower
    // limit and a boss keeps its speed.
    const bool playerAhead = player && player->GetObject().Position().z > GetObject().Position().z;
    if (bossLevel) {
        // A boss behind the player gains 10 a second up to 150; once level or in front, he takes
        // his speed from the player's.
        if (playerAhead) desiredSpeed = Clamp(desiredSpeed + 10 * dt, 10.0f, 150.0f);
        else if (player) desiredSpeed = player->speed / 2.2f;
    } else {
        // The clamp also starts the bike: desiredSpeed begins at 0 and is lifted to 40 on the
        // first step. After that it drifts by only 0.1 a second.
        desiredSpeed = Clamp(desiredSpeed + (playerAhead ? 0.1f : -0.1f) * dt, 40.0f, 70.0f);
    }
}

void VX_TrafficCar::StepLaneChange() {
    const float x = GetObject().Position().x;
    // Without lines this is -1, and the range tests below then reject every change before `lines`
    // is indexed.
    const int last = static_cast<int>(lines.size()) - 1;
    switch (changingLines) {
        case ChangingLines::Straight:
            steeringAngle = Quat::Identity();
            // Compared anew after each change, so a distant line is reached one at a time: from 3
            // to 1 the vehicle goes by way of 2.
            if (wantedLine >= 0 && wantedLine <= last && wantedLine != currentLine)
                changingLines = wantedLine < currentLine ? ChangingLines::Left : ChangingLines::Right;
            break;
        case ChangingLines::Left: {
            if (currentLine <= 0 || currentLine - 1 > last) {
                changingLines = ChangingLines::Straight;
                break;
            }
            const float target = lines[currentLine - 1]->Position().x;
            // The line counts as reached within 0.5 of it: moving left to x = 3, the change ends
            // at 3.5. The heading straightens on the next step, in the Straight case.
            if (x > target + 0.5f) {
                steeringAngle = Quat::AngleAxis(-5, Vec3::Up());
                signalsOn = SignalsOn::Left;
            } else {
                signalsOn = SignalsOn::Off;
                --currentLine;
                changingLines = ChangingLines::Straight;
            }
            break;
        }
        case ChangingLines::Right: {
            if (currentLine < 0 || currentLine >= last) {
                changingLines = ChangingLines::Straight;
                break;
            }
            const float target = lines[currentLine + 1]->Position().x;
            // Mirrors the left case: moving right to x = 3, the change ends at 2.5.
            if (x < target - 0.5f) {
                steeringAngle = Quat::AngleAxis(5, Vec3::Up());
                signalsOn = SignalsOn::Right;
            } else {
                signalsOn = SignalsOn::Off;
                ++currentLine;
                changingLines = ChangingLines::Straight;
            }
            break;
        }
    }
}

// ---- contacts ----------------------------------------------------------------------------

void VX_TrafficCar::OnTriggerStay(engine::Collider& other) {
    // Other vehicles' front volumes are triggers; only solid bodies may count as traffic ahead.
    if (other.isTrigger) return;
    const uint32_t bit = 1u << other.GetObject().Layer();
    if (bit != VX_TarvoProperties::Get().trafficCarsLayer) return;
    // Measured between the objects' origins, not their surfaces. With several vehicles in the
    // volume, the last one reported sets the value.
    distance = engine::Length(GetObject().Position() - other.GetObject().Position());
}

void VX_TrafficCar::OnCollision(const engine::Collision&) {
    // A collision soon after spawning or realigning is ignored; later ones stop the vehicle and
    // set all signal lamps blinking.
    if (!immobilized && spawnProtection >= kSpawnProtection) {
        immobilized = true;
        signalsOn = SignalsOn::All;
    }
    // A boss with health left never stays stopped.
    if (level && level->IsBossFight() && Health >= 1) OnReAligned();
}

// Without this a copy would steer the template's body and light the template's lamps.
void VX_TrafficCar::OnCloned(const engine::CloneMap& map) {
    rider = map.Remap(rider);
    bodyCollider = map.Remap(bodyCollider);
    rigid = map.Remap(rigid);
    triggerCollider = map.Remap(triggerCollider);
    engineSoundSource = map.Remap(engineSoundSource);
    mainBodyBoss = map.Remap(mainBodyBoss);
    for (Object*& wheel : wheelModels) wheel = map.Remap(wheel);
    for (auto* list : {&headLights, &brakeLights, &signalLights})
        for (engine::MeshRenderer*& lamp : *list) lamp = map.Remap(lamp);
}

}  // namespace game
