// Rotations and damping: Euler angles in the game's order and back, where
// rotations send vectors, interpolation, and the critically damped approach.

#include <engine/math.h>

#include <gtest/gtest.h>

#include <cmath>

using engine::Angle;
using engine::DeltaAngle;
using engine::Quat;
using engine::Slerp;
using engine::SmoothDamp;
using engine::SmoothDampAngle;
using engine::Vec3;

namespace {

// The tolerance holds for each component separately, not for the distance between the two points.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares by the angle between the rotations and not by components, because q and -q are the same
// rotation with every sign flipped.
void ExpectSameRotation(Quat a, Quat b, float toleranceDegrees = 1e-2f) {
    EXPECT_LT(Angle(a, b), toleranceDegrees) << "a = (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                             << ") b = (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// ---------------------------------------------------------------------------
// Euler angles

TEST(EulerAngles, GiveBackTheAnglesARotationWasMadeFrom) {
    // x within (-90, 90) wrapped, where the angles of a rotation are unique.
    const Vec3 kAngles[] = {
        {0, 0, 0},      {10, 20, 30},  {45, 0, 0},     {0, 90, 0},    {0, 0, 90},    {30, 200, 350},
        {300, 45, 120}, {80, 170, 10}, {285, 300, 5},  {359, 359, 359}, {0.5f, 179.5f, 270}, {0, 180, 180},
    };
    for (Vec3 angles : kAngles) {
        SCOPED_TRACE(::testing::Message() << angles.x << ", " << angles.y << ", " << angles.z);
        Vec3 back = Quat::Euler(angles).EulerAngles();
        // DeltaAngle compares around the circle, so 359.999 given back for 0 counts as a
        // thousandth of a degree off and not as a whole turn.
        EXPECT_NEAR(DeltaAngle(back.x, angles.x), 0, 1e-2f);
        EXPECT_NEAR(DeltaAngle(back.y, angles.y), 0, 1e-2f);
        EXPECT_NEAR(DeltaAngle(back.z, angles.z), 0, 1e-2f);
    }
}

TEST(EulerAngles, AreInRangeAndRebuildTheSameRotationEverywhere) {
    // Tilted past upright, straight up or down, and negative: other angles,
    // the same rotation.
    const Vec3 kAngles[] = {
        {90, 30, 0}, {270, 10, 40}, {90, 0, 60}, {120, 40, 50}, {180, 0, 0}, {-30, -60, -90}, {-0.0001f, 0, 0},
        {720, -400, 1000},
    };
    for (Vec3 angles : kAngles) {
        SCOPED_TRACE(::testing::Message() << angles.x << ", " << angles.y << ", " << angles.z);
        Quat q = Quat::Euler(angles);
        Vec3 back = q.EulerAngles();
        for (float a : {back.x, back.y, back.z}) {
            // The range is half open: an input of -0.0001 may come back neither negative nor as
            // 360 itself.
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        // Compares rotations because the angles may differ: with x at 90, y and z turn about the
        // same line and many pairs give one rotation. {720, -400, 1000} is the same turn as {0,
        // 320, 280}.
        ExpectSameRotation(Quat::Euler(back), q);
    }
}

// ---------------------------------------------------------------------------
// Where rotations send vectors

struct Turn {
    const char* what;
    Quat rotation;
    // The rotation is applied to this vector and the result compared with the one below.
    Vec3 from;
    Vec3 to;
};

TEST(Rotation, SendsVectorsWhereTheWorldAxesSay) {
    // The components of a unit vector halfway between two axes: sin 45° = cos 45°, about 0.7071.
    const float h = std::sqrt(0.5f);
    const Turn kTurns[] = {
        {"yaw right turns forward to the right", Quat::Euler(0, 90, 0), Vec3::Forward(), Vec3::Right()},
        {"pitch down turns forward down", Quat::Euler(90, 0, 0), Vec3::Forward(), -Vec3::Up()},
        {"roll turns right to up", Quat::Euler(0, 0, 90), Vec3::Right(), Vec3::Up()},
        {"x before y: forward goes down and stays", Quat::Euler(90, 90, 0), Vec3::Forward(), -Vec3::Up()},
        {"z before y: right goes up and stays", Quat::Euler(0, 90, 90), Vec3::Right(), Vec3::Up()},
        {"z before x: right goes up, then forward", Quat::Euler(90, 0, 90), Vec3::Right(), Vec3::Forward()},
        {"axis need not be unit length", Quat::AngleAxis(90, {0, 5, 0}), Vec3::Forward(), Vec3::Right()},
        {"half turn about a diagonal swaps x and y", Quat::AngleAxis(180, {1, 1, 0}), Vec3::Right(), Vec3::Up()},
        {"look along a diagonal", Quat::LookRotation({1, 0, 1}), Vec3::Forward(), {h, 0, h}},
        {"look keeps up upright", Quat::LookRotation({1, 0, 1}), Vec3::Up(), Vec3::Up()},
        {"look down a slope tilts up", Quat::LookRotation({0, -1, 1}), Vec3::Up(), {0, h, h}},
        {"look straight up", Quat::LookRotation(Vec3::Up()), Vec3::Forward(), Vec3::Up()},
        {"look with a rolled up", Quat::LookRotation(Vec3::Forward(), Vec3::Right()), Vec3::Up(), Vec3::Right()},
        {"inverse undoes", Quat::Euler(30, 60, 90).Inverse() * Quat::Euler(30, 60, 90), {1, 2, 3}, {1, 2, 3}},
    };
    for (const Turn& t : kTurns) {
        SCOPED_TRACE(t.what);
        ExpectNear(t.rotation * t.from, t.to);
        // The quaternion must keep unit length. An axis such as {0, 5, 0} used without normalising
        // would show up here.
        EXPECT_NEAR(t.rotation.x * t.rotation.x + t.rotation.y * t.rotation.y + t.rotation.z * t.rotation.z +
                        t.rotation.w * t.rotation.w, 1.0f, 1e-5f);
    }
}

TEST(Rotation, LookRotationMatchesTheEulerTurnItDescribes) {
    ExpectSameRotation(Quat::LookRotation({1, 0, 1}), Quat::Euler(0, 45, 0));
    // Looking along {0, -1, 1} goes down as much as forward, which is a pitch of 45 degrees,
    // positive x being nose down.
    ExpectSameRotation(Quat::LookRotation({0, -1, 1}), Quat::Euler(45, 0, 0));
    ExpectSameRotation(Quat::LookRotation(-Vec3::Forward()), Quat::Euler(0, 180, 0));
    // A zero vector has no direction to look along. The expected answer is no turn at all, and not
    // the NaN that normalising it would give.
    ExpectSameRotation(Quat::LookRotation({}), Quat::Identity());
}

// ---------------------------------------------------------------------------
// Interpolation and angles between rotations

TEST(Slerp, TurnsAtAnEvenRateTheShortWayAndClamps) {
    // The ends are 90 degrees apart about one axis, so a fraction t is 90 * t degrees: t = 0.25
    // must give a yaw of 32.5.
    const Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 100, 0);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        ExpectSameRotation(Slerp(a, b, t), Quat::Euler(0, 10 + 90 * t, 0));
    }
    // The same rotation as b, but its dot product with a is negative. Blending without regard to
    // the sign would take the long way round and miss the halfway yaw of 55.
    const Quat negatedB{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Slerp(a, negatedB, 0.5f), Quat::Euler(0, 55, 0));
    // Unclamped, t = 2 would carry on to a yaw of 190.
    ExpectSameRotation(Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Slerp(a, b, -1.0f), a);
    // Between nearly equal rotations the sine that slerp usually divides by is close to zero. A
    // NaN would fail the comparison, and the true midpoint of 10.0005 is well within tolerance of
    // a.
    ExpectSameRotation(Slerp(a, Quat::Euler(0, 10.001f, 0), 0.5f), a);
}

TEST(Angle, IsTheTurnBetweenTwoRotations) {
    EXPECT_NEAR(Angle(Quat::Euler(0, 30, 0), Quat::Euler(0, 100, 0)), 70, 1e-3f);
    // 270 degrees one way is 90 the other, and the shorter turn is the one reported.
    EXPECT_NEAR(Angle(Quat::Identity(), Quat::Euler(0, 0, 270)), 90, 1e-3f);
    const Quat q = Quat::Euler(20, 40, 60);
    EXPECT_NEAR(Angle(q, {-q.x, -q.y, -q.z, -q.w}), 0, 1e-3f);
    // Small turns must not drown in rounding.
    EXPECT_NEAR(Angle(Quat::Identity(), Quat::Euler(0.05f, 0, 0)), 0.05f, 1e-3f);
}

// ---------------------------------------------------------------------------
// SmoothDamp

struct Approach {
    // Times are in seconds. The value starts at `from` at rest and is stepped by a constant dt.
    float from, to, smoothTime, dt;
};

TEST(SmoothDamp, FollowsTheCriticallyDampedCurveWithoutOvershoot) {
    // From rest, a critically damped spring with omega = 2 / smoothTime is at
    // target + (from - target) * (1 + omega t) * exp(-omega t).
    const Approach kApproaches[] = {
        {0, 10, 0.3f, 1 / 60.0f}, {10, -5, 1.0f, 1 / 30.0f}, {-2, 2, 0.5f, 1 / 120.0f}, {100, 0, 0.05f, 1 / 60.0f},
    };
    for (const Approach& a : kApproaches) {
        SCOPED_TRACE(::testing::Message() << a.from << " -> " << a.to << " in " << a.smoothTime);
        const float omega = 2 / a.smoothTime, distance = std::fabs(a.to - a.from);
        // SmoothDamp updates the velocity through a reference, so the same variable has to go into
        // every call of one approach.
        float value = a.from, velocity = 0;
        // Eight smoothing times make omega * t = 16, where (1 + 16) * exp(-16), about two
        // millionths of the distance, is left. For 0.3 s at 60 frames a second that is 144 steps.
        const int steps = static_cast<int>(std::ceil(8 * a.smoothTime / a.dt));
        for (int i = 1; i <= steps; ++i) {
            float previous = value;
            value = SmoothDamp(value, a.to, velocity, a.smoothTime, a.dt);
            float t = i * a.dt;
            float curve = a.to + (a.from - a.to) * (1 + omega * t) * std::exp(-omega * t);
            ASSERT_NEAR(value, curve, 0.02f * distance) << "at " << t << " s";
            // Always moving toward the target and never past it.
            ASSERT_LE(std::fabs(value - a.to), std::fabs(previous - a.to));
        }
        EXPECT_NEAR(value, a.to, 0.01f * distance);
    }
}

TEST(SmoothDamp, StopsAtTheTargetWhenAStepWouldPassIt) {
    float velocity = 0;
    float value = 0;
    // A frame far longer than the smoothing time.
    for (int i = 0; i < 5; ++i) {
        // Here omega * dt = 200 * 0.5 = 100, a step far too coarse to follow the curve.
        value = SmoothDamp(value, 1, velocity, 0.01f, 0.5f);
        ASSERT_LE(value, 1.0f);
    }
    // Exact on purpose: the value has to land on the target itself, with the velocity cleared so
    // that later calls do not carry it past.
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDamp, AStoppedClockChangesNothing) {
    float velocity = 3;
    // With dt at zero, a velocity worked out as distance over time would be a division by zero.
    // Value and velocity must both come back as they went in.
    EXPECT_EQ(SmoothDamp(2, 2, velocity, 0.3f, 0), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
    // The velocity is still 3 here, and yet without time passing the value does not leave 0.
    EXPECT_EQ(SmoothDamp(0, 5, velocity, 0.3f, 0), 0.0f);
}

TEST(SmoothDampAngle, GoesTheShortWayAcrossZero) {
    float angle = 350, velocity = 0;
    for (int i = 0; i < 240; ++i) {
        float previous = angle;
        // From 350 the short way to 10 is 20 degrees up, so the angle climbs to 370 and is not
        // wrapped back. Wrapping would break the steady rise checked below.
        angle = SmoothDampAngle(angle, 10, velocity, 0.25f, 1 / 60.0f);
        ASSERT_GE(angle, previous);
    }
    EXPECT_NEAR(DeltaAngle(angle, 10), 0, 0.05f);
    // The check above accepts 10 as well as 370. This one pins the unwrapped value.
    EXPECT_NEAR(angle, 370, 0.05f);
}

}  // namespace
