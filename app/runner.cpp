#include "runner.h"

#include "data_dir.h"
#include "desktop_platform.h"

#include <game/core/game_data.h>
#include <game/frontend/notice.h>
#include <game/level/level_query.h>
#include <game/promo/house_ads.h>
#include <game/scenes/scenes.h>
#include <game/services/local_analytics.h>
#include <game/services/local_game_services.h>

#include <engine/content.h>
#include <engine/input.h>
#include <engine/log.h>
#include <engine/picture.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/ui.h>
#include <engine/window.h>
#include <engine/world.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {
namespace {

// Frame times add up in floating point; a limit or an action due at exactly
// 2.1 s must not slip a frame because three frames of 0.7f add up a hair short.
constexpr double kTimeSlack = 1e-6;

constexpr const char* kMenuScene = "Menu";
constexpr const char* kGameScene = "Game";

// Real seconds the player is shown that progress cannot be saved; the notice
// follows the player into the next scene until they are up.
constexpr float kSaveNoticeSeconds = 8;

// While a scene waits for the focus, the window is still read this often
// (real time) so the focus, a close or a quit is noticed.
constexpr auto kFocusPoll = std::chrono::milliseconds(50);

// Taken when the program starts, before main, so that the first frame's delay
// counts the whole start-up.
const std::chrono::steady_clock::time_point kStartedAt = std::chrono::steady_clock::now();

// A window runs at most this many world frames to catch up after a slow pass;
// a longer stall is dropped rather than raced through.
constexpr int kMaxFramesPerPass = 4;

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A value as the ride report prints it (two decimals): one that rounds to
// zero prints "0.00", never "-0.00".
float UnsignedZero(float value) { return std::fabs(value) < 0.005f ? 0.0f : value; }

std::string KnownScenes(const engine::World& world) {
    std::string names;
    for (int i = 0; i < world.SceneCount(); ++i) names += (i ? ", " : "") + world.SceneName(i);
    return names;
}


double FirstQuitAt(const Script& script) {
    for (const ScriptStep& step : script.steps)
        if (std::holds_alternative<QuitAction>(step.action)) return step.at;
    return std::numeric_limits<double>::infinity();
}

/// The first button of `world` on an object named `name`, pressable ones first;
/// null when no object of that name has a button.
engine::Button* FindButton(engine::World& world, std::string_view name) {
    const engine::ComponentType* buttonType = &engine::Button::StaticType();
    engine::Button* unpressable = nullptr;
    for (engine::Component* c : world.LiveComponents()) {
        if (&c->Type() != buttonType || c->IsDestroyed() || c->GetObject().Name() != name) continue;
        auto* button = static_cast<engine::Button*>(c);
        if (button->IsPressable()) return button;
        if (!unpressable) unpressable = button;
    }
    return unpressable;
}

}  // namespace

Runner::Runner(engine::World& world, const RunOptions& options, Script script,
               const std::vector<game::KeyBinding>& keys, float tiltSensitivity)
    : world_(world),
      options_(options),
      script_(std::move(script)),
      quitAt_(FirstQuitAt(script_)),
      frameTime_(options.frameTime),
      pacer_(options.frameTime, kMaxFramesPerPass),
      keys_(world, keys, tiltSensitivity) {
    if (options_.autoplay) autoplay_.emplace(world_);
    statsKey_ = world_.GetInput().KeyId("f3");
    world_.OnSceneLoaded([this](engine::Scene& scene, engine::LoadMode mode) { SceneLoaded(scene, mode); });
    using engine::InputStage;
    world_.SetInputStage(InputStage::Script, [this](engine::World&) { return PlayScript(); });
    world_.SetInputStage(InputStage::Devices, [this](engine::World&) { return ReadDevices(); });
    world_.SetInputStage(InputStage::PlayerKeys, [this](engine::World&) {
        keys_.Update(frameTime_);
        return true;
    });
    world_.SetInputStage(InputStage::Bot, [this](engine::World&) {
        if (autoplay_) autoplay_->Update();
        return true;
    });
    world_.SetInputStage(InputStage::Notices, [this](engine::World&) {
        ShowNotices();
        return true;
    });
}

