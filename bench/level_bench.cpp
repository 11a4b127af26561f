// Frames of a level, in microseconds per 60 Hz frame (physics steps and
// frame steps): the bike riding at speed on an empty road, and the busiest
// level with the autoplay rider among the full traffic pool. And the busiest
// level ridden whole by the bot, from the start to its end (or three minutes
// of game time): how much faster than real time a level runs headless, the
// frame's mean, p50, p90 and p99, its first and last 20 s, how many
// components and bodies are live a second in and at the end, and per frame
// of the first and last 20 s the awake bodies, contact manifolds and points
// and trigger overlaps the physics step worked on.

#include <game/combat/bike_control.h>
#include <game/level/autoplay.h>
#include <game/level/game_manager.h>
#include <game/promo/house_ads.h>
#include <game/scenes/scenes.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

struct Level {
    engine::Store store;
    engine::Platform platform;
    engine::World world{store, platform};
    game::GameData data = game::LoadGameData(MOTOBRAWL_ASSET_DIR);
    // The advertising networks the game runs with, as house advertisements:
    // the life pop-up's video comes from them, so a fall after a checkpoint
    // goes on from it as it does in the game.
    game::promo::HouseAdNetworks ads{game::AdSettings{}, data, [this] { return world.GetTime().unscaledTime; }};
    int level;

    explicit Level(int n) : level(n) {
        // Headless, as a phone's level is timed without its drawing.
        world.SetDrawing(false);
        game::RegisterGameTypes();
        game::RegisterScenes(world, data, {}, &ads);
        // Boards and help seen, so nothing stops the ride.
        store.SetInt("popUp", 1);
        Start();
    }
    void Start() {
        store.SetInt("SelectedLevel", level);
        world.LoadScene("Game");
        world.ApplyPendingSceneChange();
        game::GameManager::instance->closeHelp();
        game::GameManager::instance->CancelInvoke("ShowHelp");
    }
    bool Running() const { return game::GameManager::instance != nullptr; }
};

