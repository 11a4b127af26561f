#include "runner.h"

#include "data_dir.h"

#include <game/combat/bike_control.h>
#include <game/scenes/data.h>
#include <game/scenes/scenes.h>

#include <engine/input.h>
#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/window.h>
#include <engine/world.h>

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace app {
namespace {

// Frame times add up in floating point; a limit or an action due at exactly
// 2.1 s must not slip a frame because three frames of 0.7f add up a hair short.
constexpr double kTimeSlack = 1e-6;

constexpr const char* kMenuScene = "Menu";
constexpr const char* kGameScene = "Game";

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string KnownScenes(const engine::World& world) {
    std::string names;
    for (int i = 0; i < world.SceneCount(); ++i) names += (i ? ", " : "") + world.SceneName(i);
    return names;
}

}  // namespace

Runner::Runner(engine::World& world, const RunOptions& options, Script script)
    : world_(world), options_(options), script_(std::move(script)) {
    world_.OnSceneLoaded([this](engine::Scene& scene, engine::LoadMode mode) { SceneLoaded(scene, mode); });
}

int Runner::Run(engine::Window* window) {
    for (;;) {
        // The one catch at the top of the frame: whatever a level throws
        // while it runs ends up here, and the run goes back to the menu.
        try {
            if (std::optional<int> end = RunDueSteps()) return *end;
            if (LimitReached()) return kExitOk;
            world_.Frame(window ? window->TakeFrameTime() : options_.frameTime, window);
            ReportBike();
        } catch (const std::exception& e) {
            if (!ReturnToMenu(e.what())) return kExitFailure;
        }
        if (world_.GetPlatform().QuitRequested()) return kExitOk;
    }
}

void Runner::SceneLoaded(engine::Scene& scene, engine::LoadMode mode) {
    PrintLine("scene " + scene.name);
    if (mode != engine::LoadMode::Single) return;
    inGame_ = scene.name == kGameScene;
    nextReport_ = 1;
}

double Runner::Now() const { return world_.GetTime().unscaledTime + kTimeSlack; }

bool Runner::LimitReached() const {
    if (options_.frames >= 0) return world_.GetTime().frameCount >= static_cast<uint64_t>(options_.frames);
    return options_.seconds >= 0 && Now() >= options_.seconds;
}

std::optional<int> Runner::RunDueSteps() {
    while (nextStep_ < script_.steps.size() && Now() >= script_.steps[nextStep_].at) {
        // Moved past first, so a step that throws is not played again.
        const ScriptStep& step = script_.steps[nextStep_++];
        if (std::optional<int> end = RunStep(step)) return end;
    }
    return std::nullopt;
}

std::optional<int> Runner::RunStep(const ScriptStep& step) {
    engine::Input& input = world_.GetInput();
    return std::visit(
        Overloaded{
            [&](const CallAction& a) -> std::optional<int> {
                Call(step, a);
                return std::nullopt;
            },
            [&](const TiltAction& a) -> std::optional<int> {
                input.acceleration.x = a.x;
                return std::nullopt;
            },
            [&](const AxisAction& a) -> std::optional<int> {
                input.SetAxis(a.axis, a.value);
                return std::nullopt;
            },
            [&](const KeyAction& a) -> std::optional<int> {
                input.SetKey(a.key, a.down);
                return std::nullopt;
            },
            [&](const ExpectSceneAction& a) -> std::optional<int> {
                const engine::Scene* scene = world_.ActiveScene();
                std::string current = scene ? scene->name : "(none)";
                if (current == a.scene) return std::nullopt;
                std::fprintf(stderr, "%s:%d: expected scene %s, but the current scene is %s\n",
                             script_.fileName.c_str(), step.line, a.scene.c_str(), current.c_str());
                return kExitExpectationFailed;
            },
            [&](const QuitAction&) -> std::optional<int> {
                engine::LogDebug("{}:{}: quit", script_.fileName, step.line);
                return kExitOk;
            },
        },
        step.action);
}

void Runner::Call(const ScriptStep& step, const CallAction& call) {
    for (engine::Component* c : world_.LiveComponents()) {
        if (&c->Type() != call.type || c->IsDestroyed()) continue;
        engine::LogDebug("{}:{}: call {}.{}", script_.fileName, step.line, call.type->Name(), call.op->name);
        call.op->invoke(*c, call.arg);
        return;
    }
    engine::LogInfo("{}:{}: no live {} for {}.{}; skipped", script_.fileName, step.line, call.type->Name(),
                    call.type->Name(), call.op->name);
}

game::BikeControl* Runner::LiveBike() const {
    // The shared instance may outlive its scene; it is used only once it is
    // found among the live components, in the active scene.
    const game::BikeControl* wanted = game::BikeControl::instance;
    if (!wanted) return nullptr;
    const engine::ComponentType* bikeType = &game::BikeControl::StaticType();
    for (engine::Component* c : world_.LiveComponents()) {
        if (&c->Type() != bikeType) continue;
        auto* bike = static_cast<game::BikeControl*>(c);
        if (bike != wanted) continue;
        if (bike->IsDestroyed() || bike->GetObject().GetScene() != world_.ActiveScene()) return nullptr;
        return bike;
    }
    return nullptr;
}

void Runner::ReportBike() {
    if (!inGame_ || world_.GetTime().timeSinceLevelLoad + kTimeSlack < nextReport_) return;
    if (const game::BikeControl* bike = LiveBike())
        // Adding 0 turns a negative zero into "0.00" rather than "-0.00".
        PrintLine(fmt::format("t={} z={:.2f} speed={:.2f}", nextReport_, bike->GetObject().Position().z + 0.0f,
                              bike->speed + 0.0f));
    ++nextReport_;
}

bool Runner::ReturnToMenu(const char* what) {
    const engine::Scene* scene = world_.ActiveScene();
    std::string broken = scene ? scene->name : "(none)";
    engine::LogError("scene {} broke: {}", broken, what);
    if (world_.SceneIndex(kMenuScene) < 0 || broken == kMenuScene) {
        // Reloading a broken menu would only break it again.
        std::fprintf(stderr, "motobrawl: scene %s broke: %s\n", broken.c_str(), what);
        return false;
    }
    std::fprintf(stderr, "motobrawl: scene %s broke: %s; back to %s\n", broken.c_str(), what, kMenuScene);
    try {
        world_.LoadScene(kMenuScene);
        world_.ApplyPendingSceneChange();
    } catch (const std::exception& e) {
        engine::LogError("scene {} broke while loading: {}", kMenuScene, e.what());
        std::fprintf(stderr, "motobrawl: scene %s broke while loading: %s\n", kMenuScene, e.what());
        return false;
    }
    return true;
}

int RunGame(const RunOptions& options) {
    std::string error;
    if (!CreateDataDir(options.dataDir, error)) {
        std::fprintf(stderr, "motobrawl: %s\n", error.c_str());
        return kExitFailure;
    }
    engine::InitLog(LogFilePath(options.dataDir), options.logLevel);

    engine::Store store(ProgressStorePath(options.dataDir));
    engine::Platform platform;
    game::RegisterGameTypes();
    game::GameData data;
    try {
        data = game::LoadGameData(options.assetDir);
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kExitUsage;
    }

    engine::World world(store, platform);
    game::RegisterScenes(world, data);
    if (world.SceneCount() == 0) {
        std::fprintf(stderr, "motobrawl: the game has no scenes\n");
        return kExitFailure;
    }
    int firstScene = 0;
    if (!options.scene.empty()) {
        firstScene = world.SceneIndex(options.scene);
        if (firstScene < 0) {
            std::fprintf(stderr, "motobrawl: unknown scene \"%s\"; known scenes: %s\n", options.scene.c_str(),
                         KnownScenes(world).c_str());
            return kExitUsage;
        }
    }

    Script script;
    if (!options.scriptPath.empty()) {
        ScriptParse parsed = LoadScriptFile(options.scriptPath, world.GetInput());
        if (!parsed.IsValid()) {
            std::fprintf(stderr, "%s\n", parsed.error.c_str());
            return kExitUsage;
        }
        script = std::move(parsed.script);
    }

    std::unique_ptr<engine::Window> window;
    if (!options.headless) {
        window = engine::Window::Open(engine::WindowConfig{}, error);
        if (!window) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kExitUsage;
        }
    }

    if (options.level >= 1) {
        store.SetInt("SelectedLevel", options.level);
        store.Commit();
    }

    Runner runner(world, options, std::move(script));
    try {
        world.LoadScene(firstScene);
        world.ApplyPendingSceneChange();
    } catch (const std::exception& e) {
        const std::string& name = world.SceneName(firstScene);
        engine::LogError("scene {} broke while loading: {}", name, e.what());
        std::fprintf(stderr, "motobrawl: scene %s broke while loading: %s\n", name.c_str(), e.what());
        return kExitFailure;
    }
    return runner.Run(window.get());
}

}  // namespace app
