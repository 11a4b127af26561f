// The SDL2 window: context, events, drawing order of a frame, swap and pacing.

#include <engine/content.h>
#include <engine/log.h>
#include <engine/platform.h>
#include <engine/window.h>

#include "audio_output.h"
#include "game_area.h"
#include "input_devices.h"
#include "interface_input.h"
#include "scene_renderer.h"
#include "scene_view.h"
#include "screenshot.h"
#include "ui_atlas.h"
#include "ui_layout.h"
#include "ui_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define MOTOBRAWL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOTOBRAWL_LEAK_CHECKED 1
#endif
#endif
#if defined(MOTOBRAWL_LEAK_CHECKED) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#include <vector>
#endif

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNoDisplay = "no display available, try --headless";

/// What the renderers draw from that takes no GL to make: the content library
/// and the interface's atlas laid out from it and the fonts.
struct DrawingData {
    std::unique_ptr<ContentLibrary> content;
    gfx::UiAtlas atlas;
    std::string fontError;
};

DrawingData MakeDrawingData() {
    DrawingData data;
    data.content = std::make_unique<ContentLibrary>();
    data.atlas.Build(*data.content, data.fontError);
    return data;
}

class WindowLocal final : public Window {
public:
    ~WindowLocal() override;
    bool Create(const WindowConfig& config, std::string& error);

    void PollInput(World& world) override;
    void Render(World& world) override;
    bool CloseRequested() const override { return closeRequested_; }
    bool HasFocus() const override { return focused_; }
    float TakeFrameTime() override;
    void SetFullScreen(bool on) override;
    bool FullScreen() const override { return fullscreen_; }
    void SetVSync(bool on) override;
    void SetMaxFps(int fps) override { maxFps_ = fps > 0 ? fps : 0; }
    void RequestScreenshot(std::string path) override { screenshotPath_ = std::move(path); }
    const std::string& LastScreenshotError() const override { return screenshotError_; }
    void RenderEmpty(Color color) override;
    ContentLibrary& Content() override { return *content_; }
    const RenderStats& Stats() const override { return stats_; }
    int PixelWidth() const override { return width_; }
    int PixelHeight() const override { return height_; }
    bool SoundAudible() const override { return audio_.Audible(); }
    const std::string& RendererError() const override { return rendererError_; }

private:
    void UpdateDrawableSize();
    Vec2 MousePixel(int x, int y) const;
    void SyncPlatform(Platform& platform);
    void BindFocusKeys(Input& input);
    /// One SDL event: a close, the focus, a pointer or finger, a key, a pad button.
    void HandleEvent(const SDL_Event& e, Input& input, Platform& platform);
    /// Tab and Enter, as they stand in the input, move and press the focus.
    void StepFocusKeys(Input& input);
    /// The start-up work the first frame does without: the sound device, the
    /// pads and sensors, and the scene's shaders.
    void FinishStartUp(Platform& platform);
    /// Compiles the scene's shaders; when GL fails, says why and asks `platform` to quit.
    void CompileScenePrograms(Platform& platform);
    /// Clears all of the window, the bars beside the game's area too.
    void ClearWindow(Color color);
    void Present();

    /// Ids of the keys that move and press the focus, in the world's input they belong to.
    struct FocusKeys {
        const Input* input = nullptr;
        int tab = -1, enter = -1, keypadEnter = -1, leftShift = -1, rightShift = -1;
    };

    WindowConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlStarted_ = false;
    std::unique_ptr<ContentLibrary> content_;
    gfx::ViewTypes types_;
    gfx::SceneView view_;
    gfx::UiLayout layout_;
    gfx::GpuTextures textures_;
    gfx::SceneRenderer scene_;
    gfx::UiRenderer interface_;
    gfx::AudioOutput audio_;
    gfx::InputDevices devices_;
    gfx::InterfaceInput pointer_;
    FocusKeys focusKeys_;
    /// A Tab key event came in this poll, and whether a shift key was down with it.
    bool tabEvent_ = false, tabBack_ = false;
    RenderStats stats_;
    int width_ = 0, height_ = 0;
    /// Where the game draws in the window, and where pointers are measured from.
    gfx::PixelArea area_;
    bool fullscreen_ = false, closeRequested_ = false, renderersReady_ = false;
    bool focused_ = true;
    /// A frame went on screen.
    bool drawnOnce_ = false;
    /// The start-up work the first frame did without is done: the sound
    /// device (when asked for) and the pads are open, and from then on new
    /// sounds are made before the frame draws.
    bool startedUp_ = false;
    int maxFps_ = 0;
    bool platformSynced_ = false, platformFullScreen_ = false, keepAwake_ = false;
    std::string screenshotPath_, screenshotError_, rendererError_;
    Clock::time_point lastFrameTime_{}, nextPresent_{};
    bool frameTimeStarted_ = false;
};

