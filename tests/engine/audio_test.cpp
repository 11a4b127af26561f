// What a listener hears of the world's sources, with no device: the distance
// fall-off, the side, the budget of spatial voices and the mix's limiter.

#include <engine/audio.h>
#include <engine/world.h>

#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::AudioSource;
using engine::Vec3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The fall-off is a straight line between the two distances. At 3.5 in a range of 2 to 5 the gain
// is (5 - 3.5) / (5 - 2) = 0.5, and at 4.7 it is 0.3 / 3 = 0.1. When both distances are 3 the
// range is a step: 3 itself is still full, 3.01 is silent, and nothing may divide by the zero
// width.
TEST(AudioDistance, FullUpToTheNearDistanceSilentFromTheFarOne) {
    struct Case { float distance, min, max, gain; };
    const Case cases[] = {
        {0, 2, 5, 1},        {1.5f, 2, 5, 1},   {2, 2, 5, 1},     {3.5f, 2, 5, 0.5f}, {4.7f, 2, 5, 0.1f},
        {5, 2, 5, 0},        {50, 2, 5, 0},     {3, 3, 3, 1},     {3.01f, 3, 3, 0},
        // Bad ranges and readings are silent, never loud.
        {3, 5, 2, 0},        {1, -1, 5, 0},     {kNaN, 2, 5, 0},  {kInf, 2, 5, 0},    {3, kNaN, 5, 0},
        {3, 2, kInf, 0},
    };
    // EXPECT_NEAR fails on a NaN result, so a bad reading that leaks through as NaN is caught as
    // surely as a loud one.
    for (const Case& c : cases)
        EXPECT_NEAR(engine::DistanceGain(c.distance, c.min, c.max), c.gain, 1e-5f)
            << "distance " << c.distance << " range " << c.min << " … " << c.max;
}

