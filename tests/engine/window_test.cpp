// The window layer: what it draws (read back through its screenshots), how
// pointers, keys and pads reach the scene, the sound it mixes, and the
// content library it draws from. Runs on the X display when there is one
// (xvfb-run) and on SDL's window-less "offscreen" driver otherwise.

#include <engine/audio.h>
#include <engine/content.h>
#include <engine/input.h>
#include <engine/log.h>
#include <engine/render.h>
#include <engine/ui.h>
#include <engine/window.h>

#include "scene_fixture.h"

#include <SDL2/SDL.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Counts heap allocations made on this thread while `g_counting` is set.
// Every form of operator new and delete is replaced, each going to malloc or
// free: code that allocates with one form and frees with another (the
// nothrow new of std::stable_sort, Mesa's compiler) then still pairs malloc
// with free, which the address sanitizer accepts as it would the originals.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local bool g_counting = false;
thread_local long g_allocations = 0;
thread_local std::size_t g_allocatedBytes = 0;

void* CountedAlloc(std::size_t size, std::size_t alignment = 0) noexcept {
    if (g_counting) ++g_allocations, g_allocatedBytes += size;
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* CountedAllocOrThrow(std::size_t size, std::size_t alignment = 0) {
    if (void* p = CountedAlloc(size, alignment)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocOrThrow(size); }
void* operator new[](std::size_t size) { return CountedAllocOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new(std::size_t size, std::align_val_t a) { return CountedAllocOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAllocOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return CountedAlloc(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return CountedAlloc(size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::World;

constexpr Color kBackground{0.1f, 0.2f, 0.3f, 1};

/// A screenshot as read back from its PNG.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    /// The colour at pixel (x, y), y from the top, channels 0 … 1.
    Color At(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

// The address sanitizer looks for leaks at exit, after SDL has unloaded the
// GL driver: what the driver still held then reads as leaked. Kept loaded,
// that memory stays reachable.
void KeepGraphicsDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

std::string Describe(Color c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

/// Counts a button's bindings as they run.
class Counter : public engine::ComponentOf<Counter> {
public:
    static constexpr const char* kTypeName = "WindowTestCounter";
    int downs = 0, ups = 0, clicks = 0;
    void Down() { ++downs; }
    void Up() { ++ups; }
    void Clicked() { ++clicks; }
    static void RegisterOperations(engine::ComponentType& type) {
        type.Add("Down", &Counter::Down);
        type.Add("Up", &Counter::Up);
        type.Add("Clicked", &Counter::Clicked);
    }
};

/// Reads the devices of `window` (whichever window it holds then) at the
/// start of each frame of `world`, in the stage where the runner reads them.
void ReadDevicesEachFrame(engine::World& world, const std::unique_ptr<engine::Window>& window) {
    world.SetInputStage(engine::InputStage::Devices, [&window](engine::World& w) {
        window->PollInput(w);
        return true;
    });
}

class WindowTest : public test::SceneFixture {
protected:
    void SetUp() override {
        UseADisplay();
        engine::WindowConfig config;
        config.vsync = false;
        config.audio = false;
        std::string error;
        window = engine::Window::Open(config, error);
        ASSERT_TRUE(window) << error;
        KeepGraphicsDriverLoaded();
        ReadDevicesEachFrame(*world, window);
        ASSERT_EQ(window->PixelWidth(), 1280);
        ASSERT_EQ(window->PixelHeight(), 720);
    }
    void TearDown() override { window.reset(); }

    /// Without an X display the window-less driver stands in.
    static void UseADisplay() {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    /// A camera at the origin looking along +z; unlit colours come out exactly
    /// (full white ambient, no light, no fog).
    static void AddPlainView(World& w) {
        Object& eye = w.CreateObject("Camera");
        auto& camera = eye.Add<engine::Camera>();
        camera.background = kBackground;
        camera.fieldOfView = 60;
        auto& env = w.CreateObject("Environment").Add<engine::Environment>();
        env.ambient = Color::White();
        env.fogStart = 5000;
        env.fogEnd = 6000;
        w.CreateObject("Sun").Add<engine::Light>().intensity = 0;
    }

    static engine::MeshRenderer& AddMesh(World& w, const char* mesh, Vec3 at, Color color, Vec3 scale = Vec3::One()) {
        Object& o = w.CreateObject(mesh);
        o.SetLocalPosition(at);
        o.SetLocalScale(scale);
        auto& r = o.Add<engine::MeshRenderer>();
        r.mesh = mesh;
        r.color = color;
        return r;
    }

    static Object& AddCanvas(World& w) {
        Object& canvas = w.CreateObject("Canvas");
        auto& rect = canvas.Add<engine::RectTransform>();
        rect.anchor = rect.pivot = {0, 0};
        rect.size = engine::kReferenceResolution;
        return canvas;
    }

    static Object& AddRect(World& w, Object& parent, Vec2 anchor, Vec2 position, Vec2 size) {
        Object& o = w.CreateObject("Rect", &parent);
        auto& rect = o.Add<engine::RectTransform>();
        rect.anchor = anchor;
        rect.anchoredPosition = position;
        rect.size = size;
        return o;
    }

    /// Runs one frame through the window and reads back what it drew.
    Picture Capture() {
        // One file per process: ctest runs the cases side by side.
        const std::string path = testing::TempDir() + "window_test_shot_" + std::to_string(::getpid()) + ".png";
        std::filesystem::remove(path);
        window->RequestScreenshot(path);
        world->Frame(test::kFrame, window.get());
        EXPECT_EQ(window->LastScreenshotError(), "");
        Picture picture;
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
        EXPECT_TRUE(data) << "no readable screenshot at " << path;
        if (data) {
            picture.rgb.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 3);
            stbi_image_free(data);
        }
        return picture;
    }

    /// Sends a left-button press or release at window point (x, y), y from the top, into SDL's queue.
    static void PushMouse(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.which = 0;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    static void PushPadButton(bool down, SDL_GameControllerButton button) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.cbutton.button = static_cast<Uint8>(button);
        SDL_PushEvent(&e);
    }

    static void PushKey(bool down, SDL_Keycode key) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<engine::Window> window;
};

// ---- the scene -----------------------------------------------------------------

TEST_F(WindowTest, BoxInFrontOfTheCameraShowsItsColourOverTheBackground) {
    LoadTestScene([](World& w, engine::Scene&) {
        AddPlainView(w);
        AddMesh(w, "box", {0, 0, 10}, Color{0.9f, 0.1f, 0.1f, 1}, {2, 2, 2});
    });
    Picture shot = Capture();
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    std::set<unsigned> colours;
    for (int y = 0; y < shot.height; y += 8)
        for (int x = 0; x < shot.width; x += 8) {
            Color c = shot.At(x, y);
            colours.insert(unsigned(c.r * 255) << 16 | unsigned(c.g * 255) << 8 | unsigned(c.b * 255));
        }
    EXPECT_GT(colours.size(), 1u) << "the frame is one flat colour";
    EXPECT_TRUE(Near(shot.At(640, 360), {0.9f, 0.1f, 0.1f, 1})) << Describe(shot.At(640, 360));
    EXPECT_TRUE(Near(shot.At(20, 20), kBackground)) << Describe(shot.At(20, 20));
}

// Where a box lands on screen follows the world's axes: x right, y up, z ahead.
TEST_F(WindowTest, BoxesLandWhereTheWorldAxesPutThem) {
    struct Case {
        const char* name;
        Vec3 at;
        int x, y;  // pixel expected to show it, y from the top
    } cases[] = {
        {"right", {3, 0, 10}, 640 + 187, 360},
        {"left", {-3, 0, 10}, 640 - 187, 360},
        {"up", {0, 3, 10}, 640, 360 - 187},
        {"down", {0, -3, 10}, 640, 360 + 187},
    };
    // tan(30°) · 10 = 5.77 world units span half the height (360 px): 3 units ≈ 187 px.
    const Color green{0.1f, 0.9f, 0.2f, 1};
    for (const Case& c : cases) {
        LoadTestScene([&](World& w, engine::Scene&) {
            AddPlainView(w);
            AddMesh(w, "box", c.at, green);
        }, c.name);
        Picture shot = Capture();
        EXPECT_TRUE(Near(shot.At(c.x, c.y), green)) << c.name << ": " << Describe(shot.At(c.x, c.y));
        EXPECT_TRUE(Near(shot.At(640, 360), kBackground)) << c.name << ": the centre should stay empty";
    }
}

TEST_F(WindowTest, BoxesBehindTheCameraOrSwitchedOffAreNotDrawn) {
    engine::MeshRenderer* hidden = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        AddPlainView(w);
        AddMesh(w, "box", {0, 0, -10}, Color::Red(), {4, 4, 4});
        hidden = &AddMesh(w, "box", {0, 0, 10}, Color::Green());
    });
    hidden->GetObject().SetActive(false);
    Picture shot = Capture();
    EXPECT_TRUE(Near(shot.At(640, 360), kBackground)) << Describe(shot.At(640, 360));
    EXPECT_EQ(window->Stats().instances, 0);
}

TEST_F(WindowTest, EmissionAddsToTheLitColour) {
    LoadTestScene([](World& w, engine::Scene&) {
        AddPlainView(w);
        w.FindComponent<engine::Environment>()->ambient = Color{0, 0, 0, 1};
        auto& lamp = AddMesh(w, "lamp", {0, 0, 10}, Color{0.5f, 0.05f, 0.05f, 1}, {2, 2, 2});
        lamp.emissive = Color{1, 0.5f, 0, 1};
        lamp.emissiveIntensity = 0.8f;
    });
    Picture shot = Capture();
    EXPECT_TRUE(Near(shot.At(640, 360), {0.8f, 0.4f, 0, 1})) << Describe(shot.At(640, 360));
}

TEST_F(WindowTest, FogTurnsDistantMeshesToTheFogColourAndHidesThoseBeyondIt) {
    const Color fog{0.7f, 0.7f, 0.75f, 1};
    LoadTestScene([&](World& w, engine::Scene&) {
        AddPlainView(w);
        auto* env = w.FindComponent<engine::Environment>();
        env->fogColor = fog;
        env->fogStart = 20;
        env->fogEnd = 60;
        AddMesh(w, "box", {0, 0, 74.6f}, Color::Red(), {20, 20, 30});  // front face 59.6 ahead
        AddMesh(w, "box", {-6, 0, 10}, Color::Red(), {2, 2, 2});
        AddMesh(w, "box", {30, 0, 200}, Color::Red(), {2, 2, 2});  // all of it past the fog
        // A long bar all of it past the fog, though its bounding sphere reaches far into it.
        AddMesh(w, "box", {0, -20, 62}, Color::Red(), {200, 2, 2});
    });
    Picture shot = Capture();
    EXPECT_TRUE(Near(shot.At(640, 360), fog)) << "far: " << Describe(shot.At(640, 360));
    // 6 units aside at 10 ahead: 6 / 5.77 of the half height, 374 px left of the centre.
    EXPECT_TRUE(Near(shot.At(640 - 374, 360), Color::Red())) << "near: " << Describe(shot.At(640 - 374, 360));
    // 20 below at 62 ahead: 204 px under the centre.
    EXPECT_TRUE(Near(shot.At(640, 360 + 204), kBackground)) << "bar: " << Describe(shot.At(640, 360 + 204));
    EXPECT_EQ(window->Stats().instances, 2);
    EXPECT_EQ(window->Stats().culled, 2);
}

// A level's worth of renderers goes out as one instanced call per mesh.
// Far enough away, a mesh with a stand-in is drawn as it: fewer triangles, same place.
TEST_F(WindowTest, MeshesFarAwayAreDrawnAsTheirStandIns) {
    const engine::ContentLibrary& content = window->Content();
    const engine::MeshData& coin = content.Mesh(content.FindMesh("coin"));
    ASSERT_FALSE(coin.farMesh.empty());
    const engine::MeshData& standIn = content.Mesh(content.FindMesh(coin.farMesh));
    const Color gold{1, 0.8f, 0.2f, 1};
    struct Case {
        float ahead;
        size_t triangles;
    } cases[] = {{coin.farDistance * 0.5f, coin.indices.size() / 3}, {coin.farDistance * 1.5f, standIn.indices.size() / 3}};
    for (const Case& c : cases) {
        LoadTestScene([&](World& w, engine::Scene&) {
            AddPlainView(w);
            // Big enough to cover the centre of the view from either distance.
            AddMesh(w, "coin", {0, 0, c.ahead}, gold, Vec3::One() * c.ahead * 0.2f);
        }, std::to_string(c.ahead));
        Picture shot = Capture();
        EXPECT_EQ(window->Stats().triangles, static_cast<int>(c.triangles)) << c.ahead << " ahead";
        EXPECT_FALSE(Near(shot.At(640, 360), kBackground)) << c.ahead << " ahead: " << Describe(shot.At(640, 360));
    }
}

TEST_F(WindowTest, ACoinAtTheLensIsLeftOutRatherThanFillingTheView) {
    const engine::ContentLibrary& content = window->Content();
    const engine::MeshData& coin = content.Mesh(content.FindMesh("coin"));
    ASSERT_GT(coin.nearDistance, 0);
    const Color gold{1, 0.8f, 0.2f, 1};
    struct Case {
        float ahead;
        bool drawn;
    } cases[] = {{coin.nearDistance * 0.5f, false}, {coin.nearDistance * 0.95f, false}, {coin.nearDistance + 0.3f, true}};
    for (const Case& c : cases) {
        LoadTestScene([&](World& w, engine::Scene&) {
            AddPlainView(w);
            AddMesh(w, "coin", {0, 0, c.ahead}, gold);
        }, "coin " + std::to_string(c.ahead));
        Picture shot = Capture();
        EXPECT_EQ(window->Stats().instances, c.drawn ? 1 : 0) << c.ahead << " ahead";
        EXPECT_EQ(!Near(shot.At(640, 360), kBackground), c.drawn) << c.ahead << " ahead: " << Describe(shot.At(640, 360));
    }
}

TEST_F(WindowTest, RenderersSharingAMeshShareADrawCall) {
    LoadTestScene([](World& w, engine::Scene&) {
        AddPlainView(w);
        for (int i = 0; i < 100; ++i) AddMesh(w, "box", {(i % 10 - 4.5f) * 1.5f, (i / 10 - 4.5f) * 1.5f, 30}, Color::Red());
        // Near enough that none is drawn as its stand-in.
        for (int i = 0; i < 20; ++i) AddMesh(w, "car_sedan", {(i - 10) * 2.5f, -8, 30}, Color::White());
    });
    Capture();
    EXPECT_EQ(window->Stats().instances, 120);
    EXPECT_EQ(window->Stats().drawCalls, 2);
}

TEST_F(WindowTest, FramesAllocateNothingOnceTheSceneIsSeen) {
    LoadTestScene([](World& w, engine::Scene&) {
        AddPlainView(w);
        for (int i = 0; i < 50; ++i) AddMesh(w, i % 2 ? "box" : "car_van", {(i % 10 - 4.5f) * 3, 0, 30.0f + i}, Color::White());
        Object& canvas = AddCanvas(w);
        for (int i = 0; i < 10; ++i) {
            Object& r = AddRect(w, canvas, {0.5f, 0.5f}, {i * 40.0f - 200, 0}, {30, 30});
            r.Add<engine::Image>().fillMethod = engine::FillMethod::Radial360;
            r.Get<engine::Image>()->fillAmount = 0.3f;
            r.Add<engine::Text>().text = "LEVEL " + std::to_string(i);
        }
        auto& emitter = w.CreateObject("Smoke").Add<engine::ParticleEmitter>();
        emitter.emitting = true;
    });
    for (int i = 0; i < 30; ++i) world->Frame(test::kFrame, window.get());
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10; ++i) {
        window->PollInput(*world);
        window->Render(*world);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
}

// ---- the interface ---------------------------------------------------------------

TEST_F(WindowTest, ImagesFillHorizontallyVerticallyAndRound) {
    const Color yellow{1, 0.9f, 0.1f, 1};
    struct Case {
        engine::FillMethod method;
        float amount;
        Vec2 filled, empty;  // offsets from the rectangle's centre, pixels, y up
    } cases[] = {
        {engine::FillMethod::None, 0.1f, {-80, -80}, {120, 0}},
        {engine::FillMethod::Horizontal, 0.5f, {-50, 0}, {50, 0}},
        {engine::FillMethod::Vertical, 0.25f, {0, -80}, {0, 0}},
        // Round fills start at the top and run clockwise: a quarter is the top-right.
        {engine::FillMethod::Radial360, 0.25f, {50, 50}, {-50, 50}},
        {engine::FillMethod::Radial360, 0.75f, {-50, -50}, {-50, 50}},
    };
    int n = 0;
    for (const Case& c : cases) {
        LoadTestScene([&](World& w, engine::Scene&) {
            AddPlainView(w);
            Object& canvas = AddCanvas(w);
            auto& image = AddRect(w, canvas, {0.5f, 0.5f}, {0, 0}, {200, 200}).Add<engine::Image>();
            image.color = yellow;
            image.fillMethod = c.method;
            image.fillAmount = c.amount;
        }, "fill" + std::to_string(n++));
        Picture shot = Capture();
        auto at = [&](Vec2 offset) { return shot.At(640 + int(offset.x), 360 - int(offset.y)); };
        EXPECT_TRUE(Near(at(c.filled), yellow)) << "case " << n << " filled: " << Describe(at(c.filled));
        EXPECT_TRUE(Near(at(c.empty), kBackground)) << "case " << n << " empty: " << Describe(at(c.empty));
    }
}

TEST_F(WindowTest, AnchorsHoldTheirCornersAndChildrenFollowParents) {
    const Color blue{0.1f, 0.3f, 1, 1}, white{1, 1, 1, 1};
    LoadTestScene([&](World& w, engine::Scene&) {
        AddPlainView(w);
        Object& canvas = AddCanvas(w);
        Object& corner = AddRect(w, canvas, {1, 1}, {-60, -60}, {80, 80});
        corner.Add<engine::Image>().color = blue;
        Object& child = AddRect(w, corner, {0, 0}, {0, 0}, {20, 20});
        child.Add<engine::Image>().color = white;
        Object& hidden = AddRect(w, canvas, {0, 0}, {100, 100}, {100, 100});
        hidden.Add<engine::Image>().color = white;
        hidden.SetActive(false);
    });
    Picture shot = Capture();
    EXPECT_TRUE(Near(shot.At(1280 - 60 + 25, 60 - 25), blue)) << Describe(shot.At(1245, 35));
    // The child hangs from its parent's bottom-left corner, drawn over it.
    EXPECT_TRUE(Near(shot.At(1280 - 100, 100), white)) << Describe(shot.At(1180, 100));
    EXPECT_TRUE(Near(shot.At(100, 720 - 100), kBackground)) << "switched-off image drawn";
}

TEST_F(WindowTest, TextDrawsInItsColourInsideItsRectangle) {
    const Color orange{1, 0.5f, 0, 1};
    LoadTestScene([&](World& w, engine::Scene&) {
        AddPlainView(w);
        Object& canvas = AddCanvas(w);
        auto& text = AddRect(w, canvas, {0.5f, 0.5f}, {0, 0}, {600, 120}).Add<engine::Text>();
        text.text = "MOTO BRAWL";
        text.fontSize = 80;
        text.color = orange;
    });
    Picture shot = Capture();
    int inside = 0, outside = 0;
    for (int y = 0; y < shot.height; y += 2)
        for (int x = 0; x < shot.width; x += 2) {
            if (!Near(shot.At(x, y), orange, 0.05f)) continue;
            bool inRect = x >= 340 && x < 940 && y >= 300 && y < 420;
            (inRect ? inside : outside)++;
        }
    EXPECT_GT(inside, 500) << "too few text pixels";
    EXPECT_EQ(outside, 0);
}

// ---- the window's shape -----------------------------------------------------------

/// The interface's full-canvas panel and its top right button, drawn in windows of other shapes.
class WindowShapeTest : public WindowTest {
protected:
    void SetUp() override {}
    /// Opens a `width` × `height` window showing the panel and the button; false when it cannot.
    bool Show(int width, int height) {
        window.reset();
        UseADisplay();
        engine::WindowConfig config;
        config.vsync = false;
        config.audio = false;
        config.width = width;
        config.height = height;
        std::string error;
        window = engine::Window::Open(config, error);
        if (!window) ADD_FAILURE() << error;
        if (!window) return false;
        KeepGraphicsDriverLoaded();
        ReadDevicesEachFrame(*world, window);
        if (window->PixelWidth() != width || window->PixelHeight() != height) {
            ADD_FAILURE() << "asked for " << width << "x" << height << ", got " << window->PixelWidth() << "x"
                          << window->PixelHeight();
            return false;
        }
        LoadTestScene([&](World& w, engine::Scene&) {
            AddPlainView(w);
            Object& canvas = AddCanvas(w);
            AddRect(w, canvas, {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution).Add<engine::Image>().color = kPanel;
            Object& corner = AddRect(w, canvas, {1, 1}, {-50, -50}, {100, 100});
            corner.Add<engine::Image>().color = kCorner;
            counter = &corner.Add<Counter>();
            corner.Add<engine::Button>().onClick.push_back({{counter, counter->Type().Find("Clicked")}, {}});
        }, "shape" + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    void ClickAt(int x, int y) {
        PushMouse(true, x, y);
        PushMouse(false, x, y);
        world->Frame(test::kFrame, window.get());
    }

    static constexpr Color kPanel{0.8f, 0.2f, 0.2f, 1}, kCorner{0.2f, 0.9f, 0.3f, 1};
    Counter* counter = nullptr;
};

TEST_F(WindowShapeTest, APortraitWindowShowsTheLandscapeGameWholeBetweenBlackBars) {
    struct Case {
        int width, height;
        int bandTop, bandBottom;  // rows of the game's band, from the top
    };
    // 720 wide at 16:9 is a band 405 high; 1024 wide, 576.
    for (Case c : {Case{720, 1280, 437, 842}, Case{1024, 768, 96, 672}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        if (!Show(c.width, c.height)) continue;
        Picture shot = Capture();
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        const Color black{0, 0, 0, 1};
        const int mid = c.width / 2;
        for (int y : {0, c.bandTop - 3, c.bandBottom + 3, c.height - 1})
            EXPECT_TRUE(Near(shot.At(mid, y), black)) << "row " << y << ": " << Describe(shot.At(mid, y));
        // The reference canvas fills the band exactly: the panel reaches its edges.
        for (int y : {c.bandTop + 3, (c.bandTop + c.bandBottom) / 2, c.bandBottom - 3})
            EXPECT_TRUE(Near(shot.At(mid, y), kPanel)) << "row " << y << ": " << Describe(shot.At(mid, y));
        // The top right button stands in the band's corner, at the band's scale, and takes presses there.
        const int side = c.width * 100 / 1280;
        const int x = c.width - side / 2, y = c.bandTop + side / 2;
        EXPECT_TRUE(Near(shot.At(x, y), kCorner)) << Describe(shot.At(x, y));
        ClickAt(x, y);
        EXPECT_EQ(counter->clicks, 1);
        ClickAt(x, c.bandTop / 2);
        EXPECT_EQ(counter->clicks, 1) << "a press on the bar above the game reaches nothing";
    }
}

TEST_F(WindowShapeTest, AWindowWiderThanTheReferenceIsAllGame) {
    if (!Show(1600, 720)) return;
    Picture shot = Capture();
    // The canvas grows sideways: the corner button keeps the window's corner and the sides show the scene.
    EXPECT_TRUE(Near(shot.At(1600 - 50, 50), kCorner)) << Describe(shot.At(1550, 50));
    EXPECT_TRUE(Near(shot.At(40, 360), kBackground)) << Describe(shot.At(40, 360));
    EXPECT_TRUE(Near(shot.At(800, 5), kPanel)) << Describe(shot.At(800, 5));
    ClickAt(1550, 50);
    EXPECT_EQ(counter->clicks, 1);
}

class ButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        LoadTestScene([&](World& w, engine::Scene&) {
            AddPlainView(w);
            Object& canvas = AddCanvas(w);
            counter = &canvas.Add<Counter>();
            Object& o = AddRect(w, canvas, {0.5f, 0.5f}, {0, 0}, {200, 100});
            o.Add<engine::Image>();
            button = &o.Add<engine::Button>();
            const engine::ComponentType& type = counter->Type();
            button->onDown.push_back({{counter, type.Find("Down")}, {}});
            button->onUp.push_back({{counter, type.Find("Up")}, {}});
            button->onClick.push_back({{counter, type.Find("Clicked")}, {}});
            // A panel to the right that covers a second button.
            Object& under = AddRect(w, canvas, {0.5f, 0.5f}, {400, 0}, {100, 100});
            under.Add<engine::Image>();
            covered = &under.Add<engine::Button>();
            coveredCounter = &under.Add<Counter>();
            covered->onClick.push_back({{coveredCounter, type.Find("Clicked")}, {}});
            panel = &AddRect(w, canvas, {0.5f, 0.5f}, {400, 0}, {300, 300});
            panel->Add<engine::Image>().color = Color{0, 0, 0, 0.5f};
        });
        world->Frame(test::kFrame, window.get());
    }
    void Frame() { world->Frame(test::kFrame, window.get()); }

    /// Sets the key `name` in the world's input, as a script does.
    void SetKey(const char* name, bool down) { world->GetInput().SetKey(world->GetInput().KeyId(name), down); }
    void TapKey(const char* name) {
        SetKey(name, true);
        Frame();
        SetKey(name, false);
        Frame();
    }

    Counter* counter = nullptr;
    engine::Button* button = nullptr;
    /// A second button, under the half-dark panel, with its own counter.
    engine::Button* covered = nullptr;
    Counter* coveredCounter = nullptr;
    Object* panel = nullptr;
};

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicksIt) {
    PushMouse(true, 640, 360);
    Frame();
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->clicks, 0);
    PushMouse(false, 650, 370);
    Frame();
    EXPECT_EQ(counter->ups, 1);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ButtonTest, ReleasingElsewhereLetsGoWithoutAClick) {
    PushMouse(true, 640, 360);
    Frame();
    PushMouse(false, 100, 100);
    Frame();
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->ups, 1);
    EXPECT_EQ(counter->clicks, 0);
}

TEST_F(ButtonTest, AClickQuickerThanAFrameHoldsTheButtonDownForThatFrame) {
    struct Case {
        const char* what;
        int releaseX;
        int clicks;
    };
    int clicks = 0;
    for (Case c : {Case{"over the button", 650, 1}, Case{"let go elsewhere", 100, 0}}) {
        SCOPED_TRACE(c.what);
        const int downs = counter->downs, ups = counter->ups;
        PushMouse(true, 640, 360);
        PushMouse(false, c.releaseX, 360);
        Frame();
        clicks += c.clicks;
        EXPECT_EQ(counter->downs, downs + 1);
        EXPECT_EQ(counter->clicks, clicks) << "a click acts in the frame it was made in";
        EXPECT_EQ(counter->ups, ups) << "a hold-type button let up before any frame saw it down";
        Frame();
        EXPECT_EQ(counter->ups, ups + 1);
        EXPECT_EQ(counter->downs, downs + 1);
        EXPECT_EQ(counter->clicks, clicks);
    }
}

TEST_F(ButtonTest, PressesMissTheButtonOutsideItUnderAPanelOrWhenItCannotBePressed) {
    PushMouse(true, 300, 360);  // beside it
    PushMouse(false, 300, 360);
    PushMouse(true, 1040, 360);  // on the covered button
    PushMouse(false, 1040, 360);
    Frame();
    button->interactable = false;
    PushMouse(true, 640, 360);
    PushMouse(false, 640, 360);
    Frame();
    EXPECT_EQ(counter->downs, 0);
    EXPECT_EQ(counter->clicks, 0);
}

TEST_F(ButtonTest, ADisabledButtonIsDrawnDarkerAndStillHidesWhatIsBehindIt) {
    const Color enabled = Capture().At(640, 360);
    button->interactable = false;
    const Color disabled = Capture().At(640, 360);
    EXPECT_LT(disabled.r, enabled.r - 0.2f) << Describe(disabled);
    // The button is white over a blue background: any of the blue showing
    // through tints the grey.
    EXPECT_NEAR(disabled.r, disabled.b, 0.02f) << "the background shows through: " << Describe(disabled);
}

TEST_F(ButtonTest, TabFocusesTheButtonAndEnterClicksIt) {
    PushKey(true, SDLK_TAB);
    PushKey(false, SDLK_TAB);
    Frame();
    PushKey(true, SDLK_RETURN);
    PushKey(false, SDLK_RETURN);
    Frame();
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ButtonTest, TabPassesOverAButtonUnderAPanelOrShrunkToNothing) {
    // Forwards and back, the focus never lands on the covered button.
    for (SDL_Keymod mod : {KMOD_NONE, KMOD_LSHIFT}) {
        SCOPED_TRACE(mod == KMOD_NONE ? "tab" : "shift+tab");
        for (int i = 0; i < 3; ++i) {
            if (mod != KMOD_NONE) PushKey(true, SDLK_LSHIFT);
            PushKey(true, SDLK_TAB);
            PushKey(false, SDLK_TAB);
            if (mod != KMOD_NONE) PushKey(false, SDLK_LSHIFT);
            Frame();
        }
        PushKey(true, SDLK_RETURN);
        PushKey(false, SDLK_RETURN);
        Frame();
    }
    EXPECT_EQ(counter->clicks, 2);
    EXPECT_EQ(coveredCounter->clicks, 0);

    // A pop-up still scaled to nothing is not there to be focused either.
    panel->SetActive(false);
    button->GetObject().SetLocalScale({0, 0, 1});
    TapKey("tab");
    TapKey("return");
    EXPECT_EQ(coveredCounter->clicks, 1);
    EXPECT_EQ(counter->clicks, 2);
}

TEST_F(ButtonTest, EnterWithNothingFocusedPressesTheOnlyButtonThere) {
    PushKey(true, SDLK_RETURN);
    PushKey(false, SDLK_RETURN);
    Frame();
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(coveredCounter->clicks, 0);

    // With two buttons to choose from, Enter alone presses neither.
    panel->SetActive(false);
    TapKey("return");
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(coveredCounter->clicks, 0);
}

TEST_F(ButtonTest, KeysSetInTheInputMoveAndPressTheFocusAsTheKeyboardDoes) {
    panel->SetActive(false);
    TapKey("tab");
    TapKey("tab");
    TapKey("enter");  // the keypad's
    EXPECT_EQ(coveredCounter->clicks, 1);
    SetKey("left shift", true);
    TapKey("tab");
    SetKey("left shift", false);
    TapKey("return");
    EXPECT_EQ(counter->clicks, 1);
}

// A level's heads-up buttons in two corners and, drawn after them, a panel
// in the middle holding `choices` buttons one above the other; with
// `buttonAfter`, one more button beside the panel is drawn after it, as the
// arrows beside a page's picture card are.
class PanelFocusTest : public WindowTest {
protected:
    void Build(int choices, bool panelShown = true, bool buttonAfter = false) {
        around.clear();
        inside.clear();
        seenClicks.clear();
        // A frame without buttons between two scenes, as the loading screen
        // gives; a scene name is built by the first builder registered under it.
        const std::string number = std::to_string(++builds);
        LoadTestScene([](World& w, engine::Scene&) { AddPlainView(w); }, "Loading" + number);
        Frame();
        LoadTestScene([=, this](World& w, engine::Scene&) {
            AddPlainView(w);
            Object& canvas = AddCanvas(w);
            around.push_back(&AddButton(w, canvas, {0, 0}, {110, 110}, {150, 150}));
            around.push_back(&AddButton(w, canvas, {1, 0}, {-110, 110}, {150, 150}));
            panel = &AddRect(w, canvas, {0.5f, 0.5f}, {0, 0}, {600, 400});
            panel->Add<engine::Image>().color = Color{0, 0, 0, 0.8f};
            for (int i = 0; i < choices; ++i)
                inside.push_back(&AddButton(w, *panel, {0.5f, 0.5f}, {0, 60.0f - 120 * i}, {260, 70}));
            if (buttonAfter) around.push_back(&AddButton(w, canvas, {1, 0.5f}, {-100, 0}, {100, 100}));
            panel->SetActive(panelShown);
        }, "Panel" + number);
        Frame();
        Clicked();
    }
    static Counter& AddButton(World& w, Object& parent, Vec2 anchor, Vec2 position, Vec2 size) {
        Object& o = AddRect(w, parent, anchor, position, size);
        o.Add<engine::Image>();
        auto& button = o.Add<engine::Button>();
        auto& counter = o.Add<Counter>();
        button.onClick.push_back({{&counter, counter.Type().Find("Clicked")}, {}});
        return counter;
    }
    void Frame() { world->Frame(test::kFrame, window.get()); }
    void Tap(SDL_Keycode key, bool shift = false) {
        if (shift) PushKey(true, SDLK_LSHIFT);
        PushKey(true, key);
        PushKey(false, key);
        if (shift) PushKey(false, SDLK_LSHIFT);
        Frame();
    }
    static void PushPad(SDL_GameControllerButton button) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.button = static_cast<Uint8>(button);
            e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
    /// Which button was clicked since the last call: "panel N", "around N", "none" (or several, joined).
    std::string Clicked() {
        std::string names;
        auto look = [&](const char* where, const std::vector<Counter*>& counters) {
            for (size_t i = 0; i < counters.size(); ++i) {
                int& seen = seenClicks[counters[i]];
                for (; seen < counters[i]->clicks; ++seen)
                    names += (names.empty() ? "" : ", ") + std::string(where) + " " + std::to_string(i);
            }
        };
        look("panel", inside);
        look("around", around);
        return names.empty() ? "none" : names;
    }
    /// Tab (or Shift+Tab), then Enter: the button the focus went to, as its click tells.
    std::string TabAndPress(bool back = false) {
        Tap(SDLK_TAB, back);
        Tap(SDLK_RETURN);
        return Clicked();
    }

    std::vector<Counter*> around, inside;
    std::map<const Counter*, int> seenClicks;
    Object* panel = nullptr;
    int builds = 0;
};

TEST_F(PanelFocusTest, EnterAlonePressesThePanelsOneChoice) {
    struct Case {
        const char* what;
        int choices;
        bool buttonAfter;
        const char* pressed;
    } cases[] = {
        {"a help panel's RIDE over the heads-up buttons", 1, false, "panel 0"},
        {"a pause menu: three choices, Enter alone picks none", 3, false, "none"},
        {"a page's card with a button beside it drawn later is no panel", 1, true, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.choices, true, c.buttonAfter);
        Tap(SDLK_RETURN);
        EXPECT_EQ(Clicked(), c.pressed);
    }
}

TEST_F(PanelFocusTest, TabRunsThroughThePanelThenTheButtonsAroundIt) {
    Build(2);
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) order.push_back(TabAndPress());
    EXPECT_EQ(order, (std::vector<std::string>{"panel 0", "panel 1", "around 0", "around 1", "panel 0"}));

    Build(2);
    order.clear();
    for (int i = 0; i < 4; ++i) order.push_back(TabAndPress(true));
    EXPECT_EQ(order, (std::vector<std::string>{"panel 1", "panel 0", "around 1", "around 0"}));

    // A card followed by another button is no panel: the drawing order holds.
    Build(1, true, true);
    order.clear();
    for (int i = 0; i < 4; ++i) order.push_back(TabAndPress());
    EXPECT_EQ(order, (std::vector<std::string>{"around 0", "around 1", "panel 0", "around 2"}));
}

TEST_F(PanelFocusTest, APanelThatComesUpTakesTheFocusFromTheButtonsAround) {
    Build(2, false);
    EXPECT_EQ(TabAndPress(), "around 0");
    panel->SetActive(true);
    Frame();
    // Enter alone now has two choices before it and presses none of them.
    Tap(SDLK_RETURN);
    EXPECT_EQ(Clicked(), "none");
    EXPECT_EQ(TabAndPress(), "panel 0");
    // A pointer still presses what it touches, panel or not.
    PushMouse(true, 1170, 610);
    PushMouse(false, 1170, 610);
    Frame();
    EXPECT_EQ(Clicked(), "around 1");
}

TEST_F(PanelFocusTest, ThePadStaysInThePanelItIsIn) {
    Build(2);
    auto padPress = [&](SDL_GameControllerButton move) {
        PushPad(move);
        PushPad(SDL_CONTROLLER_BUTTON_A);
        Frame();
        return Clicked();
    };
    EXPECT_EQ(padPress(SDL_CONTROLLER_BUTTON_DPAD_DOWN), "panel 0");  // nothing focused: the panel's first
    EXPECT_EQ(padPress(SDL_CONTROLLER_BUTTON_DPAD_DOWN), "panel 1");
    // The corner button to the right is not the panel's: the focus stays.
    EXPECT_EQ(padPress(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "panel 1");
    EXPECT_EQ(padPress(SDL_CONTROLLER_BUTTON_DPAD_UP), "panel 0");
}

// ---- devices ---------------------------------------------------------------------

TEST_F(WindowTest, KeysArriveUnderTheirNames) {
    const std::pair<SDL_Keycode, const char*> keys[] = {
        {SDLK_PAGEUP, "page up"}, {SDLK_PAGEDOWN, "page down"}, {SDLK_SPACE, "space"}, {SDLK_ESCAPE, "escape"},
        {SDLK_g, "g"},            {SDLK_LSHIFT, "left shift"},  {SDLK_r, "r"},  {SDLK_KP_1, "[1]"},
    };
    LoadTestScene([](World& w, engine::Scene&) { AddPlainView(w); });
    engine::Input& input = world->GetInput();
    for (const auto& [key, name] : keys) {
        const int id = input.KeyId(name);
        PushKey(true, key);
        window->PollInput(*world);
        EXPECT_TRUE(input.Key(id)) << name << " not down";
        input.EndFrame();
        PushKey(false, key);
        window->PollInput(*world);
        EXPECT_FALSE(input.Key(id)) << name << " still down";
    }
}

TEST_F(WindowTest, KeyAndPadTapsQuickerThanAFrameAreDownForThatFrame) {
    LoadTestScene([](World& w, engine::Scene&) { AddPlainView(w); });
    engine::Input& input = world->GetInput();
    const std::pair<const char*, std::function<void(bool)>> taps[] = {
        {"space", [](bool down) { PushKey(down, SDLK_SPACE); }},
        {"escape", [](bool down) { PushKey(down, SDLK_ESCAPE); }},
        {"pad b", [](bool down) { PushPadButton(down, SDL_CONTROLLER_BUTTON_B); }},
        // The pad's start stands in for escape.
        {"escape", [](bool down) { PushPadButton(down, SDL_CONTROLLER_BUTTON_START); }},
    };
    for (const auto& [name, push] : taps) {
        SCOPED_TRACE(name);
        const int id = input.KeyId(name);
        push(true);
        push(false);
        window->PollInput(*world);
        EXPECT_TRUE(input.Key(id)) << "not down for the frame of the tap";
        EXPECT_TRUE(input.KeyDown(id)) << "not pressed";
        input.EndFrame();
        window->PollInput(*world);
        EXPECT_FALSE(input.Key(id)) << "still down a frame later";
        EXPECT_FALSE(input.KeyDown(id)) << "pressed again";
    }
}

TEST_F(WindowTest, IdleDevicesLeaveScriptedTiltAlone) {
    LoadTestScene([](World& w, engine::Scene&) { AddPlainView(w); });
    world->GetInput().acceleration.x = 0.6f;
    window->PollInput(*world);
    EXPECT_FLOAT_EQ(world->GetInput().acceleration.x, 0.6f);
}

TEST_F(WindowTest, ScreenshotToAnUnwritablePlaceReportsWhy) {
    LoadTestScene([](World& w, engine::Scene&) { AddPlainView(w); });
    window->RequestScreenshot("/nonexistent-folder/shot.png");
    world->Frame(test::kFrame, window.get());
    EXPECT_NE(window->LastScreenshotError(), "");
}

// ---- opening ------------------------------------------------------------------------

TEST(WindowOpen, WithoutADisplayItSaysSoAndReturnsNothing) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    for (const char* n : names) unsetenv(n);
    std::string error;
    auto window = engine::Window::Open({}, error);
    for (const auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
    EXPECT_FALSE(window);
    EXPECT_EQ(error, "no display available, try --headless");
}

TEST(WindowOpen, ADeadZoneTooWideToSteerInIsNarrowedWithAWarning) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const float zone : {0.5f, 0.97f}) {
        SCOPED_TRACE(zone);
        engine::WindowConfig config;
        config.audio = false;
        config.tiltDeadZone = zone;
        engine::LogCapture log;
        std::string error;
        auto window = engine::Window::Open(config, error);
        ASSERT_TRUE(window) << error;
        // The devices open once the first frame is on screen, as the second begins.
        engine::Store store;
        engine::Platform platform;
        engine::World world(store, platform);
        window->Render(world);
        window->Render(world);
        EXPECT_EQ(log.Contains("tilt dead zone 0.97 is outside 0 … 0.95; 0.95 is used"), zone > 0.95f);
    }
}

// A window whose mix SDL's "disk" driver writes to `file`, from an empty file.
// Only this window hears the driver: later windows use the default one again.
std::unique_ptr<engine::Window> OpenWindowWritingSoundTo(const std::string& file, std::string& error) {
    std::filesystem::remove(file);
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    engine::WindowConfig config;
    config.vsync = false;
    auto window = engine::Window::Open(config, error);
    unsetenv("SDL_AUDIODRIVER");
    return window;
}

// What the "disk" audio driver wrote to `file` from byte `from` on, over
// `bytes`, stepping `world`'s frames until that much has been written.
struct DiskSound {
    int loudest = 0;
    int clipped = 0;  // samples at full scale, which the mixer clamped
};
DiskSound ListenToDisk(engine::World& world, engine::Window& window, const std::string& file, size_t from,
                       size_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(file) || std::filesystem::file_size(file) < from + bytes)) {
        world.Frame(test::kFrame, &window);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> data(std::istreambuf_iterator<char>(in), {});
    DiskSound heard;
    for (size_t i = from; i + 1 < data.size() && i < from + bytes; i += 2) {
        int16_t s = static_cast<int16_t>((static_cast<unsigned char>(data[i + 1]) << 8) | static_cast<unsigned char>(data[i]));
        const int magnitude = std::abs(static_cast<int>(s));
        heard.loudest = std::max(heard.loudest, magnitude);
        if (magnitude >= 32700) ++heard.clipped;
    }
    return heard;
}

// A window whose mix the "disk" driver writes to a file of the test's own.
class WindowSound : public ::testing::Test {
protected:
    void SetUp() override {
        file = testing::TempDir() + "window_test_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + std::to_string(::getpid()) + ".raw";
        std::string error;
        window = OpenWindowWritingSoundTo(file, error);
        ASSERT_TRUE(window) << error;
        KeepGraphicsDriverLoaded();
    }
    void TearDown() override {
        window.reset();
        std::filesystem::remove(file);
    }
    void Frame() { world.Frame(test::kFrame, window.get()); }
    // Bytes the driver has written so far.
    size_t Written() const { return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0; }
    DiskSound Listen(size_t from, size_t bytes) { return ListenToDisk(world, *window, file, from, bytes); }

    std::string file;
    engine::Store store;
    engine::Platform platform;
    engine::World world{store, platform};
    std::unique_ptr<engine::Window> window;
};

// The mixer's output, caught by SDL's "disk" driver, carries a playing source
// and falls silent at master volume 0.
TEST_F(WindowSound, PlayingSourcesReachTheOutputAtTheMasterVolume) {
    ReadDevicesEachFrame(world, window);
    engine::AudioSource* source = nullptr;
    world.RegisterScene("Sound", [&](World& w, engine::Scene&) {
        source = &w.CreateObject("Music").Add<engine::AudioSource>();
        source->clip = &w.GetAudio().Clip("gameMusic");
        source->loop = true;
        source->playOnAwake = true;
    });
    world.LoadScene("Sound");
    world.ApplyPendingSceneChange();

    auto loudestSince = [&](size_t from, size_t bytes) { return Listen(from, bytes).loudest; };
    const size_t second = 44100 * 4;
    // The output runs from the frame after the first one, which opens the
    // device and makes the music; that can take a while, in a sanitised
    // build most of all: listen from the first frame the music plays in.
    Frame();
    Frame();
    const size_t playing = Written();
    EXPECT_GT(loudestSince(playing, second / 4), 3000);
    world.GetAudio().masterVolume = 0;
    Frame();
    // What was mixed before the change may still be on its way: listen after it.
    const size_t now = std::filesystem::file_size(file);
    EXPECT_EQ(loudestSince(now + second / 8, second / 4), 0);
}

// The sound device opens once the first frame is on screen, with the driver
// named when the window opened (here no longer named); what the scene asked
// to play before that still plays from it.
TEST_F(WindowSound, WhatTheFirstFramePlaysIsHeardFromTheDeviceOpenedAfterIt) {
    ReadDevicesEachFrame(world, window);
    world.RegisterScene("Crash", [&](World& w, engine::Scene&) {
        w.CreateObject("Camera").Add<engine::Camera>();
        w.GetAudio().PlayClipAtPoint(w.GetAudio().Clip("crash"), {0, 0, 0});
    });
    world.LoadScene("Crash");
    world.ApplyPendingSceneChange();
    Frame();
    EXPECT_GT(Listen(0, 44100 * 4 / 2).loudest, 3000);
    EXPECT_TRUE(window->SoundAudible()) << "the disk driver plays the sound";
}

// A crowd of engines right at the camera, over the music, stays below full
// scale; engines out of earshot are not heard at all.
TEST_F(WindowSound, EnginesAroundTheCameraMixWithoutClipping) {
    ReadDevicesEachFrame(world, window);
    std::vector<engine::AudioSource*> engines;
    engine::AudioSource* music = nullptr;
    world.RegisterScene("Engines", [&](World& w, engine::Scene&) {
        w.CreateObject("Camera").Add<engine::Camera>();
        music = &w.CreateObject("Music").Add<engine::AudioSource>();
        music->clip = &w.GetAudio().Clip("gameMusic");
        music->loop = true;
        music->playOnAwake = true;
        for (int i = 0; i < 12; ++i) {
            engine::Object& car = w.CreateObject("Car");
            car.SetPosition({i % 2 ? 0.5f : -0.5f, 0, 0.1f * static_cast<float>(i)});
            auto& source = car.Add<engine::AudioSource>();
            source.clip = &w.GetAudio().Clip(i % 2 ? "LowEngine" : "HighEngine");
            source.loop = true;
            source.playOnAwake = true;
            source.spatial = true;
            source.minDistance = 2;
            source.maxDistance = 5;
            engines.push_back(&source);
        }
    });
    world.LoadScene("Engines");
    world.ApplyPendingSceneChange();
    Frame();
    const size_t second = 44100 * 4;
    const size_t playing = Written();
    const DiskSound crowd = Listen(playing + second / 8, second / 2);
    EXPECT_GT(crowd.loudest, 3000);
    EXPECT_EQ(crowd.clipped, 0) << "loudest " << crowd.loudest;

    // Everything but the engines silent, the engines moved beyond earshot.
    music->Stop();
    for (engine::AudioSource* e : engines) e->GetObject().SetPosition({0, 0, 6});
    Frame();
    const size_t now = std::filesystem::file_size(file);
    EXPECT_EQ(Listen(now + second / 8, second / 4).loudest, 0);
}

// Sound effects come and go over the music: once they have played out, the
// music is as loud as before they came, and the loud moment itself stays
// under full scale.
TEST_F(WindowSound, TheMusicKeepsItsLevelAfterEffectsHavePlayedOut) {
    std::vector<engine::AudioSource*> effects;
    world.RegisterScene("Effects", [&](World& w, engine::Scene&) {
        // An engine's loop, one second long, stands for the music: any second of it peaks the same.
        auto& music = w.CreateObject("Music").Add<engine::AudioSource>();
        music.clip = &w.GetAudio().Clip("IdleEngine");
        music.loop = true;
        music.playOnAwake = true;
        // A crash, a coin and a click, each on its own player, as the game's are.
        for (const char* clip : {"crash", "coin", "button", "hitSound"}) {
            auto& effect = w.CreateObject(clip).Add<engine::AudioSource>();
            effect.clip = &w.GetAudio().Clip(clip);
            effects.push_back(&effect);
        }
    });
    world.LoadScene("Effects");
    world.ApplyPendingSceneChange();
    Frame();
    const size_t second = 44100 * 4;
    auto listen = [&](size_t after, size_t bytes) {
        Frame();
        const size_t now = Written();
        return Listen(now + after, bytes);
    };
    const DiskSound before = listen(second / 8, second);
    ASSERT_GT(before.loudest, 3000);

    for (engine::AudioSource* e : effects) e->Play();
    const DiskSound during = listen(0, second / 2);
    EXPECT_EQ(during.clipped, 0) << "loudest " << during.loudest;
    EXPECT_GT(during.loudest, before.loudest) << "the effects are heard";

    // The crash, the longest, is over after 1.4 s.
    const DiskSound after = listen(second, second);
    EXPECT_NEAR(after.loudest, before.loudest, before.loudest / 10);
}

// A scene's sounds are made once it is on screen, not when each first plays:
// the frame that first plays the music takes no memory for it, and what a
// level needs is all taken while it loads.
TEST_F(WindowSound, AScenesSoundsAreMadeBeforeTheyFirstPlay) {
    engine::AudioSource* music = nullptr;
    world.RegisterScene("Quiet", [&](World& w, engine::Scene&) {
        music = &w.CreateObject("Music").Add<engine::AudioSource>();
        music->clip = &w.GetAudio().Clip("gameMusic");
        music->loop = true;
    });
    world.LoadScene("Quiet");
    world.ApplyPendingSceneChange();
    for (int i = 0; i < 3; ++i) Frame();

    music->Play();
    g_allocatedBytes = 0;
    g_counting = true;
    Frame();
    g_counting = false;
    const engine::ContentLibrary& content = window->Content();
    const size_t musicBytes = content.Sound(content.FindSound("gameMusic")).samples.size() * sizeof(float);
    ASSERT_GT(musicBytes, 1000000u);
    EXPECT_LT(g_allocatedBytes, musicBytes / 10) << "the music was made when it first played";
    const size_t playing = Written();
    EXPECT_GT(Listen(playing, 44100).loudest, 3000) << "and it is heard";
}

// ---- content ----------------------------------------------------------------------------

TEST(ContentLibrary, HasEveryNamedMeshWithGeometry) {
    engine::ContentLibrary content;
    std::vector<std::string> names = {"box", "wheel", "lamp", "road_a", "road_b", "road_c", "rider", "car_sedan",
                                      "car_van", "car_truck", "enemy_rider", "boss_marker", "finish_arch",
                                      "checkpoint_gate", "coin", "booster", "city_block"};
    for (int i = 1; i <= 10; ++i) names.push_back("bike_" + std::to_string(i));
    for (int i = 0; i <= 7; ++i) names.push_back("weapon_" + std::to_string(i));
    for (const std::string& name : names) {
        const int id = content.FindMesh(name);
        ASSERT_GE(id, 0) << name;
        const engine::MeshData& mesh = content.Mesh(id);
        EXPECT_FALSE(mesh.indices.empty()) << name;
        EXPECT_EQ(mesh.indices.size() % 3, 0u) << name;
        for (uint32_t index : mesh.indices) ASSERT_LT(index, mesh.vertices.size()) << name;
        EXPECT_LT(mesh.boundsMin.x, mesh.boundsMax.x) << name;
    }
    EXPECT_EQ(content.FindMesh("no_such_mesh"), -1);
}

TEST(ContentLibrary, MeshesFaceOutwardsSoBackFacesCanBeCulled) {
    // Each triangle's winding (right-hand rule) agrees with its vertex normals.
    engine::ContentLibrary content;
    for (int id = 0; id < content.MeshCount(); ++id) {
        const engine::MeshData& mesh = content.Mesh(id);
        int against = 0;
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const auto& a = mesh.vertices[mesh.indices[i]];
            const auto& b = mesh.vertices[mesh.indices[i + 1]];
            const auto& c = mesh.vertices[mesh.indices[i + 2]];
            if (engine::Dot(engine::Cross(b.position - a.position, c.position - a.position), a.normal) < 0) ++against;
        }
        EXPECT_EQ(against, 0) << mesh.name;
    }
}

// The renderer hands each face's lit colour to its pixels from one corner.
TEST(ContentLibrary, FacesAreFlatSoEachCornerCarriesTheFaceNormalAndColour) {
    engine::ContentLibrary content;
    for (int id = 0; id < content.MeshCount(); ++id) {
        const engine::MeshData& mesh = content.Mesh(id);
        int uneven = 0;
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const auto& a = mesh.vertices[mesh.indices[i]];
            for (size_t k = 1; k < 3; ++k) {
                const auto& b = mesh.vertices[mesh.indices[i + k]];
                if (engine::Length(a.normal - b.normal) > 1e-3f || !Near(a.color, b.color, 1e-3f) || a.glow != b.glow) {
                    ++uneven;
                    break;
                }
            }
        }
        EXPECT_EQ(uneven, 0) << mesh.name;
    }
}