WindowLocal::~WindowLocal() {
    audio_.Close();
    devices_.Close();
    if (context_) {
        if (renderersReady_) {
            interface_.Destroy();
            scene_.Destroy();
            textures_.Destroy();
        }
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

// True when SDL should not even look for a display: on a Linux desktop with
// neither an X nor a Wayland display named (probing would print the display
// libraries' own complaints), unless a video driver was asked for by name.
bool NoDisplayNamed() {
#if defined(__linux__) && !defined(__ANDROID__)
    return !SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

// SDL falls back to its window-less drivers by itself; they count as a
// display only when asked for ("SDL_VIDEODRIVER=offscreen").
bool FellBackToNoDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !asked || std::strstr(asked, driver) == nullptr;
}

#if defined(MOTOBRAWL_LEAK_CHECKED) && defined(__linux__)
// The leak checker runs at exit, after SDL has unloaded the GL driver; what
// the driver still holds in its own globals then reads as leaked from an
// unknown module, which no suppression can name. Keeping Mesa's driver loaded
// for the life of the process leaves that memory reachable, and the check
// stays strict for our own code.
void KeepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& name : drivers) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

bool WindowLocal::Create(const WindowConfig& config, std::string& error) {
    config_ = config;
    maxFps_ = config.maxFps > 0 ? config.maxFps : 0;
    if (NoDisplayNamed()) {
        error = kNoDisplay;
        return false;
    }
    // Some tens of milliseconds of plain computation, made on a second thread
    // while SDL starts and the GL driver loads, which take longer still.
    std::future<DrawingData> drawingData = std::async(std::launch::async | std::launch::deferred, MakeDrawingData);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogDebug("SDL video: {}", SDL_GetError());
        error = kNoDisplay;
        return false;
    }
    sdlStarted_ = true;
    if (FellBackToNoDisplay()) {
        LogDebug("SDL video fell back to {}", SDL_GetCurrentVideoDriver());
        error = kNoDisplay;
        return false;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(config.width, 64), std::max(config.height, 64), flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    fullscreen_ = config.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an ") + (config.gles ? "OpenGL ES 3.0" : "OpenGL 3.3") +
                " context: " + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
#if defined(MOTOBRAWL_LEAK_CHECKED) && defined(__linux__)
    KeepGlDriverLoaded();
#endif
    SetVSync(config.vsync);
    LogDebug("GL: {} / {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    DrawingData data = drawingData.get();
    content_ = std::move(data.content);
    if (!data.fontError.empty()) LogError("{}", data.fontError);
    textures_.Create();
    scene_.Create(*content_, config.gles);
    if (!interface_.Create(std::move(data.atlas), config.gles, error)) {
        error = "renderer: " + error;
        return false;
    }
    renderersReady_ = true;
    if (config.audio) audio_.ChooseDrivers();
    UpdateDrawableSize();
    return true;
}

void WindowLocal::FinishStartUp(Platform& platform) {
    // The first frame is silent anyway, and opening a sound device costs some
    // tens of milliseconds: it opens once that frame is on screen. So do the
    // pads (no one has pressed one yet) and the scene's shaders, unless that
    // frame had meshes to draw.
    if (config_.audio) audio_.Open(*content_);
    devices_.Open(config_);
    if (!scene_.ProgramsReady() && rendererError_.empty()) CompileScenePrograms(platform);
    startedUp_ = true;
}

void WindowLocal::CompileScenePrograms(Platform& platform) {
    std::string error;
    if (scene_.CompilePrograms(error)) return;
    // Without them nothing but the interface could be drawn: the run ends.
    rendererError_ = "renderer: " + error;
    LogError("{}", rendererError_);
    platform.Quit();
}

void WindowLocal::SetVSync(bool on) {
    // Some drivers (Xvfb's among them) refuse a swap interval; frames then run unpaced but fine.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) LogDebug("swap interval {} refused: {}", on ? 1 : 0, SDL_GetError());
}

void WindowLocal::SetFullScreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogDebug("full screen {}: {}", on, SDL_GetError());
        return;
    }
    fullscreen_ = on;
}

