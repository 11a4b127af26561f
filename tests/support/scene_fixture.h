#pragma once
// A world that tests step frame by frame at a fixed frame time, with an
// in-memory progress store and a recording platform.

#include <engine/input.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace test {

/// Frame time the fixture steps with, seconds.
inline constexpr float kFrame = 1.0f / 60.0f;

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;

    /// Registers a scene built by `build` and loads it before the next frame.
    void LoadTestScene(std::function<void(engine::World&, engine::Scene&)> build, std::string name = "Test");
    /// Runs `n` frames of kFrame.
    void Step(int n = 1);
    /// Runs frames for `seconds` of real time.
    void StepSeconds(float seconds);
    /// A tap of the key `name` as the window reports one: down for a frame, then up for one.
    void TapKey(const char* name);
    /// Runs frames until `done` is true or `maxSeconds` pass; true when done.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds);

    engine::Store store;
    engine::Platform platform;
    std::unique_ptr<engine::World> world;
};

}  // namespace test
