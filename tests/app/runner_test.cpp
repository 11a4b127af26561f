// The frame loop of a run: when script steps land, the run's limits, the
// return to the menu when a level breaks, presses, the riding bot, the
// window's focus and the desktop's notices — on small scenes of the test's
// own and on the game's level.

#include "desktop_platform.h"
#include "runner.h"

#include <game/combat/bike_control.h>
#include <game/frontend/notice.h>
#include <game/level/game_manager.h>
#include <game/core/game_data.h>
#include <game/scenes/scenes.h>

#include <engine/input.h>
#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

/// Notes the first frame each scripted input shows up in, and sums its Add calls.
class Recorder : public engine::ComponentOf<Recorder> {
public:
    static constexpr const char* kTypeName = "Recorder";
    static void RegisterOperations(engine::ComponentType& type) { type.Add("Add", &Recorder::Add); }
    void Add(int n) { total += n; }

    void OnCreate() override {
        space_ = GetWorld().GetInput().KeyId("space");
        horizontal_ = GetWorld().GetInput().AxisId("Horizontal");
    }
    void OnFrameStep(float) override {
        const engine::Input& input = GetWorld().GetInput();
        uint64_t frame = GetWorld().GetTime().frameCount;
        if (!tiltFrame && input.acceleration.x != 0) tiltFrame = frame;
        if (!keyDownFrame && input.KeyDown(space_)) keyDownFrame = frame;
        if (!axisFrame && input.Axis(horizontal_) != 0) axisFrame = frame;
    }

    int total = 0;
    uint64_t tiltFrame = 0, keyDownFrame = 0, axisFrame = 0;

private:
    int space_ = -1, horizontal_ = -1;
};

/// Throws from its frame step on frame `breakAt`, as a broken level does.
class Breaker : public engine::ComponentOf<Breaker> {
public:
    static constexpr const char* kTypeName = "Breaker";
    void OnFrameStep(float) override {
        if (GetWorld().GetTime().frameCount == breakAt) throw std::runtime_error("wheel fell off");
    }
    uint64_t breakAt = 3;
};

/// Stops game time as soon as it starts, as the pause page does.
class Pauser : public engine::ComponentOf<Pauser> {
public:
    static constexpr const char* kTypeName = "Pauser";
    void OnStart() override { GetWorld().GetTime().timeScale = 0; }
};

/// On frame `atFrame`, loads scene `next` or, without one, asks the platform to quit.
class Leaver : public engine::ComponentOf<Leaver> {
public:
    static constexpr const char* kTypeName = "Leaver";
    void OnFrameStep(float) override {
        if (GetWorld().GetTime().frameCount != atFrame) return;
        if (next.empty()) GetWorld().GetPlatform().Quit();
        else GetWorld().LoadScene(next);
    }
    uint64_t atFrame = 2;
    std::string next;
};

/// Opens `url` with the world's platform on frame `atFrame`.
class LinkOpener : public engine::ComponentOf<LinkOpener> {
public:
    static constexpr const char* kTypeName = "LinkOpener";
    void OnFrameStep(float) override {
        if (GetWorld().GetTime().frameCount == atFrame) GetWorld().GetPlatform().OpenURL(url);
    }
    uint64_t atFrame = 2;
    std::string url;
};

/// A button on a new object `name` under `parent` whose click adds `amount` to `recorder`.
engine::Button& AddButton(engine::World& w, const std::string& name, Recorder& recorder, int amount,
                          engine::Object* parent = nullptr) {
    engine::Object& o = w.CreateObject(name, parent);
    auto& button = o.Add<engine::Button>();
    engine::ButtonBinding add;
    add.op = {&recorder, Recorder::StaticType().Find("Add")};
    add.arg = amount;
    button.onClick.push_back(std::move(add));
    return button;
}

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        Recorder::StaticType();
        options.headless = true;
        options.frameTime = 0.1f;
    }

    /// Registers scene `name` whose one object carries the components `build` adds.
    void AddScene(const std::string& name, std::function<void(engine::Object&)> build = {}) {
        world.RegisterScene(name, [build](engine::World& w, engine::Scene&) {
            engine::Object& o = w.CreateObject("thing");
            if (build) build(o);
        });
    }

    /// Loads `scene`, then runs with `script`; stdout and stderr are caught.
    int Run(const std::string& scene, const std::string& script = "") {
        app::ScriptParse parsed = app::ParseScript(script, "test.txt", world.GetInput());
        EXPECT_TRUE(parsed.IsValid()) << parsed.error;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = -1;
        {
            app::Runner runner(world, options, parsed.script);
            if (focus) runner.SetFocusQuery(focus);
            world.LoadScene(scene);
            world.ApplyPendingSceneChange();
            status = runner.Run(nullptr);
        }
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    /// Registers the game's own scenes, with level `level` selected.
    void UseGameScenes(int level) {
        game::RegisterGameTypes();
        data = game::LoadGameData(game::DefaultAssetDir());
        game::RegisterScenes(world, data);
        store.SetInt("SelectedLevel", level);
    }

    template <class T> T* Find() { return world.FindComponent<T>(); }
    uint64_t Frames() const { return world.GetTime().frameCount; }

    engine::Store store;
    engine::Platform platform;
    engine::World world{store, platform};
    app::RunOptions options;
    game::GameData data;
    std::string out, err;
    /// When set, answers the runner's focus query.
    std::function<bool()> focus;
};

