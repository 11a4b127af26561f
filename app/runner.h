#pragma once
// A game run: start-up (log, store, scene data, scenes, script), then the
// frame loop until a limit, a quit or a failure.

#include "cli.h"
#include "script.h"

#include <optional>

namespace engine {
class Window;
class World;
struct Scene;
enum class LoadMode;
}  // namespace engine

namespace game {
class BikeControl;
}

namespace app {

/// The frame loop of one run. Each frame: the script steps that are due, the
/// world's frame, the bike report; one catch around it sends a broken level
/// back to "Menu". Prints "scene <Name>" on stdout at every scene load and,
/// while the "Game" scene runs, "t=<s> z=<z> speed=<speed>" once per second of
/// game time since the level loaded.
class Runner {
public:
    /// Subscribes to `world`'s scene loads, so it must outlive every later load;
    /// `options` (limits and frame time) must outlive the runner.
    Runner(engine::World& world, const RunOptions& options, Script script);
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Runs frames until a limit of `options`, a script's quit or expect, or the
    /// platform's quit (closing the window is one); returns the exit status.
    /// Headless (`window` null) every frame is the options' frame time; in a
    /// window it is the real time the window measured.
    int Run(engine::Window* window);

private:
    void SceneLoaded(engine::Scene& scene, engine::LoadMode mode);
    double Now() const;
    bool LimitReached() const;
    std::optional<int> RunDueSteps();
    std::optional<int> RunStep(const ScriptStep& step);
    void Call(const ScriptStep& step, const CallAction& call);
    game::BikeControl* LiveBike() const;
    void ReportBike();
    bool ReturnToMenu(const char* what);

    engine::World& world_;
    const RunOptions& options_;
    Script script_;
    size_t nextStep_ = 0;
    bool inGame_ = false;
    /// Whole second of game time since the level loaded at which the next bike line is due.
    int nextReport_ = 1;
};

/// Starts the game as `options` say and runs it to the end; returns the exit status
/// (see ExitStatus). Bad scene data, an unknown scene or a bad script stop it
/// before the first frame.
int RunGame(const RunOptions& options);

}  // namespace app
