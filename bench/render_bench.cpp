// Drawing a level: the window's Render of level 3 with its traffic and of
// the busiest level (12) at 1280×720 (scene, interface, swap), on desktop
// OpenGL and on OpenGL ES (the phone's path; second argument 1), against an
// empty frame (clear and swap) measured in the same run. Needs a display: run it under
// xvfb-run -a -s "-screen 0 1280x720x24" (or with SDL_VIDEODRIVER=offscreen).

#include <game/combat/bike_control.h>
#include <game/level/autoplay.h>
#include <game/scenes/scenes.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/window.h>
#include <engine/world.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<engine::Window> OpenBenchWindow(bool gles, std::string& error) {
    engine::WindowConfig config;
    config.gles = gles;
    config.vsync = false;  // frames as fast as they draw
    config.audio = false;
    return engine::Window::Open(config, error);
}

// Seconds one call of `draw` takes, averaged over `frames` calls.
template <class Draw> double MeanSeconds(int frames, Draw&& draw) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) draw();
    return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

void RenderedFrame(benchmark::State& state) {
    std::string error;
    auto window = OpenBenchWindow(state.range(1) != 0, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Store store;
    engine::Platform platform;
    engine::World world(store, platform);
    game::RegisterGameTypes();
    game::GameData data = game::LoadGameData(MOTOBRAWL_ASSET_DIR);
    game::RegisterScenes(world, data);
    store.SetInt("SelectedLevel", static_cast<int>(state.range(0)));
    world.LoadScene("Game");
    world.ApplyPendingSceneChange();
    // The riding bot keeps the level going; ride into the traffic before
    // measuring. The first drawn frames compile shaders.
    game::Autoplay autoplay(world);
    auto step = [&](float dt) {
        autoplay.Update();
        world.Frame(dt);  // the game's step is not part of the drawing
    };
    for (int i = 0; i < 600; ++i) step(1.0f / 60);
    for (int i = 0; i < 10; ++i) window->Render(world);

    // The empty frame before and after, so that a change in the machine's
    // load during the run weighs on both sides of the ratio.
    const engine::Color black{0, 0, 0, 1};
    double empty = MeanSeconds(60, [&] { window->RenderEmpty(black); });
    double drawn = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // A fixed count of frames at a finer step covers the same few seconds
        // of the ride however fast they draw, with the bot still riding.
        step(1.0f / 120);
        if (game::BikeControl::instance) {
            // Past the finish the ride would end; hold the bike on the track.
            engine::Object& bike = game::BikeControl::instance->GetObject();
            if (bike.Position().z > 1000) {
                engine::Vec3 p = bike.Position();
                bike.SetPosition({p.x, p.y, 100});
            }
        }
        const auto start = Clock::now();
        window->Render(world);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        drawn += seconds;
        ++frames;
    }
    const engine::RenderStats stats = window->Stats();  // of the last drawn frame
    empty = (empty + MeanSeconds(60, [&] { window->RenderEmpty(black); })) / 2;
    const engine::Scene* scene = world.ActiveScene();
    if (!scene || scene->name != "Game") state.SkipWithError("the level ended while it was measured");
    state.counters["empty_ms"] = empty * 1000;
    state.counters["frame_ms"] = frames ? drawn / frames * 1000 : 0;
    state.counters["ratio_to_empty"] = frames && empty > 0 ? drawn / frames / empty : 0;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["culled"] = stats.culled;
}
BENCHMARK(RenderedFrame)
    ->ArgNames({"level", "gles"})
    ->Args({3, 0})
    ->Args({12, 0})
    ->Args({3, 1})
    ->Args({12, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
