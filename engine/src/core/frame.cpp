#include <engine/http.h>
#include <engine/input.h>
#include <engine/store.h>
#include <engine/tween.h>
#include <engine/world.h>

#include <utility>

namespace engine {

// The one place that shows the order of a frame.
bool World::Frame(float dt, FrameIO* io) {
    for (const InputStageFn& stage : inputStages_)
        if (stage && !stage(*this)) return false;
    // Downloads finished since the last frame reach the game before its part
    // of this frame runs. A headless run waits for them here, so the same
    // inputs give the same frames however fast the network is; a window never waits.
    downloads_->Deliver(/*waitForPending=*/!drawing_);

    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.timeSinceLevelLoad += time_.deltaTime;

    RunStarts();
    RunPhysicsSteps();
    // Components made by physics handlers start before their first frame step.
    RunStarts();
    RunFrameSteps();
    tweens_->Update(time_.deltaTime, time_.unscaledDeltaTime);

    RunDelayedCalls();
    RunSequences();

    // Deleted objects go last, because anything that ran before may still
    // expect them this frame; the scene change comes after.
    FlushDestroys();
    ApplyPendingSceneChange();

    input_->EndFrame();
    store_.Commit();

    if (io) io->Render(*this);
    return true;
}

void World::SetInputStage(InputStage stage, InputStageFn run) {
    inputStages_[static_cast<size_t>(stage)] = std::move(run);
}

}  // namespace engine