Runner::~Runner() {
    for (int stage = 0; stage < engine::kInputStageCount; ++stage)
        world_.SetInputStage(static_cast<engine::InputStage>(stage), {});
}

void Runner::UseDesktopPlatform(DesktopPlatform& platform) {
    desktop_ = &platform;
    noticesShown_ = platform.NoticeCount();
}

int Runner::Run(engine::Window* window) {
    window_ = window;
    runStart_ = std::chrono::steady_clock::now();
    if (!focusQuery_ && window) focusQuery_ = [window] { return window->HasFocus(); };
    for (;;) {
        // The one catch at the top of the frame: whatever a level throws
        // while it runs ends up here, and the run goes back to the menu.
        try {
            if (std::optional<int> end = RunPass()) return Finish(*end);
        } catch (const std::exception& e) {
            if (!ReturnToMenu(e.what())) return kExitFailure;
        }
        if (window && !window->RendererError().empty()) {
            std::fprintf(stderr, "motobrawl: %s\n", window->RendererError().c_str());
            return kExitFailure;
        }
        if (world_.GetPlatform().QuitRequested()) return kExitOk;
    }
}

int Runner::DueFrames() {
    if (!window_) return 1;
    const double real = window_->TakeFrameTime();
    // Until the first frame is drawn the window shows nothing: it runs at once.
    if (framesRun_ == 0) return 1;
    int frames = pacer_.Advance(real);
    if (frames == 0) {
        // The display is faster than the world: drawing the same world again
        // would show nothing new, so the pass waits for its frame instead.
        std::this_thread::sleep_for(std::chrono::duration<double>(pacer_.TimeToNextFrame()));
        frames = pacer_.Advance(window_->TakeFrameTime());
    }
    return frames;
}

std::optional<int> Runner::RunPass() {
    const int frames = DueFrames();
    for (int i = 0; i < frames; ++i) {
        firstOfPass_ = i == 0;
        if (!RunFrame(i + 1 == frames)) return end_;
    }
    return std::nullopt;
}

bool Runner::PlayScript() {
    // The script plays before every frame, so a pass of several frames plays
    // it between them, as a headless run does.
    end_ = RunDueSteps();
    if (end_) return false;
    if (LimitReached()) {
        end_ = kExitOk;
        return false;
    }
    // Within a pass, a quit the last frame asked for ends the pass, as the
    // loop ends after one.
    return firstOfPass_ || !world_.GetPlatform().QuitRequested();
}

bool Runner::ReadDevices() {
    // The focus is looked at once a pass, after the script.
    if (firstOfPass_ && !TrackFocus()) {
        WaitForFocus();
        return false;
    }
    if (!window_) return true;
    window_->PollInput(world_);
    if (world_.GetInput().KeyDown(statsKey_)) ToggleStatsOverlay();
    return true;
}

bool Runner::RunFrame(bool lastOfPass) {
    const bool lastOfRun = IsLastFrame(frameTime_);
    // Drawn once per pass, and always on the run's last frame so its picture is taken.
    drawNow_ = lastOfPass || lastOfRun;
    if (window_ && !options_.screenshotPath.empty() && !screenshotAsked_ && lastOfRun) {
        // Written when this frame is presented, before the run ends after it.
        window_->RequestScreenshot(options_.screenshotPath);
        screenshotAsked_ = true;
    }
    renderSeconds_ = 0;
    end_.reset();
    const auto start = std::chrono::steady_clock::now();
    if (!world_.Frame(frameTime_, this)) return false;
    stats_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), renderSeconds_);
    ++framesRun_;
    ReportBike();
    return true;
}

void Runner::ShowNotices() {
    if (desktop_) {
        desktop_->ReapOpeners();
        if (desktop_->NoticeCount() != noticesShown_) {
            noticesShown_ = desktop_->NoticeCount();
            game::frontend::ShowNotice(world_, desktop_->NoticeText());
        }
    }
    ShowSaveNotice(world_);
}

