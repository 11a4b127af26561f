#pragma once
// The player motorbike: controls, drive model (wheels, gearbox, boost, engine
// sound, lean and wheelie) and the rider's combat state.

#include <game/core/control_mode.h>
#include <game/core/game_data.h>
#include <game/combat/ride_level.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class WeaponEnabler;
class BikeAnimation;

/// A ground surface the wheel contact effects recognise.
struct HitGround {
    std::string tag = "street";
    /// The surface throws up dust and plays its sound at speed.
    bool grounded = false;
    const engine::AudioClip* brakeSound = nullptr;
    const engine::AudioClip* groundSound = nullptr;
    engine::Color brakeColor{0.5f, 0.5f, 0.5f, 1};
};

/// Per-bike drive settings: the values of the scene data (BikeSettingDef)
/// and the bike's own objects the builder fills in.
struct BikeSetting : BikeSettingDef {
    std::vector<HitGround> hitGround;
    engine::Object* bikerMan = nullptr;   ///< the rider (carries BikeAnimation)
    engine::Object* MainBody = nullptr;   ///< visible body that leans and rears up
    engine::Object* bikeSteer = nullptr;  ///< handlebar, optional
    std::vector<engine::Object*> cameraSwitchView;  ///< alternative camera views
    /// Takes the scene data's values and keeps the objects.
    using BikeSettingDef::operator=;
};

struct ConnectWheel {
    engine::Object* wheelFront = nullptr;
    engine::Object* wheelBack = nullptr;
    engine::Object* AxleFront = nullptr;
    engine::Object* AxleBack = nullptr;
};

struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
};

/// The bike's sound sources (children of the bike).
struct BikeSounds {
    engine::AudioSource* IdleEngine = nullptr;
    engine::AudioSource* LowEngine = nullptr;
    engine::AudioSource* HighEngine = nullptr;
    engine::AudioSource* nitro = nullptr;
    engine::AudioSource* switchGear = nullptr;
    engine::AudioSource* lowCrash = nullptr;
    engine::AudioSource* hitSound = nullptr;
    engine::AudioSource* hitSoundBossLevel = nullptr;
};

struct BikeParticles {
    const engine::Object* brakeParticlePrefab = nullptr;  ///< contact-effect template, optional
    engine::ParticleEmitter* shiftParticle1 = nullptr;                ///< boost flames
    engine::ParticleEmitter* shiftParticle2 = nullptr;
};

struct BikeLights {
    std::vector<engine::MeshRenderer*> brakeLights;  ///< lamp intensity = emissiveIntensity
};

/// One wheel of the bike, made at set-up.
struct WheelComponent {
    engine::Object* wheel = nullptr;  ///< model
    engine::Object* axle = nullptr;
    engine::WheelCollider* collider = nullptr;
    engine::Vec3 startPos{};  ///< the axle's local position at set-up
    float rotation = 0;       ///< spin angle of the model, degrees
    float maxSteer = 0;       ///< degrees
    bool drive = false;
    float pos_y = 0;
};

class BikeControl : public engine::ComponentOf<BikeControl>, public LevelUser {
public:
    static constexpr const char* kTypeName = "BikeControl";
    static void RegisterOperations(engine::ComponentType& type);

    /// The bike created last.
    static inline BikeControl* instance = nullptr;

    // Scene values ----------------------------------------------------------
    ControlMode controlMode = ControlMode::simple;
    BikeSetting bikeSetting;
    BikeWheels bikeWheels;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    BikeLights bikeLights;
    std::vector<WeaponEnabler*> wepEnablers;
    engine::Object* takeDownSplash = nullptr;
    const engine::AudioClip* HitSound = nullptr;

    // Controls and drive state --------------------------------------------------
    bool activeControl = true;
    float steer = 0;
    bool brake = false;
    float accel = 0;
    bool shift = false;
    float speed = 0;
    bool grounded = true;
    int currentGear = 0;
    /// Throttle requests; forward starts at full so the first physics step,
    /// which runs before the first frame reads the buttons, does not brake.
    float accelFwd = 1, accelBack = 0;
    float steerAmount = 0;
    bool reverse = false;
    bool crash = false;