// ---- limits ------------------------------------------------------------------------

TEST_F(RunnerTest, LimitsRunWholeFrames) {
    struct Case {
        double seconds;
        long long frames;
        float frameTime;
        uint64_t expectedFrames;
    };
    const Case cases[] = {
        {1.0, -1, 1.0f / 60.0f, 60},  // 60 × (1/60) must not come out one frame short
        {2.1, -1, 0.7f, 3},           // 0.7f is a hair under 0.7
        {0.5, -1, 0.1f, 5},
        {0.55, -1, 0.1f, 6},
        {0, -1, 0.1f, 0},
        {-1, 7, 0.1f, 7},
        {-1, 0, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seconds " << c.seconds << " frames " << c.frames);
        engine::World fresh(store, platform);
        fresh.RegisterScene("Menu", [](engine::World& w, engine::Scene&) { w.CreateObject("menu"); });
        options.seconds = c.seconds;
        options.frames = c.frames;
        options.frameTime = c.frameTime;
        app::Runner runner(fresh, options, {});
        testing::internal::CaptureStdout();
        fresh.LoadScene("Menu");
        fresh.ApplyPendingSceneChange();
        EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "scene Menu\n");
        EXPECT_EQ(fresh.GetTime().frameCount, c.expectedFrames);
    }
}

TEST_F(RunnerTest, PlatformQuitEndsTheRunAfterThatFrame) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Leaver>().atFrame = 4; });
    EXPECT_EQ(Run("Menu"), app::kExitOk);
    EXPECT_EQ(Frames(), 4u);
}

// ---- script steps ----------------------------------------------------------------

TEST_F(RunnerTest, InputStepsLandBeforeTheFrameTheyAreDueInEvenWhilePaused) {
    AddScene("Menu", [](engine::Object& o) {
        o.Add<Pauser>();
        o.Add<Recorder>();
    });
    // Frames start at 0, 0.1, 0.2 ...: a step due at 0.2 lands before frame 3.
    EXPECT_EQ(Run("Menu",
                  "at 0.2 key space down\n"
                  "at 0.3 axis Horizontal -0.5\n"
                  "at 0.5 tilt 0.25\n"
                  "at 1 quit\n"),
              app::kExitOk);
    Recorder* recorder = Find<Recorder>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->keyDownFrame, 3u);
    EXPECT_EQ(recorder->axisFrame, 4u);
    EXPECT_EQ(recorder->tiltFrame, 6u);
    EXPECT_FLOAT_EQ(world.GetInput().acceleration.x, 0.25f);
    // The quit due at 1 s ends the run before the frame that starts then.
    EXPECT_EQ(Frames(), 10u);
    // Game time stood still after the first frame, so only real time moved the steps on.
    EXPECT_NEAR(world.GetTime().time, 0.1, 1e-6);
}

TEST_F(RunnerTest, CallGoesToTheFirstLiveComponentAtItsTime) {
    world.RegisterScene("Menu", [](engine::World& w, engine::Scene&) {
        w.CreateObject("menu").Add<Leaver>().next = "Garage";
    });
    world.RegisterScene("Garage", [](engine::World& w, engine::Scene&) {
        w.CreateObject("first").Add<Recorder>();
        w.CreateObject("second").Add<Recorder>();
    });
    engine::LogCapture log;
    // The first call comes while the menu has no Recorder; the garage is loaded by the second.
    EXPECT_EQ(Run("Menu",
                  "at 0 call Recorder.Add 1\n"
                  "at 0.5 call Recorder.Add 5\n"
                  "at 0.5 call Recorder.Add 2\n"
                  "at 0.6 quit\n"),
              app::kExitOk);
    EXPECT_EQ(out, "scene Menu\nscene Garage\n");
    EXPECT_TRUE(log.Contains("test.txt:1: no live Recorder for Recorder.Add; skipped"));
    ASSERT_NE(world.Find("first"), nullptr);
    EXPECT_EQ(world.Find("first")->Get<Recorder>()->total, 7);
    EXPECT_EQ(world.Find("second")->Get<Recorder>()->total, 0);
}

