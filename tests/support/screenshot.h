#pragma once
// Screenshots for the window tests: a frame read back from its PNG, the
// pixels that differ between two frames, and the window they are drawn in.

#include <engine/window.h>
#include <engine/world.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test {

/// The window the tests draw in, in pixels.
constexpr int kShotWidth = 1280, kShotHeight = 720;

struct Rgb {
    int r, g, b;
};

/// Each channel of `c` within `tolerance` of (r, g, b).
bool Near(Rgb c, int r, int g, int b, int tolerance = 18);
std::ostream& operator<<(std::ostream& os, Rgb c);

/// A screenshot as read back from its PNG, RGB, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb At(int x, int y) const;
};

/// The PNG at `path`; an empty picture (width 0) when it cannot be read.
Picture LoadPicture(const std::filesystem::path& path);

/// Draws `world` as it stands, without a step, to the PNG at `path` and reads
/// it back; a screenshot the window could not write fails the test.
Picture DrawPicture(engine::Window& window, engine::World& world, const std::string& path);

/// Pixels, x and y from the top left: a rectangle, or the pixels an element
/// puts on the screen and the rectangle around them.
struct Box {
    int x0 = kShotWidth, y0 = kShotHeight, x1 = -1, y1 = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
    void Add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        ++count;
    }
    int Area() const { return x1 < x0 || y1 < y0 ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
    bool Inside(const Box& outer) const { return x0 >= outer.x0 && x1 <= outer.x1 && y0 >= outer.y0 && y1 <= outer.y1; }
    bool Overlaps(const Box& o) const { return !(x1 < o.x0 || x0 > o.x1 || y1 < o.y0 || y0 > o.y1); }
};

/// "N pixels in x a…b, y c…d".
std::string Describe(const Box& b);

/// Calls `changed(x, y)` for each pixel where `a` and `b` differ by more than
/// 24 in a channel; for none when they differ in size or are empty.
template <class Changed>
void ForEachChange(const Picture& a, const Picture& b, Changed&& changed) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.rgb[i + c] - b.rgb[i + c]));
            if (d > 24) changed(x, y);
        }
}

/// The pixels where `a` and `b` differ, as by ForEachChange.
Box Changes(const Picture& a, const Picture& b);

/// The exact environment the game's executable runs in for a test: its home
/// in `root`, the system's programs and, with `window`, SDL's window-less
/// video driver and silent audio.
std::map<std::string, std::string> GameEnvironment(const std::filesystem::path& root, bool window);

/// Opens a window without vsync or sound; on SDL's window-less "offscreen"
/// driver when there is no X display. Null with `error` when it cannot.
inline std::unique_ptr<engine::Window> OpenTestWindow(std::string& error) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowConfig config;
    config.vsync = false;
    config.audio = false;
    return engine::Window::Open(config, error);
}

/// OpenTestWindow, with `world` reading the window's devices at the start of
/// each frame, as the runner has them read.
inline std::unique_ptr<engine::Window> OpenTestWindow(engine::World& world, std::string& error) {
    std::unique_ptr<engine::Window> window = OpenTestWindow(error);
    if (engine::Window* w = window.get())
        world.SetInputStage(engine::InputStage::Devices, [w](engine::World& each) {
            w->PollInput(each);
            return true;
        });
    return window;
}

}  // namespace test