TEST(ContentLibrary, StandInsForAfarAreSimplerMeshesOfTheSameShape) {
    engine::ContentLibrary content;
    std::set<std::string> withStandIns;
    for (int id = 0; id < content.MeshCount(); ++id) {
        const engine::MeshData& mesh = content.Mesh(id);
        if (mesh.farMesh.empty()) continue;
        withStandIns.insert(mesh.name);
        const int far = content.FindMesh(mesh.farMesh);
        ASSERT_GE(far, 0) << mesh.name << ": " << mesh.farMesh;
        const engine::MeshData& standIn = content.Mesh(far);
        EXPECT_GT(mesh.farDistance, 0) << mesh.name;
        EXPECT_LT(standIn.indices.size(), mesh.indices.size()) << mesh.name;
        EXPECT_TRUE(standIn.farMesh.empty()) << mesh.name;
        // About the same shape: the bounds agree to within 2% of the size.
        const engine::Vec3 size = mesh.boundsMax - mesh.boundsMin;
        const float slack = 0.02f * std::max({size.x, size.y, size.z});
        EXPECT_LE(engine::Length(standIn.boundsMin - mesh.boundsMin), slack) << mesh.name;
        EXPECT_LE(engine::Length(standIn.boundsMax - mesh.boundsMax), slack) << mesh.name;
    }
    for (const char* name : {"road_c", "coin", "car_sedan", "enemy_rider"}) EXPECT_TRUE(withStandIns.count(name)) << name;
}

