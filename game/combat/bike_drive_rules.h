#pragma once
// The drive model's per-step rules as free functions, so the bike, the chase
// camera's display and the tests share one definition of each.

#include <engine/math.h>

#include <cmath>

namespace game::drive {

/// Engine speeds above kMotorRpmCeiling are stored as kMotorRpmFallback (rpm).
inline constexpr float kMotorRpmCeiling = 5500;
inline constexpr float kMotorRpmFallback = 5200;

/// `rpm` as stored: anything above 5500 becomes 5200.
inline float ClampMotorRpm(float rpm) { return rpm > kMotorRpmCeiling ? kMotorRpmFallback : rpm; }

/// The filtered engine speed after one physics step; `sample` is the mean drive-wheel
/// sample (rpm) and `gearRatio` the ratio of the current gear.
inline float NextMotorRpm(float motorRpm, float sample, float gearRatio) {
    return ClampMotorRpm(0.95f * motorRpm + 0.05f * std::fabs(sample * gearRatio));
}

/// Entry of the efficiency table for `motorRpm`: ⌊rpm ÷ step⌋ kept in [0, tableSize − 1].
inline int EfficiencyIndex(float motorRpm, float tableStep, int tableSize) {
    if (tableSize <= 0) return 0;
    const float k = std::floor(motorRpm / tableStep);
    if (!(k > 0)) return 0;  // also catches NaN
    return k >= static_cast<float>(tableSize - 1) ? tableSize - 1 : static_cast<int>(k);
}

/// Front-wheel steering angle in degrees for `steer` (−1 … 1) at a speed readout:
/// full `maxSteer` up to speed `maxSteerAngle`, then falling as 1 / speed.
inline float SteerAngle(float steer, float speed, float maxSteer, float maxSteerAngle) {
    return steer * maxSteer / engine::Clamp(speed / maxSteerAngle, 1.0f, maxSteerAngle);
}

/// How the bike moves, as a rider's hand feels it for the tilt to give.
struct HandFeel {
    float heading = 0;   ///< x of the bike's forward direction
    float turnRate = 0;  ///< how fast it turns, radians per second about the vertical (+ to the right)
    float across = 0;    ///< sideways velocity, world units per second (+x to the right)
    float along = 0;     ///< forward velocity, world units per second
};

/// The tilt (−1 … 1) a rider's hand gives to ride across the road at
/// `acrossWanted` world units per second (+x to the right), `mostAcross` (> 0)
/// being the fastest it is ever asked to. The hand turns the bike to the
/// heading that gives that sideways speed and leads it by what is still
/// missing: the tyres take about half a second to follow a new heading, so
/// without the lead the bike slid on sideways long after a key was let go.
/// With nothing wanted the hand straightens the bike and stops its slide.
inline float HandTilt(float acrossWanted, float mostAcross, const HandFeel& bike) {
    // Below a walking pace the heading gives no sideways speed to speak of.
    constexpr float kSlowest = 3;
    // How much the missing sideways speed weighs in the heading wanted.
    constexpr float kLead = 4;
    // The heading is held within what twice the fastest ask needs: the lead
    // must not turn a slow bike across the road.
    constexpr float kHeadingRoom = 2;
    // Tilt per unit of heading error up to kFirmFrom world units per second,
    // growing with speed up to kFirmest times as much: the front wheel's
    // angle shrinks as 1 / speed, and the hand grips firmer to turn it alike.
    constexpr float kGain = 2, kFirmFrom = 20, kFirmest = 3;
    // Tilt eased off per radian per second of turning: the steering follows
    // the tilt at a limited rate, so the hand eases off before the heading
    // is reached rather than after, and a slow bike does not weave.
    constexpr float kEase = 1;
    const float forward = bike.along > kSlowest ? bike.along : kSlowest;
    const float room = kHeadingRoom * mostAcross / forward;
    const float wanted = engine::Clamp((acrossWanted + kLead * (acrossWanted - bike.across)) / forward, -room, room);
    const float firmness = engine::Clamp(forward / kFirmFrom, 1.0f, kFirmest);
    return engine::Clamp(kGain * firmness * (wanted - bike.heading) - kEase * bike.turnRate, -1.0f, 1.0f);
}

enum class GearChange { None, Up, Down };

/// The automatic gearbox's decision for one physics step.
inline GearChange AutomaticGearChange(int gear, float accel, float speed, float motorRpm, bool brake,
                                      float shiftUpRpm, float shiftDownRpm) {
    if (gear == 1 && accel < 0) return speed < 1 ? GearChange::Down : GearChange::None;
    if (gear == 0 && accel > 0) return speed < 5 ? GearChange::Up : GearChange::None;
    if (motorRpm > shiftUpRpm && accel > 0 && speed > 10 && !brake) return GearChange::Up;
    if (motorRpm < shiftDownRpm && gear >= 2) return GearChange::Down;
    return GearChange::None;
}

/// True when the speed readout is past the limit of the current gear (gear 0 is reverse).
inline bool IsOverSpeedLimit(int gear, float speed, float limitForward, float limitBackward) {
    return gear == 0 ? speed >= limitBackward : speed >= limitForward;
}

/// Engine sound pitch for `motorRpm`, 1 … 10.
inline float EnginePitch(float motorRpm, float idleRpm, float shiftUpRpm) {
    return engine::Clamp((motorRpm - idleRpm) / (shiftUpRpm - idleRpm) + 1.2f, 1.0f, 10.0f);
}

/// Chase camera field of view in degrees for a speed readout: 60 at rest, 90 from 300 on.
inline float ChaseFieldOfView(float speed) { return engine::Clamp(speed / 10 + 60, 60.0f, 90.0f); }

/// Tachometer needle angle in degrees for `motorRpm`, −180 … 90.
inline float TachometerAngle(float motorRpm) { return engine::Clamp(motorRpm / 20 - 175, -180.0f, 90.0f); }

}  // namespace game::drive