void Runner::ShowSaveNotice(engine::World& world) {
    if (saveNotice_ == SaveNotice::Waiting && !world.GetStore().SaveError().empty()) {
        saveNotice_ = SaveNotice::Showing;
        saveNoticeLeft_ = kSaveNoticeSeconds;
        saveNoticeScene_ = nullptr;
        engine::LogInfo("notice: progress cannot be saved ({})", world.GetStore().SaveError());
    }
    if (saveNotice_ != SaveNotice::Showing) return;
    if (saveNoticeLeft_ <= 0) {
        saveNotice_ = SaveNotice::Shown;
        return;
    }
    // The notice belongs to a scene; a scene change before its time is up
    // would take it away unread, so the next scene shows the rest of it.
    if (world.ActiveScene() && world.ActiveScene() != saveNoticeScene_) {
        saveNoticeScene_ = world.ActiveScene();
        game::frontend::ShowNotice(world, "Progress cannot be saved to " + world.GetStore().Path(), saveNoticeLeft_);
    }
    saveNoticeLeft_ -= frameTime_;
}

void Runner::Render(engine::World& world) {
    if (!window_ || !drawNow_) return;
    UpdateStatsOverlay();
    const auto start = std::chrono::steady_clock::now();
    window_->Render(world);
    const auto end = std::chrono::steady_clock::now();
    renderSeconds_ = std::chrono::duration<double>(end - start).count();
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        engine::LogDebug("window: first frame on screen {:.0f} ms after start",
                         std::chrono::duration<double, std::milli>(end - kStartedAt).count());
    }
    stats_.SetLastRender(window_->Stats());
    // A frame that broke before its end drew nothing, and wrote no picture.
    screenshotRendered_ = screenshotAsked_;
}

int Runner::Finish(int status) {
    if (window_)
        engine::LogDebug("window: {} frames in {:.2f} s of real time", framesRun_,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count());
    if (options_.screenshotPath.empty() || !window_) return status;
    if (!screenshotRendered_) {
        std::fprintf(stderr, "motobrawl: no frame was rendered, so no screenshot was written to %s\n",
                     options_.screenshotPath.c_str());
        return status == kExitOk ? kExitFailure : status;
    }
    const std::string& error = window_->LastScreenshotError();
    if (error.empty()) return status;
    std::fprintf(stderr, "motobrawl: screenshot %s: %s\n", options_.screenshotPath.c_str(), error.c_str());
    return status == kExitOk ? kExitFailure : status;
}

void Runner::ToggleStatsOverlay() {
    if (!overlay_) {
        // An interface canvas of its own, kept across scene loads, above every
        // other. A canvas fills the screen, so the figures sit on a panel of
        // their own in its top left corner.
        overlay_ = &world_.CreateObject("StatsOverlay");
        world_.KeepAlive(*overlay_);
        overlay_->Add<engine::RectTransform>().drawOrder = 1000;
        engine::Object& panel = world_.CreateObject("StatsPanel", overlay_);
        auto& panelRect = panel.Add<engine::RectTransform>();
        panelRect.anchor = panelRect.pivot = {0, 1};
        panelRect.anchoredPosition = {12, -12};
        panelRect.size = {420, 130};
        panel.Add<engine::Image>().color = {0, 0, 0, 0.55f};
        engine::Object& line = world_.CreateObject("StatsText", &panel);
        auto& lineRect = line.Add<engine::RectTransform>();
        lineRect.size = {400, 120};
        overlayText_ = &line.Add<engine::Text>();
        overlayText_->fontSize = 20;
        overlayText_->align = engine::TextAlign::Left;
        return;
    }
    overlay_->SetActive(!overlay_->ActiveSelf());
}

void Runner::UpdateStatsOverlay() {
    // Four times a second is as fast as anyone reads it.
    if (!overlayText_ || !overlay_->ActiveInHierarchy() || stats_.Frames() % 15 != 0) return;
    overlayText_->text = stats_.OverlayText();
}

bool Runner::TrackFocus() {
    const bool focused = focusQuery_ ? focusQuery_() : true;
    if (focused != focused_) {
        focused_ = focused;
        if (!focused && game::PauseLevel(world_)) engine::LogInfo("focus lost: level paused");
        else if (!focused) engine::LogDebug("focus lost: waiting for it");
    }
    // A paused level goes on running frames, so its pause panel shows and works.
    return focused_ || game::IsLevelRunning(world_);
}