TEST(ContentLibrary, RoadPiecesJoinEndToEndAndTheThreeSetsDiffer) {
    engine::ContentLibrary content;
    std::set<size_t> sizes;
    for (const char* name : {"road_a", "road_b", "road_c"}) {
        const engine::MeshData& road = content.Mesh(content.FindMesh(name));
        EXPECT_FLOAT_EQ(road.boundsMin.z, -50) << name;
        EXPECT_FLOAT_EQ(road.boundsMax.z, 50) << name;
        // The carriageway's top is at 0 across its width.
        float top = -1e9f;
        for (const auto& v : road.vertices)
            if (std::fabs(v.position.x) < 7 && std::fabs(v.position.z) < 49 && v.normal.y > 0.99f) top = std::max(top, v.position.y);
        EXPECT_NEAR(top, 0, 0.3f) << name;
        sizes.insert(road.vertices.size());
    }
    EXPECT_EQ(sizes.size(), 3u);
}

// The lanes run at x ±2 and ±6 and the bike starts at 0: between the edge
// lines the road is flat, so no wheel rides over a kerb that has no collider
// and no vehicle is drawn straddling one.
TEST(ContentLibrary, TheCarriagewayIsFlatWhereverTheLanesRun) {
    constexpr float kLanesHalfWidth = 7.25f;  // the outer lanes' widest vehicle, a truck 2.5 across
    constexpr float kMarkingHeight = 0.05f, kVehicleHeight = 3.5f;
    engine::ContentLibrary content;
    for (const char* name : {"road_a", "road_b", "road_c", "road_c_far"}) {
        const engine::MeshData& road = content.Mesh(content.FindMesh(name));
        int standing = 0;
        for (size_t i = 0; i < road.indices.size(); i += 3) {
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (size_t k = 0; k < 3; ++k) {
                const engine::Vec3 p = road.vertices[road.indices[i + k]].position;
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            if (x1 > -kLanesHalfWidth && x0 < kLanesHalfWidth && y1 > kMarkingHeight && y0 < kVehicleHeight) ++standing;
        }
        EXPECT_EQ(standing, 0) << name << ": faces standing in the lanes";
    }
}

TEST(ContentLibrary, HasEverySoundAndTheLoopsLoop) {
    engine::ContentLibrary content;
    const char* loops[] = {"IdleEngine", "LowEngine", "HighEngine", "nitro", "menuMusic", "gameMusic", "biker",
                           "ambience"};
    const char* shots[] = {"switchGear", "crash", "lowCrash", "hitSound", "hitSoundBossLevel", "strike",
                           "coin",       "button", "finish",  "win",      "fail",              "timer",
                           "reverse",    "checkpoint"};
    for (const char* name : loops) {
        const int id = content.FindSound(name);
        ASSERT_GE(id, 0) << name;
        const engine::SoundData& s = content.Sound(id);
        EXPECT_TRUE(s.loopable) << name;
        // No click at the seam: the end runs into the start.
        EXPECT_LT(std::fabs(s.samples.back() - s.samples.front()), 0.1f) << name;
    }
    for (const char* name : shots) {
        const int id = content.FindSound(name);
        ASSERT_GE(id, 0) << name;
        const engine::SoundData& s = content.Sound(id);
        EXPECT_GT(s.Length(), 0.05f) << name;
        float peak = 0;
        for (float v : s.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    // The typing tick is shorter than the others: it follows every typed character.
    const int typing = content.FindSound("typing");
    ASSERT_GE(typing, 0);
    EXPECT_GT(content.Sound(typing).Length(), 0.02f);
}

TEST(ContentLibrary, PicturesAddedAtRunTimeReplaceByNameAndBadSizesAreRefused) {
    engine::ContentLibrary content;
    const int id = content.SetTexture("banner", 2, 1, std::vector<uint8_t>(8, 255));
    ASSERT_GE(id, 0);
    const unsigned version = content.Texture(id).version;
    EXPECT_EQ(content.SetTexture("banner", 1, 1, std::vector<uint8_t>(4, 0)), id);
    EXPECT_GT(content.Texture(id).version, version);
    EXPECT_EQ(content.Texture(id).width, 1);
    EXPECT_EQ(content.SetTexture("broken", 4, 4, std::vector<uint8_t>(3)), -1);
    EXPECT_EQ(content.FindTexture("broken"), -1);
}

}  // namespace