int BusiestLevel(const game::GameData& data) {
    // The level whose pool holds the most vehicles.
    int best = 2;
    size_t most = 0;
    for (size_t i = 0; i < data.traffic.levelPools.size(); ++i) {
        size_t count = 0;
        for (const auto& entry : data.traffic.levelPools[i]) count += entry.count;
        if (count > most) {
            most = count;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

// Components that are switched on (the ones a frame may step).
int LiveCount(const engine::World& world) {
    int n = 0;
    for (const engine::Component* c : world.LiveComponents()) n += c->IsActiveAndEnabled() ? 1 : 0;
    return n;
}

double Percentile(std::vector<float> samples, double percent) {
    if (samples.empty()) return 0;
    const size_t rank = std::min(samples.size() - 1, static_cast<size_t>(percent / 100 * samples.size()));
    std::nth_element(samples.begin(), samples.begin() + rank, samples.end());
    return samples[rank];
}

void RidingFrame(benchmark::State& state) {
    Level run(1);
    auto warmUp = [&] {
        for (int i = 0; i < 600; ++i) run.world.Frame(kFrame);
    };
    warmUp();
    float speed = 0;
    for (auto _ : state) {
        run.world.Frame(kFrame);
        // The road is laid ahead of the bike as it goes, so the ride starts
        // over short of the finish rather than jumping back.
        const game::BikeControl* bike = game::BikeControl::instance;
        if (!bike || bike->GetObject().Position().z > 1000) {
            state.PauseTiming();
            if (bike) speed = bike->speed;
            run.Start();
            warmUp();
            state.ResumeTiming();
        }
    }
    state.counters["speed"] = speed;
}
BENCHMARK(RidingFrame)->Unit(benchmark::kMicrosecond);

void BusiestLevelWithBot(benchmark::State& state) {
    game::GameData probe = game::LoadGameData(MOTOBRAWL_ASSET_DIR);
    Level run(BusiestLevel(probe));
    game::Autoplay bot(run.world);
    int restarts = 0;
    for (auto _ : state) {
        if (!run.Running() || run.world.ActiveScene()->name != "Game") {
            state.PauseTiming();
            run.Start();
            ++restarts;
            state.ResumeTiming();
        }
        bot.Update();
        run.world.Frame(kFrame);
    }
    state.counters["level"] = run.level;
    state.counters["restarts"] = restarts;
}
BENCHMARK(BusiestLevelWithBot)->Unit(benchmark::kMicrosecond);

void WholeBusiestLevelWithBot(benchmark::State& state) {
    game::GameData probe = game::LoadGameData(MOTOBRAWL_ASSET_DIR);
    const int level = BusiestLevel(probe);
    // Three minutes of 60 Hz frames at most; the level normally ends before.
    constexpr int kMostFrames = 3 * 60 * 60;
    double gameSeconds = 0, wallSeconds = 0;
    int completed = 0;
    // Every frame of every ride, microseconds; the level's first and last
    // 20 s show whether the frame cost grows as the level goes on.
    std::vector<float> frameMicros;
    frameMicros.reserve(3 * kMostFrames);
    double firstTwenty = 0, lastTwenty = 0;
    int liveAtStart = 0, liveAtEnd = 0, bodiesAtStart = 0, bodiesAtEnd = 0;
    // What the physics step works on, summed over the level's first and last 20 s.
    engine::PhysicsWorld::Counts firstCounts, lastCounts;
    auto add = [](engine::PhysicsWorld::Counts& sum, const engine::PhysicsWorld::Counts& c) {
        sum.awakeBodies += c.awakeBodies;
        sum.manifolds += c.manifolds;
        sum.contactPoints += c.contactPoints;
        sum.overlaps += c.overlaps;
    };
    for (auto _ : state) {
        const size_t rideStart = frameMicros.size();
        int liveLast = 0, bodiesLast = 0;
        // Counts of every frame, to sum the last 20 s once the ride's length is known.
        std::vector<engine::PhysicsWorld::Counts> counts;
        counts.reserve(kMostFrames);
        // Building the level is its loading, not its running.
        state.PauseTiming();
        auto run = std::make_unique<Level>(level);
        game::Autoplay bot(run->world);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        auto last = start;
        while (frames < kMostFrames && run->Running() && run->world.ActiveScene()->name == "Game") {
            bot.Update();
            run->world.Frame(kFrame);
            ++frames;
            const auto now = std::chrono::steady_clock::now();
            frameMicros.push_back(static_cast<float>(std::chrono::duration<double, std::micro>(now - last).count()));
            last = now;
            counts.push_back(run->world.Physics().GetCounts());
            if (frames == 60) {
                liveAtStart += LiveCount(run->world);
                bodiesAtStart += run->world.Physics().BodyCount();
            }
            // The last count taken while the level still runs (it ends by loading the results).
            if (frames % 60 == 0 && run->Running() && run->world.ActiveScene()->name == "Game") {
                liveLast = LiveCount(run->world);
                bodiesLast = run->world.Physics().BodyCount();
            }
        }
        liveAtEnd += liveLast;
        bodiesAtEnd += bodiesLast;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += frames * static_cast<double>(kFrame);
        completed += game::GameManager::lastRun.LevelCompleted;
        const size_t rideFrames = frameMicros.size() - rideStart;
        const size_t window = std::min<size_t>(20 * 60, rideFrames / 2);
        for (size_t i = 0; i < window; ++i) {
            firstTwenty += frameMicros[rideStart + i] / window;
            lastTwenty += frameMicros[frameMicros.size() - 1 - i] / window;
            add(firstCounts, counts[i]);
            add(lastCounts, counts[counts.size() - 1 - i]);
        }
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["level"] = level;
    state.counters["gameSeconds"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["completed"] = benchmark::Counter(completed, benchmark::Counter::kAvgIterations);
    state.counters["xRealTime"] = gameSeconds / wallSeconds;
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["frameMeanUs"] = 1e6 * wallSeconds / std::max<size_t>(1, frameMicros.size());
    state.counters["frameP50Us"] = Percentile(frameMicros, 50);
    state.counters["frameP90Us"] = Percentile(frameMicros, 90);
    state.counters["frameP99Us"] = Percentile(frameMicros, 99);
    state.counters["first20sUs"] = benchmark::Counter(firstTwenty, avg);
    state.counters["last20sUs"] = benchmark::Counter(lastTwenty, avg);
    state.counters["liveAtStart"] = benchmark::Counter(liveAtStart, avg);
    state.counters["liveAtEnd"] = benchmark::Counter(liveAtEnd, avg);
    state.counters["bodiesAtStart"] = benchmark::Counter(bodiesAtStart, avg);
    state.counters["bodiesAtEnd"] = benchmark::Counter(bodiesAtEnd, avg);
    // Per frame of the first and the last 20 s.
    const double window = 20 * 60.0 * state.iterations();
    state.counters["awakeFirst20s"] = firstCounts.awakeBodies / window;
    state.counters["awakeLast20s"] = lastCounts.awakeBodies / window;
    state.counters["manifoldsFirst20s"] = firstCounts.manifolds / window;
    state.counters["manifoldsLast20s"] = lastCounts.manifolds / window;
    state.counters["pointsFirst20s"] = firstCounts.contactPoints / window;
    state.counters["pointsLast20s"] = lastCounts.contactPoints / window;
    state.counters["overlapsFirst20s"] = firstCounts.overlaps / window;
    state.counters["overlapsLast20s"] = lastCounts.overlaps / window;
    state.counters["wallSecondsPerGameMinute"] = 60 * wallSeconds / gameSeconds;
}
// A ride the bot falls off before a checkpoint ends there: completed reads
// 0 and the first and last 20 s share the shorter ride.
BENCHMARK(WholeBusiestLevelWithBot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
