#pragma once
// The real scenes with the real services: the boot scene's kept-alive object
// carries FirebaseManager and PlayServicesController over LocalAnalytics and
// LocalGameServices, whose files live in a fresh folder of the test's own.

#include "frontend_fixture.h"

#include <game/services/firebase_manager.h>
#include <game/services/local_analytics.h>
#include <game/services/local_game_services.h>
#include <game/services/play_services_controller.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

class ServicesFixture : public FrontendFixture {
protected:
    ServicesFixture() {
        char pattern[] = "/tmp/motobrawl_services_XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~ServicesFixture() override {
        world.reset();
        analytics.reset();
        games.reset();
        std::filesystem::remove_all(dir);
    }

    std::string AnalyticsPath() const { return (dir / "analytics.db").string(); }
    std::string GamesPath() const { return (dir / "services.db").string(); }

    /// A fresh world on the same store with fresh clients on the same files,
    /// as a new start of the game has: boot is loaded and its first frame run.
    void Launch(std::optional<game::services::UploadConfig> upload = std::nullopt, int64_t maxEvents = 100000) {
        world.reset();
        analytics.reset();
        games.reset();
        game::services::AnalyticsConfig config;
        config.path = AnalyticsPath();
        config.maxEvents = maxEvents;
        config.upload = std::move(upload);
        analytics = std::make_unique<game::services::LocalAnalytics>(
            config, [this] { return world ? world->GetTime().time : 0.0; });
        games = std::make_unique<game::services::LocalGameServices>(GamesPath(), "rider", data.services);
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data, {analytics.get(), games.get(), games.get()});
        world->OnSceneLoaded([this](engine::Scene& s, engine::LoadMode) { loads.push_back(s.name); });
        game::frontend::MenuManager::DefaultMenu = game::frontend::Menu::MainMenu;
        world->LoadScene("Boot");
        world->ApplyPendingSceneChange();
        Step();
    }

    /// Runs frames until the analytics client has written what it holds; the
    /// dependency check runs on a thread of its own, so this waits for it.
    void Settle() {
        ASSERT_TRUE(WaitFor([this] { return analytics->CollectionEnabled() && analytics->WaitingCount() == 0; }));
    }
    /// Runs frames, giving other threads room between them, until `done`; false
    /// when it does not come within a generous bound (a hang, not a slow machine).
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    /// Event names of the file, oldest first; this run's session when `session` is set.
    std::vector<std::string> EventNames(bool thisSessionOnly = true) {
        std::vector<game::services::StoredEvent> events;
        std::string error;
        EXPECT_TRUE(game::services::ReadEvents(AnalyticsPath(), thisSessionOnly ? analytics->SessionId() : "", events,
                                               error))
            << error;
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        return names;
    }

    /// Starts level `level` as the weapon page would and runs its first frame.
    game::GameManager& RideLevel(int level) {
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        Step();
        return *game::GameManager::instance;
    }

    /// Ends the running level, completed (as the finish line does) or failed,
    /// and waits for the results page.
    void EndLevel(bool completed) {
        game::GameManager& level = *game::GameManager::instance;
        level.LevelCompleted = completed;
        if (completed) level.LevelComplete();
        else level.LevelFail();
        ASSERT_TRUE(StepUntil([this] { return world->ActiveScene()->name == "Result"; }, 10));
        Step();
    }

    std::filesystem::path dir;
    std::unique_ptr<game::services::LocalAnalytics> analytics;
    std::unique_ptr<game::services::LocalGameServices> games;
};

}  // namespace test
