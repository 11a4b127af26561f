#pragma once
// A game run: start-up (log, settings, store, scene data, scenes, script),
// then the frame loop until a limit, a quit or a failure.

#include "cli.h"
#include "frame_stats.h"
#include "frame_pacer.h"
#include "script.h"

#include <game/core/settings.h>
#include <game/level/autoplay.h>
#include <game/level/player_keys.h>

#include <engine/world.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Store;
class Object;
class Text;
class Window;
}  // namespace engine

namespace app {

class DesktopPlatform;

/// The frame loop of one run. Each frame is the world's frame, then the bike
/// report; one catch around it sends a broken level back to "Menu". The
/// runner gives the frame its input stages (engine::InputStage): the script
/// steps that are due and the run's limits, the window's devices (and the
/// focus, once a pass), the player's keys, the riding bot when it is on, and
/// the notices. Prints
/// "scene <Name>" on stdout at every scene load and, while the "Game" scene
/// runs, "t=<s> z=<z> speed=<speed>" once per second of game time since the
/// level loaded. Without the window's focus a level pauses and any other scene
/// stops advancing until the focus comes back. When the store cannot save
/// (SaveError), a notice naming its file is shown once, for a few seconds,
/// over whatever scene is up. In a window, each pass of the
/// loop runs the whole frames of 1/60 s (the options' frame time) that the
/// real time since the last pass holds, at most a few, and draws once; so the
/// world runs at the same rate on any display, and the same as headless.
class Runner : private engine::FrameIO {
public:
    /// Subscribes to `world`'s scene loads, so it must outlive every later load;
    /// `options` (limits, frame time, autoplay, screenshot) must outlive the runner.
    /// `keys` are the player's key bindings, `tiltSensitivity` (> 0) scales their steering.
    Runner(engine::World& world, const RunOptions& options, Script script,
           const std::vector<game::KeyBinding>& keys = game::Settings::DefaultKeys(), float tiltSensitivity = 1);
    /// Takes its input stages out of the world.
    ~Runner() override;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Shows the store links `platform` keeps as notices, and collects its
    /// finished openers each frame. `platform` must be the world's and outlive the runner.
    void UseDesktopPlatform(DesktopPlatform& platform);
    /// The frame figures so far (collected in every run; printed with --stats).
    const FrameStats& Stats() const { return stats_; }
    /// Replaces where the focus is read (by default the window's; always there headless).
    /// Called once before each frame.
    void SetFocusQuery(std::function<bool()> query) { focusQuery_ = std::move(query); }

    /// Runs frames until a limit of `options`, a script's quit or expect, or the
    /// platform's quit (closing the window is one); returns the exit status.
    /// Every frame is the options' frame time; headless (`window` null) they run
    /// back to back, in a window at the pace of the real time it measures. With a screenshot asked
    /// for, a run that ends by a limit or a quit ends with kExitFailure when the
    /// picture could not be written.
    int Run(engine::Window* window);

private:
    void Render(engine::World& world) override;
    /// The input stages; false ends the frame before it runs (see end_).
    bool PlayScript();
    bool ReadDevices();
    void ShowNotices();

    void SceneLoaded(engine::Scene& scene, engine::LoadMode mode);
    double Now() const;
    bool LimitReached() const;
    bool IsLastFrame(float frameTime) const;
    int Finish(int status);
    std::optional<int> RunDueSteps();
    std::optional<int> RunStep(const ScriptStep& step);
    void Call(const ScriptStep& step, const CallAction& call);
    void Press(const ScriptStep& step, const PressAction& press);
    void SetAutoplay(bool on);
    bool TrackFocus();
    void WaitForFocus();
    /// Frames due in this pass of the loop: 1 headless; in a window as many
    /// as the real time since the last pass holds (waiting for one), except the
    /// run's first frame, which runs at once: until it is drawn the window is empty.
    int DueFrames();
    /// The exit status when the run ends with this pass.
    std::optional<int> RunPass();
    /// False when an input stage ended the frame before it ran.
    bool RunFrame(bool lastOfPass);
    void ReportBike();
    bool ReturnToMenu(const char* what);
    void ShowSaveNotice(engine::World& world);
    void ToggleStatsOverlay();
    void UpdateStatsOverlay();

    engine::World& world_;
    const RunOptions& options_;
    Script script_;
    size_t nextStep_ = 0;
    /// Real seconds at which the script's first quit is due; infinity without one.
    double quitAt_;
    bool inGame_ = false;
    /// Whole second of game time since the level loaded at which the next bike line is due.
    int nextReport_ = 1;

    engine::Window* window_ = nullptr;
    /// Seconds of every world frame, in a window as headless.
    float frameTime_;
    FramePacer pacer_;
    /// The window draws on the last frame of a pass.
    bool drawNow_ = true;
    uint64_t framesRun_ = 0;
    /// The frame being run is the first of its pass.
    bool firstOfPass_ = true;
    /// Set by the stage that ended a frame before it ran: the exit status, or
    /// none when the loop goes on (no focus, a quit the platform handles).
    std::optional<int> end_;
    /// When the run began, for the real time its frames took (the window's
    /// frame clock cuts off long stalls).
    std::chrono::steady_clock::time_point runStart_;
    game::PlayerKeys keys_;
    std::optional<game::Autoplay> autoplay_;
    DesktopPlatform* desktop_ = nullptr;
    int noticesShown_ = 0;
    std::function<bool()> focusQuery_;
    bool focused_ = true;
    /// Whether the player has been told that progress cannot be saved: once a run.
    enum class SaveNotice { Waiting, Showing, Shown };
    SaveNotice saveNotice_ = SaveNotice::Waiting;
    /// Real seconds the notice still has to stay up, and the scene showing it.
    float saveNoticeLeft_ = 0;
    const engine::Scene* saveNoticeScene_ = nullptr;
    /// The screenshot was asked of the window, and a frame was drawn since.
    bool screenshotAsked_ = false;
    bool screenshotRendered_ = false;
    /// The first frame was swapped onto the screen (the start-up's delay is logged once).
    bool firstFrameShown_ = false;
    FrameStats stats_;
    double renderSeconds_ = 0;  // of the frame being run
    int statsKey_ = -1;         // F3 toggles the overlay
    engine::Object* overlay_ = nullptr;  // kept across scene loads once made
    engine::Text* overlayText_ = nullptr;
};

/// Commits what `store` still holds after a run that ended with `status`;
/// when that fails, says so on stderr and turns a status of kExitOk into
/// kExitFailure (any other status stays).
int FinishStore(engine::Store& store, int status);

/// Starts the game as `options` say and runs it to the end; returns the exit status
/// (see ExitStatus). Bad settings, bad scene data, an unknown scene or a bad script
/// stop it before the first frame.
int RunGame(const RunOptions& options);

}  // namespace app