// Pan is the part of the unit direction to the sound that lies along the listener's right. The
// point {3, 2, -2} is (3, 0, 4) away, 5 units long, so its pan is 3 / 5 = 0.6. Straight ahead and
// straight behind both give 0, and so does a sound at the listener's own place, where there is no
// direction to normalise.
TEST(AudioSide, PanFollowsTheListenersRightAndKeepsCentredSoundsFull) {
    const engine::AudioListenerPose listener{{0, 2, -6}, {1, 0, 0}};
    struct Case { Vec3 point; float pan; };
    const Case cases[] = {{{4, 2, -6}, 1}, {{-4, 2, -6}, -1}, {{0, 2, 10}, 0}, {{0, 2, -20}, 0},
                          {{3, 2, -2}, 0.6f}, {{0, 2, -6}, 0}, {{kNaN, 0, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(engine::PanOf(listener, c.point), c.pan, 1e-5f) << c.point.x << "," << c.point.z;

    // The nearer side stays at 1 and the other loses the amount of the pan: 0.5 gives left 1 - 0.5
    // = 0.5 and right 1. A pan of 3 counts as 1, and NaN as centred.
    struct Gains { float pan, left, right; };
    const Gains gains[] = {{0, 1, 1}, {1, 0, 1}, {-1, 1, 0}, {0.5f, 0.5f, 1}, {-0.25f, 1, 0.75f}, {3, 0, 1}, {kNaN, 1, 1}};
    for (const Gains& g : gains) {
        const engine::StereoGain s = engine::PanGains(g.pan);
        EXPECT_NEAR(s.left, g.left, 1e-5f) << "pan " << g.pan;
        EXPECT_NEAR(s.right, g.right, 1e-5f) << "pan " << g.pan;
    }
}

// A stereo sine of `seconds` at `amplitude`, the same on both sides.
std::vector<float> Sine(float amplitude, float seconds, int rate = 48000) {
    // Left and right samples alternate, so half a second at 48000 is 24000 frames and 48000
    // floats.
    std::vector<float> out(2 * static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size() / 2; ++i)
        out[2 * i] = out[2 * i + 1] = amplitude * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / rate);
    return out;
}

// `from` counts single samples, not stereo frames.
float PeakOf(const std::vector<float>& samples, size_t from = 0) {
    float peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(AudioLimiter, AQuietMixPassesUntouchedALoudOneNeverPassesTheCeiling) {
    struct Case { float amplitude; float peak; };
    // The first two amplitudes are at or under the 0.9 ceiling and keep their peak; the other two
    // have to come down to it. The tolerance leaves room for a sine whose crest falls between two
    // samples.
    for (Case c : {Case{0.5f, 0.5f}, Case{0.9f, 0.9f}, Case{1.5f, 0.9f}, Case{6, 0.9f}}) {
        engine::PeakLimiter limiter(0.9f, 0.3f, 48000);
        std::vector<float> mix = Sine(c.amplitude, 0.5f);
        const std::vector<float> before = mix;
        // Process counts frames, a left and a right sample each, hence half the vector's size.
        limiter.Process(mix.data(), static_cast<int>(mix.size() / 2));
        EXPECT_NEAR(PeakOf(mix), c.peak, 2e-3f) << "amplitude " << c.amplitude;
        // Exact equality, not nearness: at or below the ceiling the limiter must not alter a
        // single bit.
        if (c.amplitude <= 0.9f) {
            EXPECT_EQ(mix, before) << "amplitude " << c.amplitude;
        }
    }
}

TEST(AudioLimiter, AfterALoudMomentTheMixComesBackToItsOwnLevel) {
    // A crash over the music: the music dips while the crash lasts, not after.
    engine::PeakLimiter limiter(0.9f, 0.3f, 48000);
    std::vector<float> loud = Sine(2.5f, 0.2f);
    limiter.Process(loud.data(), static_cast<int>(loud.size() / 2));
    // Holding 2.5 under 0.9 takes a gain of 0.9 / 2.5 = 0.36.
    EXPECT_LT(limiter.Gain(), 0.4f);
    std::vector<float> music = Sine(0.5f, 2);
    limiter.Process(music.data(), static_cast<int>(music.size() / 2));
    EXPECT_GT(limiter.Gain(), 0.99f);
    // Half of the two seconds' samples is one second in. By then the gain has had more than three
    // times the 0.3 release to recover.
    EXPECT_NEAR(PeakOf(music, music.size() / 2), 0.5f, 0.01f) << "the second second at the music's own level";
    EXPECT_LE(PeakOf(music), 0.9f);
}

TEST(AudioLimiter, SamplesThatAreNotNumbersAreSilencedAndDoNotStickTheGain) {
    engine::PeakLimiter limiter(0.9f, 0.3f, 48000);
    // Three frames. In the first, only the left sample is bad, and its partner 0.2 has to survive.
    std::vector<float> mix = {kNaN, 0.2f, kInf, -kInf, 0.5f, 0.5f};
    limiter.Process(mix.data(), 3);
    // NaN never equals itself, so one left in the mix would fail this comparison.
    EXPECT_EQ(mix, (std::vector<float>{0, 0.2f, 0, 0, 0.5f, 0.5f}));
    // An infinite sample taken as a peak would pull the gain towards zero and mute what follows.
    EXPECT_EQ(limiter.Gain(), 1);
    // A bad ceiling or release leaves a working limiter at full scale.
    engine::PeakLimiter odd(kNaN, -1, 0);
    std::vector<float> loud = {3, -3};
    odd.Process(loud.data(), 1);
    EXPECT_NEAR(std::fabs(loud[0]), 1, 1e-5f);
}

// A road of engines ahead of a listener, one every `spacing` units.
class HeardSourcesTest : public test::SceneFixture {
protected:
    // The source is appended to sources_, so the order of these calls is the order the plan sees.
    // The tests hold on to the returned references while adding more, which relies on components
    // keeping their address.
    AudioSource& AddSource(const char* name, Vec3 at, bool spatial, float volume = 1) {
        engine::Object& o = world->CreateObject(name);
        o.SetPosition(at);
        auto& source = o.Add<AudioSource>();
        source.clip = &world->GetAudio().Clip(name);
        source.loop = true;
        source.volume = volume;
        source.spatial = spatial;
        source.minDistance = 2;
        source.maxDistance = 5;
        source.Play();
        sources_.push_back(&source);
        return source;
    }
    std::vector<engine::HeardSource> Plan(int budget, float master = 1) {
        std::vector<engine::HeardSource> heard;
        engine::PlanHeardSources(sources_, listener_, master, budget, heard);
        return heard;
    }

    engine::AudioListenerPose listener_{{0, 0, 0}, {1, 0, 0}};
    std::vector<AudioSource*> sources_;
};

TEST_F(HeardSourcesTest, OnlyTheNearestEnginesWithinTheBudgetAreHeard) {
    // Not spatial, so its 500 units count for nothing and it takes no place in the budget.
    AudioSource& music = AddSource("music", {0, 0, 500}, false, 0.35f);
    // Engines at 4.5, 1, 3.5, 20, 2.75 and 6 units: two beyond earshot.
    AudioSource& far = AddSource("e0", {0, 0, 4.5f}, true);
    AudioSource& nearest = AddSource("e1", {-1, 0, 0}, true);
    AudioSource& middle = AddSource("e2", {0, 0, 3.5f}, true);
    AddSource("e3", {0, 0, 20}, true);
    AudioSource& second = AddSource("e4", {2.75f, 0, 0}, true);
    AddSource("e5", {0, 0, 6}, true);

    // The budget of 3 goes to the engines at 1, 2.75 and 3.5 units; the one at 4.5 is audible but
    // loses out. Together with the music that makes four, and the chosen engines come nearest
    // first, not in the order they were added.
    const auto heard = Plan(3, 0.5f);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].source, &music);  // heard everywhere, whatever the budget
    EXPECT_NEAR(heard[0].gain, 0.35f * 0.5f, 1e-5f);
    EXPECT_EQ(heard[1].source, &nearest);
    EXPECT_NEAR(heard[1].gain, 0.5f, 1e-5f);
    EXPECT_NEAR(heard[1].pan, -1, 1e-5f);
    EXPECT_EQ(heard[2].source, &second);
    // At 2.75 units the fall-off is (5 - 2.75) / 3 = 0.75, then halved by the master volume.
    EXPECT_NEAR(heard[2].gain, 0.75f * 0.5f, 1e-5f);
    EXPECT_NEAR(heard[2].pan, 1, 1e-5f);
    EXPECT_EQ(heard[3].source, &middle);
    EXPECT_NEAR(heard[3].gain, 0.25f, 1e-5f);

    // With room for all, everything in earshot plays, in the sources' order.
    const auto all = Plan(10);
    // The music and the engines e0, e1, e2 and e4; those at 20 and 6 units are past the far
    // distance of 5.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[1].source, &far);
    EXPECT_EQ(all[4].source, &second);
}

TEST_F(HeardSourcesTest, SilentAndStoppedSourcesAreLeftOut) {
    AddSource("muted", {0, 0, 0}, false, 0);
    AudioSource& stopped = AddSource("stopped", {0, 0, 0}, true);
    stopped.Stop();
    AudioSource& noClip = AddSource("noclip", {0, 0, 0}, true);
    noClip.clip = nullptr;
    AudioSource& bad = AddSource("bad", {0, 0, 0}, false);
    bad.volume = kNaN;
    AddSource("near", {0, 0, 1}, true);
    // Zero volume, stopped, no clip and NaN volume each rule a source out, which leaves the one
    // called near.
    EXPECT_EQ(Plan(6).size(), 1u);
    // With no spatial voices to give, even the near engine is dropped, and both flat sources are
    // silent by themselves.
    EXPECT_TRUE(Plan(0).empty());
    EXPECT_TRUE(Plan(6, 0).empty());
    EXPECT_TRUE(Plan(6, kNaN).empty());
}

}  // namespace
