// The frame loop of a run: when script steps land, the run's limits, and the
// return to the menu when a level breaks — on small scenes of the test's own.

#include "runner.h"

#include <engine/input.h>
#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

/// Notes the first frame each scripted input shows up in, and sums its Add calls.
class Recorder : public engine::ComponentOf<Recorder> {
public:
    static constexpr const char* kTypeName = "Recorder";
    static void RegisterOperations(engine::ComponentType& type) { type.Add("Add", &Recorder::Add); }
    void Add(int n) { total += n; }

    void OnCreate() override {
        space_ = GetWorld().GetInput().KeyId("space");
        horizontal_ = GetWorld().GetInput().AxisId("Horizontal");
    }
    void OnFrameStep(float) override {
        const engine::Input& input = GetWorld().GetInput();
        uint64_t frame = GetWorld().GetTime().frameCount;
        if (!tiltFrame && input.acceleration.x != 0) tiltFrame = frame;
        if (!keyDownFrame && input.KeyDown(space_)) keyDownFrame = frame;
        if (!axisFrame && input.Axis(horizontal_) != 0) axisFrame = frame;
    }

    int total = 0;
    uint64_t tiltFrame = 0, keyDownFrame = 0, axisFrame = 0;

private:
    int space_ = -1, horizontal_ = -1;
};

/// Throws from its frame step on frame `breakAt`, as a broken level does.
class Breaker : public engine::ComponentOf<Breaker> {
public:
    static constexpr const char* kTypeName = "Breaker";
    void OnFrameStep(float) override {
        if (GetWorld().GetTime().frameCount == breakAt) throw std::runtime_error("wheel fell off");
    }
    uint64_t breakAt = 3;
};

/// Stops game time as soon as it starts, as the pause page does.
class Pauser : public engine::ComponentOf<Pauser> {
public:
    static constexpr const char* kTypeName = "Pauser";
    void OnStart() override { GetWorld().GetTime().timeScale = 0; }
};

/// On frame `atFrame`, loads scene `next` or, without one, asks the platform to quit.
class Leaver : public engine::ComponentOf<Leaver> {
public:
    static constexpr const char* kTypeName = "Leaver";
    void OnFrameStep(float) override {
        if (GetWorld().GetTime().frameCount != atFrame) return;
        if (next.empty()) GetWorld().GetPlatform().Quit();
        else GetWorld().LoadScene(next);
    }
    uint64_t atFrame = 2;
    std::string next;
};

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        Recorder::StaticType();
        options.headless = true;
        options.frameTime = 0.1f;
    }

    /// Registers scene `name` whose one object carries the components `build` adds.
    void AddScene(const std::string& name, std::function<void(engine::Object&)> build = {}) {
        world.RegisterScene(name, [build](engine::World& w, engine::Scene&) {
            engine::Object& o = w.CreateObject("thing");
            if (build) build(o);
        });
    }

    /// Loads `scene`, then runs with `script`; stdout and stderr are caught.
    int Run(const std::string& scene, const std::string& script = "") {
        app::ScriptParse parsed = app::ParseScript(script, "test.txt", world.GetInput());
        EXPECT_TRUE(parsed.IsValid()) << parsed.error;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = -1;
        {
            app::Runner runner(world, options, parsed.script);
            world.LoadScene(scene);
            world.ApplyPendingSceneChange();
            status = runner.Run(nullptr);
        }
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    template <class T> T* Find() { return world.FindComponent<T>(); }
    uint64_t Frames() const { return world.GetTime().frameCount; }

    engine::Store store;
    engine::Platform platform;
    engine::World world{store, platform};
    app::RunOptions options;
    std::string out, err;
};

// ---- limits ------------------------------------------------------------------------

TEST_F(RunnerTest, LimitsRunWholeFrames) {
    struct Case {
        double seconds;
        long long frames;
        float frameTime;
        uint64_t expectedFrames;
    };
    const Case cases[] = {
        {1.0, -1, 1.0f / 60.0f, 60},  // 60 × (1/60) must not come out one frame short
        {2.1, -1, 0.7f, 3},           // 0.7f is a hair under 0.7
        {0.5, -1, 0.1f, 5},
        {0.55, -1, 0.1f, 6},
        {0, -1, 0.1f, 0},
        {-1, 7, 0.1f, 7},
        {-1, 0, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seconds " << c.seconds << " frames " << c.frames);
        engine::World fresh(store, platform);
        fresh.RegisterScene("Menu", [](engine::World& w, engine::Scene&) { w.CreateObject("menu"); });
        options.seconds = c.seconds;
        options.frames = c.frames;
        options.frameTime = c.frameTime;
        app::Runner runner(fresh, options, {});
        testing::internal::CaptureStdout();
        fresh.LoadScene("Menu");
        fresh.ApplyPendingSceneChange();
        EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "scene Menu\n");
        EXPECT_EQ(fresh.GetTime().frameCount, c.expectedFrames);
    }
}

