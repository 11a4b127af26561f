/*
 * Draws the local provider's pages by polling it each frame and passes button presses back to it.
 * OnFrameStep compares version numbers and calls Refresh only after a change, so the provider's
 * database queries do not run every frame. Presses do not touch the pages directly: they alter the
 * provider's state, which raises its version and brings the right page up at the next OnFrameStep.
 * Unlock banners run beside this on their own timer.
 */
#include <game/services/services_screens.h>

#include <game/services/local_game_services.h>

#include <engine/world.h>

#include <fmt/format.h>

#include <ctime>

namespace game::services {

namespace {

constexpr engine::Color kRowColor{1, 1, 1, 0.06f};
constexpr engine::Color kHighlightColor{1, 0.75f, 0.1f, 0.45f};
constexpr engine::Color kUnlockedColor{0.1f, 0.6f, 0.3f, 0.45f};

// The player's own calendar day.
std::string FormatDate(int64_t ms) {
    // The stored time is in milliseconds and time_t counts seconds: 1500 becomes 1.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Room for ten characters and the terminator with a four-digit year, such as 2001-02-03.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

void SetRow(GameServicesScreens::Row& row, bool shown, engine::Color color) {
    row.object->SetActive(shown);
    row.backdrop->color = color;
}

}  // namespace

void GameServicesScreens::RegisterOperations(engine::ComponentType& type) {
    type.Add("SignInPressed", &GameServicesScreens::SignInPressed);
    type.Add("NotNowPressed", &GameServicesScreens::NotNowPressed);
    type.Add("ClosePressed", &GameServicesScreens::ClosePressed);
}

void GameServicesScreens::SignInPressed() {
    if (provider) provider->AnswerSignIn(true);
}

void GameServicesScreens::NotNowPressed() {
    if (provider) provider->AnswerSignIn(false);
}

void GameServicesScreens::ClosePressed() {
    if (provider) provider->CloseScreen();
}

void GameServicesScreens::OnCreate() { seams::RegisterPlatformScreen(*this); }

void GameServicesScreens::OnDestroy() { seams::UnregisterPlatformScreen(*this); }

bool GameServicesScreens::ScreenUp() const {
    return provider && provider->ShownScreen() != LocalGameServices::Screen::None;
}

// Closing the dialog counts as NOT NOW, so the waiting sign-in callback gets false. The provider
// ignores a plain close while the dialog is up.
void GameServicesScreens::CloseScreen() {
    if (!provider) return;
    if (provider->ShownScreen() == LocalGameServices::Screen::SignIn) NotNowPressed();
    else ClosePressed();
}

void GameServicesScreens::OnFrameStep(float) {
    if (!provider) return;
    if (provider->Version() != shownVersion_) {
        shownVersion_ = provider->Version();
        Refresh();
    }
    // Banners count real time, so they also go while the game is paused.
    if (bannerLeft_ > 0) {
        bannerLeft_ -= GetWorld().GetTime().unscaledDeltaTime;
        if (bannerLeft_ <= 0 && Banner) Banner->SetActive(false);
    }
    // Tested again, not as an else, so the next banner can start in the frame the last one ended.
    // A text is taken from the queue only when none is showing, so several unlocks appear one
    // after another.
    if (bannerLeft_ <= 0) {
        std::string text = provider->TakeBanner();
        if (text.empty()) return;
        if (BannerText) BannerText->text = std::move(text);
        if (Banner) Banner->SetActive(true);
        bannerLeft_ = kBannerSeconds;
    }
}

// Needs a provider, which OnFrameStep has checked. Each page is switched on or off from the same
// screen value, so no two are up together.
void GameServicesScreens::Refresh() {
    using Screen = LocalGameServices::Screen;
    const Screen screen = provider->ShownScreen();
    if (SignInDialog) SignInDialog->SetActive(screen == Screen::SignIn);
    if (PlayerText) PlayerText->text = "Play as " + provider->PlayerName();
    if (LeaderboardPage) LeaderboardPage->SetActive(screen == Screen::Leaderboard);
    if (AchievementsPage) AchievementsPage->SetActive(screen == Screen::Achievements);
    if (LeaderboardTitle) LeaderboardTitle->text = "LEADERBOARD: " + provider->Data().leaderboardTitle;

    if (screen == Screen::Leaderboard) {
        // Asks for as many scores as there are rows; rows left over are hidden below.
        const auto scores = provider->TopScores(static_cast<int>(ScoreRows.size()));
        for (size_t i = 0; i < ScoreRows.size(); ++i) {
            Row& row = ScoreRows[i];
            if (i >= scores.size()) {
                SetRow(row, false, kRowColor);
                continue;
            }
            const auto& s = scores[i];
            SetRow(row, true, s.newest ? kHighlightColor : kRowColor);
            const std::string texts[] = {std::to_string(s.rank), s.name, std::to_string(s.score), FormatDate(s.atMs)};
            // Stops at the shorter of the two, so a row may have fewer columns than there are
            // texts.
            for (size_t c = 0; c < row.columns.size() && c < std::size(texts); ++c) row.columns[c]->text = texts[c];
        }
    }
    if (screen == Screen::Achievements) {
        const auto achievements = provider->Achievements();
        for (size_t i = 0; i < AchievementRows.size(); ++i) {
            Row& row = AchievementRows[i];
            if (i >= achievements.size()) {
                SetRow(row, false, kRowColor);
                continue;
            }
            const auto& a = achievements[i];
            SetRow(row, true, a.unlocked ? kUnlockedColor : kRowColor);
            // unlockedAtMs holds a time only for an unlocked achievement, so it is formatted only
            // then; otherwise its 0 would show as a date around 1970.
            const std::string texts[] = {a.def->title, a.def->description,
                                         a.unlocked ? "UNLOCKED " + FormatDate(a.unlockedAtMs) : "LOCKED"};
            for (size_t c = 0; c < row.columns.size() && c < std::size(texts); ++c) row.columns[c]->text = texts[c];
        }
    }
}

}  // namespace game::services