void Runner::WaitForFocus() {
    if (!window_) return;
    // The window is still read (focus, close) but the world does not move on;
    // the wait does not count as frame time when the frames resume.
    window_->PollInput(world_);
    std::this_thread::sleep_for(kFocusPoll);
    window_->TakeFrameTime();
    pacer_.Reset();
}

void Runner::SceneLoaded(engine::Scene& scene, engine::LoadMode mode) {
    PrintLine("scene " + scene.name);
    if (mode != engine::LoadMode::Single) return;
    // A scene loaded again may come back at the same address.
    saveNoticeScene_ = nullptr;
    inGame_ = scene.name == kGameScene;
    nextReport_ = 1;
    keys_.BindScene();
}

double Runner::Now() const { return world_.GetTime().unscaledTime + kTimeSlack; }

bool Runner::LimitReached() const {
    if (options_.frames >= 0) return world_.GetTime().frameCount >= static_cast<uint64_t>(options_.frames);
    return options_.seconds >= 0 && Now() >= options_.seconds;
}

bool Runner::IsLastFrame(float frameTime) const {
    if (options_.frames >= 0 && world_.GetTime().frameCount + 1 >= static_cast<uint64_t>(options_.frames)) return true;
    // The same sum LimitReached and the due steps will see once this frame ran.
    const double after = world_.GetTime().unscaledTime + frameTime + kTimeSlack;
    return (options_.seconds >= 0 && after >= options_.seconds) || after >= quitAt_;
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
            [&](const ExpectActiveAction& a) -> std::optional<int> {
                if ((world_.Find(a.name) != nullptr) == a.shown) return std::nullopt;
                if (a.shown)
                    std::fprintf(stderr, "%s:%d: expected an active object named %s, but none is active\n",
                                 script_.fileName.c_str(), step.line, a.name.c_str());
                else
                    std::fprintf(stderr, "%s:%d: expected no active object named %s, but one is active\n",
                                 script_.fileName.c_str(), step.line, a.name.c_str());
                return kExitExpectationFailed;
            },
            [&](const QuitAction&) -> std::optional<int> {
                engine::LogDebug("{}:{}: quit", script_.fileName, step.line);
                return kExitOk;
            },
            [&](const PressAction& a) -> std::optional<int> {
                Press(step, a);
                return std::nullopt;
            },
            [&](const AutoplayAction& a) -> std::optional<int> {
                engine::LogDebug("{}:{}: autoplay {}", script_.fileName, step.line, a.on ? "on" : "off");
                SetAutoplay(a.on);
                return std::nullopt;
            },
        },
        step.action);
}

void Runner::Call(const ScriptStep& step, const CallAction& call) {
    for (engine::Component* c : world_.LiveComponents()) {
        if (&c->Type() != call.type || c->IsDestroyed()) continue;
        engine::LogDebug("{}:{}: call {}.{}", script_.fileName, step.line, call.type->Name(), call.op->name);
        call.op->Call(*c, call.arg);
        return;
    }
    engine::LogInfo("{}:{}: no live {} for {}.{}; skipped", script_.fileName, step.line, call.type->Name(),
                    call.type->Name(), call.op->name);
}

void Runner::Press(const ScriptStep& step, const PressAction& press) {
    engine::Button* button = FindButton(world_, press.name);
    if (!button) {
        engine::LogInfo("{}:{}: press {}: no such button; skipped", script_.fileName, step.line, press.name);
        return;
    }
    if (!button->IsPressable()) {
        engine::LogInfo("{}:{}: press {}: not pressable (hidden or not interactable)", script_.fileName, step.line,
                        press.name);
        return;
    }
    engine::LogDebug("{}:{}: press {}", script_.fileName, step.line, press.name);
    button->Click();
}

void Runner::SetAutoplay(bool on) {
    if (on == autoplay_.has_value()) return;
    if (on) {
        // A fresh bot: it finds the level's buttons again and holds nothing
        // yet. The script that switched it on goes through the pages itself.
        autoplay_.emplace(world_);
        autoplay_->answersPages = false;
        return;
    }
    // The bot may be holding brake or boost and leaning; a rider who lets go does neither.
    autoplay_->Release();
    autoplay_.reset();
}

