/*
 * Drives a world by hand at a fixed frame time, so results don't hang on how fast the tests run.
 * The timed helpers turn seconds into whole frames of kFrame.
 */
#include "scene_fixture.h"

#include <engine/input.h>

namespace test {

SceneFixture::SceneFixture() : world(std::make_unique<engine::World>(store, platform)) {}

SceneFixture::~SceneFixture() = default;

void SceneFixture::LoadTestScene(std::function<void(engine::World&, engine::Scene&)> build, std::string name) {
    world->RegisterScene(name, std::move(build));
    world->LoadScene(name);
    world->ApplyPendingSceneChange();
}

void SceneFixture::Step(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kFrame);
}

void SceneFixture::TapKey(const char* name) {
    engine::Input& input = world->GetInput();
    const int key = input.KeyId(name);
    input.SetKey(key, true);
    Step();
    input.SetKey(key, false);
    Step();
}

// Adding 0.5 rounds to the nearest frame: 0.5 s is 30 frames even if the division lands just under
// 30.
void SceneFixture::StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

bool SceneFixture::StepUntil(const std::function<bool()>& done, float maxSeconds) {
    int frames = static_cast<int>(maxSeconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        world->Frame(kFrame);
    }
    // Checks once more, since the last frame may have met the condition.
    return done();
}

}  // namespace test