    std::vector<WheelComponent> wheels;
    bool NeutralGear = true;
    float motorRPM = 0;
    float wantedRPM = 0;
    float curTorque = 100;
    float powerShift = 100;
    bool shifmotor = true;
    bool shifting = false;
    float slip = 0;
    float w_rotate = 0;
    bool Backward = false;
    float shiftDelay = 0;
    float shiftTime = 1;
    float Pitch = 0, PitchDelay = 0;
    float steer2 = 0;
    float MotorRotation = 0;
    float Wheelie = 0;
    float flipRotate = 0;
    engine::Quat SteerRotation{};
    engine::Quat deltaRotation1{}, deltaRotation2{};
    /// Contact-effect copies per wheel slot, made the first time a wheel touches ground.
    std::vector<engine::ParticleEmitter*> Particle = std::vector<engine::ParticleEmitter*>(4, nullptr);
    float maxSpeed = 200;
    float efficiencyTableStep = 250;
    std::vector<float> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                       0.7f, 0.6f, 0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};

    // Combat state (the rider's side) ------------------------------------------------
    int PlayerHealth = 100;
    bool CanHit = false;
    bool EnemyActive = false;
    bool IsFinishTriggered = false;
    /// The rider's weapon back to rest after a strike (bike_combat.cpp); by delayed call.
    void enableIK();

    // Operations --------------------------------------------------------------------
    WheelComponent SetWheelComponent(engine::Object* wheel, engine::Object* axle, bool drive, float maxSteer,
                                     float pos_y);
    void ShiftUp();
    void ShiftDown();
    void takeDownEnable();
    void takeDownDisable();

    engine::RigidBody* Body() const { return body_; }

    void OnCreate() override;
    void OnFrameStep(float dt) override;
    void OnPhysicsStep(float dt) override;
    void OnDestroy() override;
    // The rider's side (finish, checkpoints, strike zones, collisions) lives in bike_combat.cpp.
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollision(const engine::Collision& collision) override;

private:
    void SetUpDrive();
    void ReadControls();
    void ApplyControls();
    void ApplyBrakeLights();
    void ApplyWheel(size_t index, float dt, float& sampleSum, int& sampleCount);
    void ApplyBoost(float dt);
    void ApplyGround(size_t index, float dt);
    void ApplyEngineSound();
    void ContactEffects(size_t index, const engine::WheelCollider::Hit& hit, float dt);
    void BodyStep(float dt);
    void ApplyBodySettings();

    engine::RigidBody* body_ = nullptr;
    /// The bike's own rider (on bikeSetting.bikerMan), or null.
    BikeAnimation* rider_ = nullptr;
    /// Ids of the tags of the finish line and of a checkpoint not yet passed.
    int finishTag_ = -1, checkPointTag_ = -1;
    /// Ids of bikeSetting.hitGround's tags, in its order.
    std::vector<int> hitGroundTags_;
    int keyPageUp_ = -1, keyPageDown_ = -1;
    int axisHorizontal_ = -1, axisVertical_ = -1;
    /// The wheel models' own colliders (null when a model has none), by wheel index.
    std::array<engine::Collider*, 2> wheelModelColliders_{};
    /// Sound source of each contact-effect slot of Particle.
    std::array<engine::AudioSource*, 4> particleSounds_{};
    /// Last ground collider under each wheel and the hitGround entry its tag matched
    /// (-1: none), so tags are compared only when the ground changes.
    std::array<const engine::Collider*, 2> groundCollider_{};
    std::array<int, 2> groundEntry_{-1, -1};
    /// Body settings last handed to the physics world.
    uint32_t appliedConstraints_ = 0;
    engine::Vec3 appliedCentre_{};
    float appliedAngularDrag_ = 0;
    bool pushedDown_ = false;  // the airborne push of this physics step is done
};

}  // namespace game