TEST_F(RunnerTest, ExpectSceneChecksTheActiveScene) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Leaver>().next = "Garage"; });
    AddScene("Garage");
    EXPECT_EQ(Run("Menu",
                  "at 0 expect scene Menu\n"
                  "at 0.5 expect scene Garage\n"
                  "at 0.5 expect scene Menu\n"
                  "at 0.9 quit\n"),
              app::kExitExpectationFailed);
    EXPECT_EQ(err, "test.txt:3: expected scene Menu, but the current scene is Garage\n");
    EXPECT_EQ(Frames(), 5u);
}

TEST_F(RunnerTest, PressClicksAsAPlayerWouldAndSaysWhyNot) {
    world.RegisterScene("Menu", [](engine::World& w, engine::Scene&) {
        Recorder& recorder = w.CreateObject("recorder").Add<Recorder>();
        AddButton(w, "Go", recorder, 1);
        engine::Object& hiddenPanel = w.CreateObject("Panel");
        AddButton(w, "Hidden", recorder, 10, &hiddenPanel);
        hiddenPanel.SetActive(false);
        AddButton(w, "Locked", recorder, 100).interactable = false;
        // Two objects share a name: the player can only reach the one on show.
        AddButton(w, "Twin", recorder, 1000, &hiddenPanel);
        AddButton(w, "Twin", recorder, 10000);
    });
    engine::LogCapture log;
    EXPECT_EQ(Run("Menu",
                  "at 0 press Go\n"
                  "at 0 press Hidden\n"
                  "at 0.1 press Locked\n"
                  "at 0.1 press Twin\n"
                  "at 0.2 press Nobody\n"
                  "at 0.3 quit\n"),
              app::kExitOk);
    Recorder* recorder = Find<Recorder>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->total, 1 + 10000);
    EXPECT_TRUE(log.Contains("test.txt:2: press Hidden: not pressable (hidden or not interactable)"));
    EXPECT_TRUE(log.Contains("test.txt:3: press Locked: not pressable (hidden or not interactable)"));
    EXPECT_TRUE(log.Contains("test.txt:5: press Nobody: no such button; skipped"));
}

TEST_F(RunnerTest, PressOpensTheLevelsPausePanel) {
    UseGameScenes(3);
    EXPECT_EQ(Run("Game", "at 1 press PauseButton\nat 1.5 quit\n"), app::kExitOk) << err;
    ASSERT_NE(game::GameManager::instance, nullptr);
    ASSERT_NE(game::GameManager::instance->PausePanel, nullptr);
    EXPECT_TRUE(game::GameManager::instance->PausePanel->ActiveSelf());
    EXPECT_EQ(world.GetTime().timeScale, 0);
}

// ---- the riding bot ----------------------------------------------------------------

TEST_F(RunnerTest, AutoplayRidesUntilSwitchedOffAndThenLetsGo) {
    UseGameScenes(3);
    const std::string ride = "at 0.5 autoplay on\nat 2.5 autoplay off\nat 3.5 quit\n";
    EXPECT_EQ(Run("Game", ride), app::kExitOk) << err;
    const std::string withBot = out;
    game::BikeControl* bike = game::GameManager::instance ? game::GameManager::instance->Bike_Control : nullptr;
    ASSERT_NE(bike, nullptr);
    // Switched off, the bot leaves no lean and no button held.
    EXPECT_EQ(world.GetInput().acceleration.x, 0);
    EXPECT_FALSE(bike->reverse);
    EXPECT_FALSE(bike->shift);

    // The same ride with no bot goes otherwise; a fresh store, so nothing the
    // first ride stored can be the difference.
    engine::Store freshStore;
    freshStore.SetInt("SelectedLevel", 3);
    engine::World plain(freshStore, platform);
    game::RegisterScenes(plain, data);
    app::ScriptParse quit = app::ParseScript("at 3.5 quit\n", "test.txt", plain.GetInput());
    app::Runner runner(plain, options, quit.script);
    testing::internal::CaptureStdout();
    plain.LoadScene("Game");
    plain.ApplyPendingSceneChange();
    EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
    const std::string withoutBot = testing::internal::GetCapturedStdout();
    EXPECT_NE(withBot, withoutBot);
    EXPECT_NE(withoutBot.find("t=3 "), std::string::npos) << withoutBot;
}