void Runner::ReportBike() {
    if (!inGame_ || world_.GetTime().timeSinceLevelLoad + kTimeSlack < nextReport_) return;
    if (const auto ride = game::ReadRideReport(world_))
        PrintLine(fmt::format("t={} z={:.2f} speed={:.2f}", nextReport_, UnsignedZero(ride->z), UnsignedZero(ride->speed)));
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

int FinishStore(engine::Store& store, int status) {
    // The last try: a run whose progress stayed in memory did not succeed,
    // whatever else it did.
    if (store.Commit()) return status;
    std::fprintf(stderr, "motobrawl: progress could not be saved to %s (%s)\n", store.Path().c_str(),
                 store.SaveError().c_str());
    return status == kExitOk ? kExitFailure : status;
}

namespace {

// Each step of the start-up below either does its part or says why it cannot
// on stderr and gives the exit status the run ends with.

/// The data dir, the log in it and the player's settings.
std::optional<int> OpenDataAndSettings(const RunOptions& options, game::Settings& settings) {
    std::string error;
    if (!CreateDataDir(options.dataDir, error)) {
        std::fprintf(stderr, "motobrawl: %s\n", error.c_str());
        return kExitFailure;
    }
    engine::InitLog(LogFilePath(options.dataDir), options.logLevel);
    try {
        settings = game::LoadSettings(SettingsPath(options.dataDir));
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kExitUsage;
    }
    return std::nullopt;
}

/// The scene data, with the player's control scheme in place of its default
/// before any bike is built.
std::optional<int> LoadData(const RunOptions& options, const game::Settings& settings, game::GameData& data) {
    try {
        data = game::LoadGameData(options.assetDir);
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kExitUsage;
    }
    data.controlMode = settings.controlMode;
    data.promo.fullScreenChosen = settings.fullscreenChosen || options.fullscreen;
    return std::nullopt;
}

game::services::AnalyticsConfig AnalyticsConfigFor(const RunOptions& options, const game::Settings& settings) {
    game::services::AnalyticsConfig config;
    config.path = AnalyticsPath(options.dataDir);
    if (!settings.analyticsEndpoint.empty())
        config.upload = game::services::UploadConfig{.endpoint = settings.analyticsEndpoint};
    return config;
}

/// The services' clients, which outlive the world that reports to them. Their
/// files sit next to the progress store, apart from it.
struct Services {
    Services(const RunOptions& options, const game::Settings& settings, const game::GameData& data)
        : analytics(AnalyticsConfigFor(options, settings), [this] { return gameTime ? gameTime->time : 0.0; }),
          gameServices(GameServicesPath(options.dataDir), game::services::SystemPlayerName(), data.services),
          ads(settings.ads, data, [this] { return gameTime ? gameTime->unscaledTime : 0.0; }) {}
    game::services::ServiceClients Clients() { return {&analytics, &gameServices, &gameServices}; }

    /// The world's clock, once there is a world: the analytics events carry its time.
    const engine::Time* gameTime = nullptr;
    game::services::LocalAnalytics analytics;
    game::services::LocalGameServices gameServices;
    /// The three advertising networks, as house advertisements.
    game::promo::HouseAdNetworks ads;
};

/// The build index of the scene the run starts with: --scene, or the first.
std::optional<int> FirstScene(const engine::World& world, const RunOptions& options, int& firstScene) {
    if (world.SceneCount() == 0) {
        std::fprintf(stderr, "motobrawl: the game has no scenes\n");
        return kExitFailure;
    }
    firstScene = 0;
    if (options.scene.empty()) return std::nullopt;
    firstScene = world.SceneIndex(options.scene);
    if (firstScene >= 0) return std::nullopt;
    std::fprintf(stderr, "motobrawl: unknown scene \"%s\"; known scenes: %s\n", options.scene.c_str(),
                 KnownScenes(world).c_str());
    return kExitUsage;
}

/// The --script file, when there is one.
std::optional<int> LoadScript(const RunOptions& options, engine::Input& input, Script& script) {
    if (options.scriptPath.empty()) return std::nullopt;
    ScriptParse parsed = LoadScriptFile(options.scriptPath, input);
    if (!parsed.IsValid()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return kExitUsage;
    }
    script = std::move(parsed.script);
    return std::nullopt;
}

/// The window as the settings and the command line have it; none headless.
std::optional<int> OpenWindow(const RunOptions& options, const game::Settings& settings,
                              std::unique_ptr<engine::Window>& window) {
    if (options.headless) return std::nullopt;
    engine::WindowConfig config;
    config.width = settings.windowWidth;
    config.height = settings.windowHeight;
    config.fullscreen = settings.fullscreen || options.fullscreen;
    config.gles = settings.gles || options.gles;
    config.vsync = settings.vsync && !options.noVsync;
    config.maxFps = options.maxFps;
    config.tiltSensitivity = settings.tiltSensitivity;
    config.tiltDeadZone = settings.tiltDeadZone;
    std::string error;
    window = engine::Window::Open(config, error);
    if (window) return std::nullopt;
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitUsage;
}

/// Loads the first scene before the first frame.
bool LoadFirstScene(engine::World& world, int firstScene) {
    try {
        world.LoadScene(firstScene);
        world.ApplyPendingSceneChange();
        return true;
    } catch (const std::exception& e) {
        const std::string& name = world.SceneName(firstScene);
        engine::LogError("scene {} broke while loading: {}", name, e.what());
        std::fprintf(stderr, "motobrawl: scene %s broke while loading: %s\n", name.c_str(), e.what());
        return false;
    }
}

}  // namespace

namespace {

// glibc raises its thresholds each time a big block is freed (the interface
// atlas's CPU copy at start-up among them), and from then on keeps up to
// twice that much freed memory resident: a window's memory would step up at
// every new sight or sound for the rest of the run. Fixed thresholds hand big
// blocks back when they are freed and trim the heap's free top.
void FixMallocThresholds() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace

int RunGame(const RunOptions& options) {
    FixMallocThresholds();
    game::Settings settings;
    if (std::optional<int> end = OpenDataAndSettings(options, settings)) return *end;

    engine::Store store(ProgressStorePath(options.dataDir));
    // Links open on the desktop only when there is a desktop to show them on.
    std::unique_ptr<engine::Platform> platform;
    DesktopPlatform* desktop = nullptr;
    if (options.headless) {
        platform = std::make_unique<engine::Platform>();
    } else {
        auto owned = std::make_unique<DesktopPlatform>();
        desktop = owned.get();
        platform = std::move(owned);
    }
    game::RegisterGameTypes();
    game::GameData data;
    if (std::optional<int> end = LoadData(options, settings, data)) return *end;
    Services services(options, settings, data);

    platform->SetApplicationId(data.promo.ApplicationId);
    platform->SetReachability(options.reachability.value_or(settings.reachability));
    engine::World world(store, *platform);
    services.gameTime = &world.GetTime();
    game::RegisterScenes(world, data, services.Clients(), &services.ads);
    int firstScene = 0;
    if (std::optional<int> end = FirstScene(world, options, firstScene)) return *end;
    Script script;
    if (std::optional<int> end = LoadScript(options, world.GetInput(), script)) return *end;
    std::unique_ptr<engine::Window> window;
    if (std::optional<int> end = OpenWindow(options, settings, window)) return *end;
    // Pictures that arrive during the run (the configuration documents') are drawn from the window's library.
    if (window)
        world.SetPictureSink([content = &window->Content()](std::string name, const engine::Picture& picture) {
            if (content->SetTexture(std::move(name), picture.width, picture.height, picture.rgba) < 0)
                engine::LogError("picture {}x{} does not match its {} bytes", picture.width, picture.height,
                                 picture.rgba.size());
        });

    if (options.level >= 1) {
        store.SetInt("SelectedLevel", options.level);
        store.Commit();
    }

    // Headless, nothing is drawn: what only shows (coin spin, lamps) rests.
    world.SetDrawing(!options.headless);
    Runner runner(world, options, std::move(script), settings.keys, settings.tiltSensitivity);
    if (desktop) runner.UseDesktopPlatform(*desktop);
    if (!LoadFirstScene(world, firstScene)) return kExitFailure;
    // Every frame ran to its end (and committed the store) before Run returns;
    // the window closes after that, when it goes out of scope.
    const int status = runner.Run(window.get());
    world.SetPictureSink({});
    if (options.stats) std::fputs(runner.Stats().Summary(window != nullptr).c_str(), stdout);
    return FinishStore(store, status);
}

}  // namespace app