void WindowLocal::UpdateDrawableSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    area_ = gfx::GameArea(width_, height_);
}

Vec2 WindowLocal::MousePixel(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    float sx = w > 0 ? static_cast<float>(width_) / w : 1, sy = h > 0 ? static_cast<float>(height_) / h : 1;
    return {x * sx - area_.x, height_ - y * sy - area_.y};
}

void WindowLocal::SyncPlatform(Platform& platform) {
    // The window's state is the truth at first; afterwards a change asked of
    // the platform is applied here, and F11 is reported back to it.
    if (!platformSynced_) {
        platform.SetFullScreen(fullscreen_);
        platformSynced_ = true;
    } else if (platform.FullScreen() != platformFullScreen_) {
        SetFullScreen(platform.FullScreen());
    }
    if (platform.FullScreen() != fullscreen_) platform.SetFullScreen(fullscreen_);
    platformFullScreen_ = fullscreen_;
    if (platform.KeepAwake() != keepAwake_) {
        keepAwake_ = platform.KeepAwake();
        if (keepAwake_) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

void WindowLocal::PollInput(World& world) {
    Input& input = world.GetInput();
    SyncPlatform(world.GetPlatform());
    UpdateDrawableSize();
    // Pointers land on the interface as it stands now.
    gfx::CollectScene(world, types_, view_);
    layout_.Build(view_, types_, area_.width, area_.height);
    pointer_.Validate(layout_);
    pointer_.BeginPoll();

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        HandleEvent(e, input, world.GetPlatform());
        // A click may have switched parts of the interface; later events see the change.
        pointer_.Validate(layout_);
    }
    StepFocusKeys(input);
    SyncPlatform(world.GetPlatform());
    devices_.Update(input);
}

void WindowLocal::HandleEvent(const SDL_Event& e, Input& input, Platform& platform) {
    switch (e.type) {
        case SDL_QUIT:
            if (!closeRequested_) platform.Quit();
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                devices_.ReleaseAll(input);
                focused_ = false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                UpdateDrawableSize();
                layout_.Build(view_, types_, area_.width, area_.height);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; the mouse copies of them are skipped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) pointer_.PointerDown(0, MousePixel(e.button.x, e.button.y), layout_);
            else pointer_.PointerUp(0, MousePixel(e.button.x, e.button.y), layout_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) pointer_.Hover(MousePixel(e.motion.x, e.motion.y), layout_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const int pointer = 1 + static_cast<int>(e.tfinger.fingerId % 10);
            const Vec2 pixel{e.tfinger.x * width_ - area_.x, (1 - e.tfinger.y) * height_ - area_.y};
            if (e.type == SDL_FINGERDOWN) pointer_.PointerDown(pointer, pixel, layout_);
            else pointer_.PointerUp(pointer, pixel, layout_);
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) SetFullScreen(!fullscreen_);
            devices_.HandleEvent(e, input);
            // Shift as it stood when Tab went down: both may be let go before the events end.
            if (!e.key.repeat && e.key.keysym.sym == SDLK_TAB) {
                BindFocusKeys(input);
                tabBack_ = (e.key.keysym.mod & KMOD_SHIFT) || input.Key(focusKeys_.leftShift) ||
                           input.Key(focusKeys_.rightShift);
                tabEvent_ = true;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: pointer_.MoveFocus(0, 1, layout_); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pointer_.MoveFocus(0, -1, layout_); break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pointer_.MoveFocus(-1, 0, layout_); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pointer_.MoveFocus(1, 0, layout_); break;
                case SDL_CONTROLLER_BUTTON_A: pointer_.ActivateFocus(layout_); break;
                default: break;
            }
            devices_.HandleEvent(e, input);
            break;
        default: devices_.HandleEvent(e, input); break;
    }
}

