// A level with the bike riding at speed: one 60 Hz frame of physics and
// frame steps, in microseconds.

#include <game/level/game_manager.h>
#include <game/combat/bike_control.h>
#include <game/scenes/scenes.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <benchmark/benchmark.h>

namespace {

void RidingFrame(benchmark::State& state) {
    engine::Store store;
    engine::Platform platform;
    engine::World world(store, platform);
    game::RegisterGameTypes();
    game::GameData data = game::LoadGameData(MOTOBRAWL_ASSET_DIR);
    game::RegisterScenes(world, data);
    store.SetInt("SelectedLevel", static_cast<int>(state.range(0)));
    world.LoadScene("Game");
    world.ApplyPendingSceneChange();
    // Warm up to riding speed before measuring.
    for (int i = 0; i < 600; ++i) world.Frame(1.0f / 60);
    for (auto _ : state) {
        world.Frame(1.0f / 60);
        // Past the finish the ride would end; hold the bike on the track.
        engine::Object& bike = game::BikeControl::instance->GetObject();
        if (bike.Position().z > 1000) {
            engine::Vec3 p = bike.Position();
            bike.SetPosition({p.x, p.y, 100});
        }
    }
    state.counters["speed"] = game::BikeControl::instance->speed;
}
BENCHMARK(RidingFrame)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
