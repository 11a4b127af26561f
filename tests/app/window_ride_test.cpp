// The game in a real window: the motobrawl executable rides level 3 for a
// few seconds on SDL's window-less "offscreen" driver (no X server needed)
// and the screenshot of its last frame shows the ride and the heads-up display.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "binary_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

/// A fresh folder under /tmp, removed with everything in it.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/motobrawl_ride_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

/// The game's environment with its home under `root`. No X display: SDL's
/// window-less driver, asked for by name, stands in.
std::map<std::string, std::string> WindowLessEnv(const fs::path& root) {
    return {{"PATH", "/usr/bin:/bin"},
            {"HOME", (root / "home").string()},
            {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"}};
}

TEST(WindowRide, LevelThreeShowsTheRoadAndTheNitroMeter) {
    TempDir temp;
    const fs::path& root = temp.path;
    const fs::path shot = root / "ride.png";
    const auto env = WindowLessEnv(root);
    const test::RunResult run = test::RunProgram(MOTOBRAWL_BINARY,
                                                 {"--data-dir", (root / "data").string(), "--scene", "Game", "--level",
                                                  "3", "--seconds", "3", "--no-vsync", "--screenshot", shot.string()},
                                                 env, root);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "scene Game") << run.out;
    // The bike rode on: the last second's report is well down the road.
    std::smatch last;
    const std::regex report(R"(t=3 z=(-?[0-9.]+))");
    ASSERT_TRUE(std::regex_search(run.out, last, report)) << run.out;
    EXPECT_GT(std::stod(last[1]), 10) << run.out;

    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(shot.c_str(), &width, &height, &channels, 3);
    ASSERT_TRUE(data) << "no readable screenshot at " << shot << "\n" << run.err;
    std::vector<unsigned char> pixels(data, data + static_cast<size_t>(width) * height * 3);
    stbi_image_free(data);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    auto at = [&](int x, int y) {  // y from the top
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };

    std::set<int> colours;
    for (int y = 0; y < height; y += 16)
        for (int x = 0; x < width; x += 16) {
            const Rgb c = at(x, y);
            colours.insert(c.r << 16 | c.g << 8 | c.b);
        }
    EXPECT_GT(colours.size(), 20u) << "the frame is nearly one flat colour";

    // Asphalt either side of the bike, low in the frame: a dark, slightly blue
    // grey, unlike the sky, the sea and the white markings.
    auto asphalt = [](Rgb c) {
        const int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
        return hi - lo <= 25 && c.b >= c.r && lo >= 12 && hi <= 140;
    };
    int road = 0, samples = 0;
    for (int y = 520; y < 700; y += 10)
        for (int x : {380, 420, 460, 500, 540, 740, 780, 820, 860, 900}) {
            ++samples;
            road += asphalt(at(x, y));
        }
    EXPECT_GT(road, samples / 2) << road << " of " << samples << " samples show asphalt";

    // The nitro meter's fill (0.1, 0.8, 1) at the top left; the meter starts full.
    auto nitro = [](Rgb c) { return std::abs(c.r - 26) <= 8 && std::abs(c.g - 204) <= 8 && std::abs(c.b - 255) <= 8; };
    int fill = 0;
    for (int y = 26; y <= 54; ++y)
        for (int x = 45; x <= 300; ++x) fill += nitro(at(x, y));
    EXPECT_GT(fill, 2000) << "nitro-coloured pixels in the meter's place";
}

TEST(WindowRide, EnterAloneAnswersTheLevelOneHelp) {
    TempDir temp;
    const fs::path& root = temp.path;
    // The help comes up 1.5 s into level 1 over the heads-up buttons and stops
    // the level's clock; RIDE is its one choice, so Enter alone presses it.
    const fs::path script = root / "enter.txt";
    {
        std::ofstream out(script);
        out << "at 2.8 expect active HelpPanel\n"
               "at 3 key return down\n"
               "at 3.1 key return up\n";
    }
    const auto env = WindowLessEnv(root);
    const test::RunResult run = test::RunProgram(MOTOBRAWL_BINARY,
                                                 {"--data-dir", (root / "data").string(), "--scene", "Game", "--level",
                                                  "1", "--seconds", "5.5", "--no-vsync", "--script", script.string()},
                                                 env, root);
    ASSERT_EQ(run.status, 0) << run.err;
    // The clock runs again: the level reports its second second.
    EXPECT_NE(run.out.find("t=2 "), std::string::npos) << run.out;
}

/// The pixels of a screenshot, or none when it cannot be read.
std::vector<unsigned char> ReadRgb(const fs::path& file, int& width, int& height) {
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 3);
    if (!data) return {};
    std::vector<unsigned char> pixels(data, data + static_cast<size_t>(width) * height * 3);
    stbi_image_free(data);
    return pixels;
}

