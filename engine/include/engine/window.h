#pragma once
// The desktop (and phone) window: an SDL2 window with an OpenGL 3.3 core or
// OpenGL ES 3.0 context, the scene and interface renderer, the sound output
// and the input devices. It is a FrameIO: World::Frame calls Render last; its
// PollInput is the frame's devices stage (InputStage::Devices), which the
// runner sets. The window only observes the scene and writes Input, so a
// world runs the same with or without one.
//
// What it observes: the first active Camera, Light and Environment, every
// active MeshRenderer (grouped by mesh and texture into instanced draws;
// meshes wholly past the fog's end are left out, and those with a stand-in
// for afar, MeshData::farMesh, are drawn as it beyond its distance),
// ParticleEmitters, and the canvases: a RectTransform with no RectTransform
// above it covers the whole window; the 1280×720 reference is scaled
// uniformly to fit inside it, so anchored corners stay in the corners at any
// aspect. Interface objects draw depth first in hierarchy order and also turn
// (z), scale and move by their object's local rotation, scale and position,
// about their pivot.
//
// What it writes: keys by name (SDL's names in lower case, "page up", "left
// shift", "g"; pad buttons "pad a" …; pad start and a phone's back key also
// hold "escape"), the axes "Horizontal" and "Vertical" and the tilt in
// input.acceleration from the pad's stick (over the accelerometer); the game
// turns keys into tilt and throttle itself. Devices at rest leave scripted
// values alone. Pointer and touch presses go to the Button under them (the
// topmost image takes the press); the keys "tab" (with a shift key, back)
// and the pad's d-pad move a focus frame over the buttons a pointer could
// press, "return" / "enter" and pad A press it, or with nothing focused the
// one such button when there is only one; these keys are read from the
// input, so a script's keys work them too. F11 toggles full screen,
// mirrored in Platform::FullScreen() both ways.
//
// Typical use by the application:
//   std::string error;
//   auto window = engine::Window::Open(config, error);
//   if (!window) { print error; exit 2; }
//   while (!window->CloseRequested() && !platform.QuitRequested())
//       world.Frame(window->TakeFrameTime(), window.get());
//   window.reset();  // closes sound, context and window

#include <engine/math.h>
#include <engine/world.h>

#include <memory>
#include <string>

namespace engine {

class ContentLibrary;

/// How the window starts; the game fills it from its settings.
struct WindowConfig {
    std::string title = "Moto Brawl";
    /// Size of the window in screen coordinates (not pixels on high-density screens).
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Waits for the display's refresh at each swap; a driver that refuses is not an error.
    bool vsync = true;
    /// Frames per second at most, 0 for no cap beyond vsync.
    int maxFps = 0;
    /// Renders at the display's full pixel density.
    bool highDpi = true;
    /// Asks for an OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core.
#if defined(__ANDROID__)
    bool gles = true;
#else
    bool gles = false;
#endif
    /// Opens the sound output; without it the run is silent.
    bool audio = true;
    /// Multiplies the device tilt and the pad's stick before the dead zone.
    float tiltSensitivity = 1;
    /// Tilt or stick below this (0 … 1) counts as none.
    float tiltDeadZone = 0.1f;
};

/// What the last Render drew.
struct RenderStats {
    /// Draw calls issued for the frame (scene and interface).
    int drawCalls = 0;
    /// Mesh instances drawn, after culling.
    int instances = 0;
    /// Triangles of the mesh instances drawn (stand-ins counted as drawn).
    int triangles = 0;
    /// Mesh renderers skipped as outside the view.
    int culled = 0;
    /// Interface rectangles and glyphs drawn.
    int interfaceQuads = 0;
};

class Window : public FrameIO {
public:
    /// Opens the window, its context and the content library; the sound
    /// output opens after the first frame is on screen (at the next Render),
    /// with the driver the environment named when the window opened. Returns null with a one-line
    /// `error` when it cannot (no display: "no display available, try
    /// --headless"); never exits.
    static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
    /// Closes the sound output, the context and the window.
    ~Window() override = default;

    /// Reads the devices into world.GetInput(), presses interface buttons, handles F11.
    virtual void PollInput(World& world) = 0;
    /// Draws the scene and interface, plays the audio sources, swaps and paces.
    void Render(World& world) override = 0;

    /// True once the user closed the window (the platform's Quit is also called).
    virtual bool CloseRequested() const = 0;
    /// True while the window has the keyboard focus (as of the last PollInput).
    virtual bool HasFocus() const = 0;
    /// Real seconds since the previous call (0 at the first), clamped to 0.25 s; the frame time to run.
    virtual float TakeFrameTime() = 0;

    virtual void SetFullScreen(bool on) = 0;
    virtual bool FullScreen() const = 0;
    virtual void SetVSync(bool on) = 0;
    virtual void SetMaxFps(int fps) = 0;

    /// Writes the next rendered frame to a PNG at `path` (before it is shown);
    /// the outcome is logged and kept in LastScreenshotError().
    virtual void RequestScreenshot(std::string path) = 0;
    /// Empty when the last requested screenshot was written, else why not.
    virtual const std::string& LastScreenshotError() const = 0;

    /// Clears to `color` and swaps, nothing else: the empty frame benchmarks compare with.
    virtual void RenderEmpty(Color color) = 0;

    /// The library the renderer and the sound output draw from; pictures may be added at run time.
    virtual ContentLibrary& Content() = 0;
    virtual const RenderStats& Stats() const = 0;
    /// Size of the drawing surface in pixels.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    /// Empty while the renderer works; else why it cannot draw the scene (its
    /// shaders failed to build after the first frame), and the platform was
    /// asked to quit.
    virtual const std::string& RendererError() const = 0;
    /// True when sound goes to a real device (false: silent, the dummy
    /// driver, or before the sound output opened).
    virtual bool SoundAudible() const = 0;
};

/// Puts `text` on the desktop's clipboard, where other programs paste it
/// from. Needs an open window (SDL's video layer); false with a one-line
/// `error` when there is none or the desktop refuses.
bool SetDesktopClipboardText(const std::string& text, std::string& error);

}  // namespace engine