TEST_F(RunnerTest, PlatformQuitEndsTheRunAfterThatFrame) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Leaver>().atFrame = 4; });
    EXPECT_EQ(Run("Menu"), app::kExitOk);
    EXPECT_EQ(Frames(), 4u);
}

// ---- script steps ----------------------------------------------------------------

TEST_F(RunnerTest, InputStepsLandBeforeTheFrameTheyAreDueInEvenWhilePaused) {
    AddScene("Menu", [](engine::Object& o) {
        o.Add<Pauser>();
        o.Add<Recorder>();
    });
    // Frames start at 0, 0.1, 0.2 ...: a step due at 0.2 lands before frame 3.
    EXPECT_EQ(Run("Menu",
                  "at 0.2 key space down\n"
                  "at 0.3 axis Horizontal -0.5\n"
                  "at 0.5 tilt 0.25\n"
                  "at 1 quit\n"),
              app::kExitOk);
    Recorder* recorder = Find<Recorder>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->keyDownFrame, 3u);
    EXPECT_EQ(recorder->axisFrame, 4u);
    EXPECT_EQ(recorder->tiltFrame, 6u);
    EXPECT_FLOAT_EQ(world.GetInput().acceleration.x, 0.25f);
    // The quit due at 1 s ends the run before the frame that starts then.
    EXPECT_EQ(Frames(), 10u);
    // Game time stood still after the first frame, so only real time moved the steps on.
    EXPECT_NEAR(world.GetTime().time, 0.1, 1e-6);
}

TEST_F(RunnerTest, CallGoesToTheFirstLiveComponentAtItsTime) {
    world.RegisterScene("Menu", [](engine::World& w, engine::Scene&) {
        w.CreateObject("menu").Add<Leaver>().next = "Garage";
    });
    world.RegisterScene("Garage", [](engine::World& w, engine::Scene&) {
        w.CreateObject("first").Add<Recorder>();
        w.CreateObject("second").Add<Recorder>();
    });
    engine::LogCapture log;
    // The first call comes while the menu has no Recorder; the garage is loaded by the second.
    EXPECT_EQ(Run("Menu",
                  "at 0 call Recorder.Add 1\n"
                  "at 0.5 call Recorder.Add 5\n"
                  "at 0.5 call Recorder.Add 2\n"
                  "at 0.6 quit\n"),
              app::kExitOk);
    EXPECT_EQ(out, "scene Menu\nscene Garage\n");
    EXPECT_TRUE(log.Contains("test.txt:1: no live Recorder for Recorder.Add; skipped"));
    ASSERT_NE(world.Find("first"), nullptr);
    EXPECT_EQ(world.Find("first")->Get<Recorder>()->total, 7);
    EXPECT_EQ(world.Find("second")->Get<Recorder>()->total, 0);
}

TEST_F(RunnerTest, ExpectSceneChecksTheActiveScene) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Leaver>().next = "Garage"; });
    AddScene("Garage");
    EXPECT_EQ(Run("Menu",
                  "at 0 expect scene Menu\n"
                  "at 0.5 expect scene Garage\n"
                  "at 0.5 expect scene Menu\n"
                  "at 0.9 quit\n"),
              app::kExitExpectationFailed);
    EXPECT_EQ(err, "test.txt:3: expected scene Menu, but the current scene is Garage\n");
    EXPECT_EQ(Frames(), 5u);
}

// ---- broken levels ----------------------------------------------------------------

TEST_F(RunnerTest, BrokenLevelGoesBackToTheMenu) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Recorder>(); });
    AddScene("Race", [](engine::Object& o) { o.Add<Breaker>().breakAt = 3; });
    options.frames = 8;
    engine::LogCapture log;
    EXPECT_EQ(Run("Race"), app::kExitOk);
    EXPECT_EQ(out, "scene Race\nscene Menu\n");
    EXPECT_TRUE(log.Contains("scene Race broke: wheel fell off"));
    EXPECT_NE(err.find("scene Race broke: wheel fell off"), std::string::npos) << err;
    ASSERT_NE(world.ActiveScene(), nullptr);
    EXPECT_EQ(world.ActiveScene()->name, "Menu");
    // The menu runs on for the rest of the frames.
    EXPECT_EQ(Frames(), 8u);
    EXPECT_EQ(Find<Breaker>(), nullptr);
}

TEST_F(RunnerTest, BrokenLevelWithNoMenuToGoToFails) {
    AddScene("Race", [](engine::Object& o) { o.Add<Breaker>().breakAt = 2; });
    options.frames = 8;
    EXPECT_EQ(Run("Race"), app::kExitFailure);
    EXPECT_EQ(out, "scene Race\n");
    EXPECT_NE(err.find("scene Race broke: wheel fell off"), std::string::npos) << err;
    EXPECT_EQ(Frames(), 2u);
}

TEST_F(RunnerTest, BrokenMenuIsNotReloadedForever) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Breaker>().breakAt = 2; });
    options.frames = 8;
    EXPECT_EQ(Run("Menu"), app::kExitFailure);
    EXPECT_EQ(out, "scene Menu\n");
}

}  // namespace