// ---- focus --------------------------------------------------------------------------

TEST_F(RunnerTest, LosingTheFocusPausesTheLevel) {
    UseGameScenes(3);
    int asked = 0;
    focus = [&] { return ++asked <= 10; };
    options.frames = 20;
    engine::LogCapture log;
    EXPECT_EQ(Run("Game"), app::kExitOk) << err;
    game::GameManager* level = game::GameManager::instance;
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->PausePanel, nullptr);
    EXPECT_TRUE(level->PausePanel->ActiveSelf());
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_EQ(log.Count("focus lost: level paused"), 1);
    // The paused level goes on drawing frames: its pause panel is the way back.
    EXPECT_EQ(Frames(), 20u);
}

TEST_F(RunnerTest, LosingTheFocusHoldsOtherScenesStill) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Recorder>(); });
    // Focused for five frames, away for the next ten questions, then back.
    int asked = 0;
    focus = [&] {
        ++asked;
        return asked <= 5 || asked > 15;
    };
    EXPECT_EQ(Run("Menu", "at 1 quit\n"), app::kExitOk);
    // Ten frames of 0.1 s reach the quit; the ten questions without focus ran none.
    EXPECT_EQ(Frames(), 10u);
    EXPECT_EQ(asked, 20);
    EXPECT_NEAR(world.GetTime().unscaledTime, 1.0, 1e-6);
}

// ---- the desktop's notices ------------------------------------------------------------

TEST_F(RunnerTest, StoreLinkShowsAsANoticeForFourSeconds) {
    app::DesktopPlatform desktop;
    engine::World w(store, desktop);
    w.RegisterScene("Menu", [](engine::World& w, engine::Scene&) {
        w.CreateObject("opener").Add<LinkOpener>().url = "market://details?id=com.motobrawl.game";
    });
    app::Runner runner(w, options, {});
    runner.UseDesktopPlatform(desktop);
    testing::internal::CaptureStdout();
    w.LoadScene("Menu");
    w.ApplyPendingSceneChange();
    w.GetTime().timeScale = 0;  // the notice counts real time, so a paused game still loses it
    options.frames = 10;
    EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
    engine::Object* shown = w.Find(game::frontend::kNoticeTextName);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->Get<engine::Text>(), nullptr);
    EXPECT_EQ(shown->Get<engine::Text>()->text, "Store link: market://details?id=com.motobrawl.game");
    EXPECT_EQ(desktop.OpenedURLs(), std::vector<std::string>{"market://details?id=com.motobrawl.game"});

    options.frames = 60;  // the link came at frame 2, so 4 s later it is gone
    EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.Find(game::frontend::kNoticeTextName), nullptr);
}

// A store whose file cannot be created: a path below a plain file.
struct UnsavableStore {
    UnsavableStore() {
        char pattern[] = "/tmp/runner_store_XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir + "/data") << "not a folder";
        path = dir + "/data/progress.db";
    }
    ~UnsavableStore() { std::filesystem::remove_all(dir); }
    std::string dir, path;
};

std::string NoticeShown(engine::World& w) {
    engine::Object* shown = w.Find(game::frontend::kNoticeTextName);
    return shown && shown->Get<engine::Text>() ? shown->Get<engine::Text>()->text : "";
}

TEST_F(RunnerTest, AWebLinkWithNoBrowserToOpenItShowsItsAddress) {
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", "/nonexistent-folder", 1);
    app::DesktopPlatform desktop;
    engine::World w(store, desktop);
    w.RegisterScene("Menu", [](engine::World& w, engine::Scene&) {
        w.CreateObject("opener").Add<LinkOpener>().url = "https://motobrawl.example/privacy";
    });
    app::Runner runner(w, options, {});
    runner.UseDesktopPlatform(desktop);
    testing::internal::CaptureStdout();
    w.LoadScene("Menu");
    w.ApplyPendingSceneChange();
    options.frames = 10;
    engine::LogCapture log;
    EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
    testing::internal::GetCapturedStdout();
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(log.Contains("cannot run xdg-open"));
    EXPECT_EQ(NoticeShown(w), "No browser could be opened; the page is at https://motobrawl.example/privacy");
}