void WindowLocal::StepFocusKeys(Input& input) {
    // The focus keys are read from the input, so a script's keys move the
    // focus as the keyboard's do.
    BindFocusKeys(input);
    if (input.KeyDown(focusKeys_.tab)) {
        const bool back = tabEvent_ ? tabBack_ : input.Key(focusKeys_.leftShift) || input.Key(focusKeys_.rightShift);
        pointer_.CycleFocus(back ? -1 : 1, layout_);
    }
    tabEvent_ = false;
    if (input.KeyDown(focusKeys_.enter) || input.KeyDown(focusKeys_.keypadEnter)) {
        pointer_.ActivateFocus(layout_);
        pointer_.Validate(layout_);
    }
}

void WindowLocal::BindFocusKeys(Input& input) {
    if (focusKeys_.input == &input) return;
    // SDL names Return "return" and the keypad's Enter "enter".
    focusKeys_ = {&input,
                  input.KeyId("tab"),
                  input.KeyId("return"),
                  input.KeyId("enter"),
                  input.KeyId("left shift"),
                  input.KeyId("right shift")};
}

void WindowLocal::Render(World& world) {
    if (drawnOnce_ && !startedUp_) FinishStartUp(world.GetPlatform());
    // The sounds of a new scene's clips are made before it plays them; the
    // first frame goes on screen first, as the first scene's music would
    // hold it up by some tens of milliseconds.
    if (startedUp_) audio_.PrepareSounds(world.GetAudio(), *content_);
    SyncPlatform(world.GetPlatform());
    UpdateDrawableSize();
    stats_ = {};
    gfx::CollectScene(world, types_, view_);
    if (area_ != gfx::PixelArea{0, 0, width_, height_}) ClearWindow(Color{0, 0, 0, 1});
    if (!scene_.ProgramsReady() && rendererError_.empty() && scene_.HasSomethingToDraw(view_))
        CompileScenePrograms(world.GetPlatform());
    scene_.Draw(view_, *content_, textures_, world.GetTime().deltaTime, area_, stats_);
    layout_.Build(view_, types_, area_.width, area_.height);
    pointer_.Validate(layout_);
    interface_.Draw(layout_, *content_, textures_, area_, pointer_.States(), stats_);
    // Until the device opens, what the scene plays waits for it: sources
    // join at their place in the clip, one-shots stay queued.
    if (startedUp_) audio_.Update(view_, world.GetAudio(), *content_);
    Present();
    drawnOnce_ = true;
}

void WindowLocal::RenderEmpty(Color color) {
    UpdateDrawableSize();
    ClearWindow(color);
    stats_ = {};
    Present();
}

void WindowLocal::ClearWindow(Color color) {
    glViewport(0, 0, width_, height_);
    glClearColor(color.r, color.g, color.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void WindowLocal::Present() {
    if (!screenshotPath_.empty()) {
        screenshotError_.clear();
        if (gfx::WriteFramebufferPng(screenshotPath_, width_, height_, screenshotError_))
            LogInfo("screenshot written to {}", screenshotPath_);
        else
            LogError("screenshot: {}", screenshotError_);
        screenshotPath_.clear();
    }
    SDL_GL_SwapWindow(window_);
    if (maxFps_ > 0) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / maxFps_));
        const auto now = Clock::now();
        // After a long stall the schedule restarts instead of racing to catch up.
        nextPresent_ = nextPresent_ + period < now ? now + period : nextPresent_ + period;
        std::this_thread::sleep_until(nextPresent_);
    }
}

float WindowLocal::TakeFrameTime() {
    const auto now = Clock::now();
    if (!frameTimeStarted_) {
        frameTimeStarted_ = true;
        lastFrameTime_ = now;
        return 0;
    }
    float dt = std::chrono::duration<float>(now - lastFrameTime_).count();
    lastFrameTime_ = now;
    return Clamp(dt, 0.0f, 0.25f);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
    auto window = std::make_unique<WindowLocal>();
    if (!window->Create(config, error)) return nullptr;
    return window;
}

bool SetDesktopClipboardText(const std::string& text, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        error = "no window is open";
        return false;
    }
    // SDL takes a C string: the text would be cut short there.
    if (text.find('\0') != std::string::npos) {
        error = "the text holds a NUL character";
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
