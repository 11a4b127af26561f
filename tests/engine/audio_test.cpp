// What a listener hears of the world's sources, with no device: the distance
// fall-off, the side, the budget of spatial voices and the mix's headroom.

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

TEST(AudioDistance, FullUpToTheNearDistanceSilentFromTheFarOne) {
    struct Case { float distance, min, max, gain; };
    const Case cases[] = {
        {0, 2, 5, 1},        {1.5f, 2, 5, 1},   {2, 2, 5, 1},     {3.5f, 2, 5, 0.5f}, {4.7f, 2, 5, 0.1f},
        {5, 2, 5, 0},        {50, 2, 5, 0},     {3, 3, 3, 1},     {3.01f, 3, 3, 0},
        // Bad ranges and readings are silent, never loud.
        {3, 5, 2, 0},        {1, -1, 5, 0},     {kNaN, 2, 5, 0},  {kInf, 2, 5, 0},    {3, kNaN, 5, 0},
        {3, 2, kInf, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::DistanceGain(c.distance, c.min, c.max), c.gain, 1e-5f)
            << "distance " << c.distance << " range " << c.min << " … " << c.max;
}

TEST(AudioSide, PanFollowsTheListenersRightAndKeepsCentredSoundsFull) {
    const engine::AudioListenerPose listener{{0, 2, -6}, {1, 0, 0}};
    struct Case { Vec3 point; float pan; };
    const Case cases[] = {{{4, 2, -6}, 1}, {{-4, 2, -6}, -1}, {{0, 2, 10}, 0}, {{0, 2, -20}, 0},
                          {{3, 2, -2}, 0.6f}, {{0, 2, -6}, 0}, {{kNaN, 0, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(engine::PanOf(listener, c.point), c.pan, 1e-5f) << c.point.x << "," << c.point.z;

    struct Gains { float pan, left, right; };
    const Gains gains[] = {{0, 1, 1}, {1, 0, 1}, {-1, 1, 0}, {0.5f, 0.5f, 1}, {-0.25f, 1, 0.75f}, {3, 0, 1}, {kNaN, 1, 1}};
    for (const Gains& g : gains) {
        const engine::StereoGain s = engine::PanGains(g.pan);
        EXPECT_NEAR(s.left, g.left, 1e-5f) << "pan " << g.pan;
        EXPECT_NEAR(s.right, g.right, 1e-5f) << "pan " << g.pan;
    }
}

TEST(AudioHeadroom, ScalesTheSumOfPeaksDownToTheCeilingOnly) {
    struct Case { std::vector<float> peaks; float scale; };
    const Case cases[] = {
        {{}, 1},                       {{0.3f, 0.3f}, 1},   {{0.45f, 0.45f}, 1},  {{0.9f, 0.9f}, 0.5f},
        {{0.6f, 0.6f, 0.6f}, 0.5f},    {{1, kNaN, -1}, 0.9f}, {{kInf, 0.45f}, 1},
    };
    for (const Case& c : cases) {
        const float scale = engine::HeadroomScale(c.peaks, 0.9f);
        EXPECT_NEAR(scale, c.scale, 1e-5f) << c.peaks.size() << " voices";
        float sum = 0;
        for (float p : c.peaks)
            if (std::isfinite(p) && p > 0) sum += p * scale;
        EXPECT_LE(sum, 0.9f + 1e-5f);
    }
}

// A road of engines ahead of a listener, one every `spacing` units.
class HeardSourcesTest : public test::SceneFixture {
protected:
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
    AudioSource& music = AddSource("music", {0, 0, 500}, false, 0.35f);
    // Engines at 4.5, 1, 3.5, 20, 2.75 and 6 units: two beyond earshot.
    AudioSource& far = AddSource("e0", {0, 0, 4.5f}, true);
    AudioSource& nearest = AddSource("e1", {-1, 0, 0}, true);
    AudioSource& middle = AddSource("e2", {0, 0, 3.5f}, true);
    AddSource("e3", {0, 0, 20}, true);
    AudioSource& second = AddSource("e4", {2.75f, 0, 0}, true);
    AddSource("e5", {0, 0, 6}, true);

    const auto heard = Plan(3, 0.5f);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].source, &music);  // heard everywhere, whatever the budget
    EXPECT_NEAR(heard[0].gain, 0.35f * 0.5f, 1e-5f);
    EXPECT_EQ(heard[1].source, &nearest);
    EXPECT_NEAR(heard[1].gain, 0.5f, 1e-5f);
    EXPECT_NEAR(heard[1].pan, -1, 1e-5f);
    EXPECT_EQ(heard[2].source, &second);
    EXPECT_NEAR(heard[2].gain, 0.75f * 0.5f, 1e-5f);
    EXPECT_NEAR(heard[2].pan, 1, 1e-5f);
    EXPECT_EQ(heard[3].source, &middle);
    EXPECT_NEAR(heard[3].gain, 0.25f, 1e-5f);

    // With room for all, everything in earshot plays, in the sources' order.
    const auto all = Plan(10);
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
    EXPECT_EQ(Plan(6).size(), 1u);
    EXPECT_TRUE(Plan(0).empty());
    EXPECT_TRUE(Plan(6, 0).empty());
    EXPECT_TRUE(Plan(6, kNaN).empty());
}

}  // namespace