TEST_F(RunnerTest, AStoreThatCannotSaveIsToldOnceOverEveryScene) {
    UnsavableStore place;
    engine::LogCapture log;
    engine::Store unsavable(place.path);
    engine::World w(unsavable, platform);
    auto leaveAt = [](uint64_t frame, std::string next) {
        return [frame, next](engine::World& w, engine::Scene&) {
            auto& leaver = w.CreateObject("leaver").Add<Leaver>();
            leaver.atFrame = frame;
            leaver.next = next;
        };
    };
    // 0.1 s frames: the boot scene goes at once, the menu after 3 s, the
    // level after 9 s, when the 8 s of the notice are over.
    w.RegisterScene("Boot", leaveAt(1, "Menu"));
    w.RegisterScene("Menu", leaveAt(31, "Game"));
    w.RegisterScene("Game", leaveAt(91, "Menu"));
    app::Runner runner(w, options, {});
    testing::internal::CaptureStdout();
    w.LoadScene("Boot");
    w.ApplyPendingSceneChange();

    const std::string told = "Progress cannot be saved to " + place.path;
    struct Check {
        long long frames;
        const char* scene;
        std::string notice;
    };
    for (const Check& c : {Check{20, "Menu", told}, Check{40, "Game", told}, Check{85, "Game", ""},
                           Check{100, "Menu", ""}}) {
        SCOPED_TRACE(c.frames);
        w.GetStore().SetInt("SessionCount", static_cast<int32_t>(c.frames));
        options.frames = c.frames;
        EXPECT_EQ(runner.Run(nullptr), app::kExitOk);
        EXPECT_EQ(w.ActiveScene()->name, c.scene);
        EXPECT_EQ(NoticeShown(w), c.notice);
    }
    testing::internal::GetCapturedStdout();
}

TEST(RunnerFinish, ARunWhoseProgressStaysInMemoryFails) {
    UnsavableStore place;
    engine::LogCapture log;
    struct Case {
        bool changed;
        int status, expected;
    };
    for (Case c : {Case{true, app::kExitOk, app::kExitFailure}, Case{true, app::kExitExpectationFailed,
                                                                      app::kExitExpectationFailed},
                   Case{false, app::kExitOk, app::kExitOk}}) {
        SCOPED_TRACE(c.status);
        engine::Store store(place.path);
        if (c.changed) store.SetInt("TotalMoney", 300);
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::FinishStore(store, c.status), c.expected);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("progress could not be saved to " + place.path) != std::string::npos, c.changed) << err;
    }
    engine::Store memory;
    memory.SetInt("TotalMoney", 300);
    EXPECT_EQ(app::FinishStore(memory, app::kExitOk), app::kExitOk);
}

// ---- broken levels ----------------------------------------------------------------

TEST_F(RunnerTest, BrokenLevelGoesBackToTheMenu) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Recorder>(); });
    AddScene("Race", [](engine::Object& o) { o.Add<Breaker>().breakAt = 3; });
    options.frames = 8;
    engine::LogCapture log;
    EXPECT_EQ(Run("Race"), app::kExitOk);
    EXPECT_EQ(out, "scene Race\nscene Menu\n");
    EXPECT_TRUE(log.Contains("scene Race broke: wheel fell off"));
    EXPECT_NE(err.find("scene Race broke: wheel fell off"), std::string::npos) << err;
    ASSERT_NE(world.ActiveScene(), nullptr);
    EXPECT_EQ(world.ActiveScene()->name, "Menu");
    // The menu runs on for the rest of the frames.
    EXPECT_EQ(Frames(), 8u);
    EXPECT_EQ(Find<Breaker>(), nullptr);
}

TEST_F(RunnerTest, BrokenLevelWithNoMenuToGoToFails) {
    AddScene("Race", [](engine::Object& o) { o.Add<Breaker>().breakAt = 2; });
    options.frames = 8;
    EXPECT_EQ(Run("Race"), app::kExitFailure);
    EXPECT_EQ(out, "scene Race\n");
    EXPECT_NE(err.find("scene Race broke: wheel fell off"), std::string::npos) << err;
    EXPECT_EQ(Frames(), 2u);
}

TEST_F(RunnerTest, BrokenMenuIsNotReloadedForever) {
    AddScene("Menu", [](engine::Object& o) { o.Add<Breaker>().breakAt = 2; });
    options.frames = 8;
    EXPECT_EQ(Run("Menu"), app::kExitFailure);
    EXPECT_EQ(out, "scene Menu\n");
}

}  // namespace