TEST(WindowStats, F3ShowsTheFiguresInTheTopLeftCornerAndLeavesTheRestOfThePicture) {
    TempDir temp;
    const fs::path& root = temp.path;
    const fs::path script = root / "f3.txt";
    {
        std::ofstream out(script);
        out << "at 1 key f3 down\nat 1.1 key f3 up\n";
    }
    // The same menu, frame for frame, with and without the overlay.
    const auto env = WindowLessEnv(root);
    auto shoot = [&](const char* name, bool overlay) {
        std::vector<std::string> args{"--data-dir", (root / name).string(), "--scene", "Menu", "--reachability", "off",
                                      "--frames", "120", "--no-vsync", "--screenshot", (root / name).string() + ".png"};
        if (overlay) args.insert(args.end(), {"--script", script.string()});
        const test::RunResult run = test::RunProgram(MOTOBRAWL_BINARY, args, env, root);
        EXPECT_EQ(run.status, 0) << run.err;
        return root / (std::string(name) + ".png");
    };
    int width = 0, height = 0, w2 = 0, h2 = 0;
    const std::vector<unsigned char> plain = ReadRgb(shoot("plain", false), width, height);
    const std::vector<unsigned char> shown = ReadRgb(shoot("shown", true), w2, h2);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(width, w2);
    ASSERT_EQ(height, h2);
    // The panel: 420 × 130 interface units, 12 from the top left corner (one
    // unit a pixel at 1280 × 720).
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            const int change = std::abs(plain[i] - shown[i]) + std::abs(plain[i + 1] - shown[i + 1]) +
                               std::abs(plain[i + 2] - shown[i + 2]);
            if (change <= 24) continue;
            const bool inPanel = x >= 10 && x < 434 && y >= 10 && y < 144;
            (inPanel ? inside : outside)++;
        }
    EXPECT_GT(inside, 20000) << "the panel darkens its corner and carries the figures";
    EXPECT_EQ(outside, 0) << "pixels changed outside the overlay's corner";
}

}  // namespace

namespace {

/// Frames a windowed run stepped and the real seconds they took, as its log tells them.
struct Pace {
    int frames = 0;
    double seconds = 0;
};

/// Runs the menu in a window on the window-less driver for `frames` frames,
/// with `display` options; fails the test when it cannot tell the pace.
Pace RunMenuInAWindow(int frames, const std::vector<std::string>& display) {
    TempDir temp;
    const fs::path& root = temp.path;
    const auto env = WindowLessEnv(root);
    std::vector<std::string> args{"--data-dir", (root / "data").string(), "--scene", "Menu", "--frames",
                                  std::to_string(frames), "--log-level", "debug"};
    args.insert(args.end(), display.begin(), display.end());
    const test::RunResult run = test::RunProgram(MOTOBRAWL_BINARY, args, env, root);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string log = test::ReadFile(root / "data" / "game.log");
    std::smatch m;
    if (!std::regex_search(log, m, std::regex(R"(window: ([0-9]+) frames in ([0-9.]+) s of real time)"))) {
        ADD_FAILURE() << "no pace in the log:\n" << log;
        return {};
    }
    return {std::stoi(m[1]), std::stod(m[2])};
}

TEST(WindowPace, WithoutVsyncTheWorldStillRunsSixtyFramesASecond) {
    // The window-less driver swaps without waiting: unpaced, the loop runs hundreds of passes a second.
    const Pace pace = RunMenuInAWindow(60, {"--no-vsync"});
    EXPECT_EQ(pace.frames, 60);
    // 60 frames need a second of real time, less the few a first pass may run
    // at once; a slow machine only takes longer.
    EXPECT_GE(pace.seconds, 55.0 / 60);
}

TEST(WindowPace, ADisplayThatStallsEveryFrameNeverMakesTheWorldRace) {
    // Each picture takes 0.2 s to show: twelve frames' worth of real time per
    // pass. The world goes on a few frames a pass from where it stood rather
    // than racing through the backlog, so 40 frames take ten passes or more.
    const Pace pace = RunMenuInAWindow(40, {"--no-vsync", "--max-fps", "5"});
    EXPECT_EQ(pace.frames, 40);
    EXPECT_GE(pace.seconds, 1.8);
}

}  // namespace
