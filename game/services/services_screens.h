#pragma once
// Draws the local game-services provider's screens from its state: the
// sign-in dialog, the leaderboard and achievements pages and the unlock
// banner. A presenter: it reads LocalGameServices once a frame and writes
// only its own interface objects; its buttons answer the provider.

#include <game/core/seams/platform_screen.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game::services {

class LocalGameServices;

class GameServicesScreens : public engine::ComponentOf<GameServicesScreens>, public seams::PlatformScreen {
public:
    static constexpr const char* kTypeName = "GameServicesScreens";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds (real time) an unlock banner stays up.
    static constexpr float kBannerSeconds = 3;

    /// Set when the boot scene is built; outlives the world.
    LocalGameServices* provider = nullptr;

    engine::Object* SignInDialog = nullptr;
    engine::Text* PlayerText = nullptr;
    engine::Object* LeaderboardPage = nullptr;
    engine::Text* LeaderboardTitle = nullptr;
    engine::Object* AchievementsPage = nullptr;
    engine::Object* Banner = nullptr;
    engine::Text* BannerText = nullptr;

    /// One row of a page: its backdrop and its columns.
    struct Row {
        engine::Object* object = nullptr;
        engine::Image* backdrop = nullptr;
        std::vector<engine::Text*> columns;
    };
    /// Leaderboard rows (rank, name, score, date) and achievement rows (title, description, state).
    std::vector<Row> ScoreRows;
    std::vector<Row> AchievementRows;

    /// The dialog's SIGN IN and NOT NOW, and the pages' BACK.
    void SignInPressed();
    void NotNowPressed();
    void ClosePressed();

    void OnCreate() override;
    void OnDestroy() override;
    void OnFrameStep(float dt) override;

    /// The dialog or a page is up; the back key answers NOT NOW or BACK.
    bool ScreenUp() const override;
    void CloseScreen() override;

private:
    void Refresh();
    unsigned shownVersion_ = 0;
    float bannerLeft_ = 0;
};

}  // namespace game::services
