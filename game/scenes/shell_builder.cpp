// The boot scene's kept-alive object "AdManager": the promotion shell's
// manager and companions, and the platform services. With the local
// game-services provider it also carries that provider's screens.

#include <game/core/widgets.h>
#include <game/scenes/scene_builders.h>

#include <game/frontend/boot_flow.h>
#include <game/services/firebase_manager.h>
#include <game/services/local_game_services.h>
#include <game/services/play_services_controller.h>
#include <game/services/services_screens.h>
#include <game/scenes/promo_ads_builder.h>

namespace game {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::World;

namespace {

constexpr const char* kShellObject = "AdManager";
// Above every scene's own interface.
constexpr int kScreensDrawOrder = 100;
constexpr Color kGreen{0.1f, 0.7f, 0.3f, 1};
constexpr Color kGrey{0.35f, 0.37f, 0.42f, 1};
constexpr Color kPanel{0.1f, 0.11f, 0.15f, 1};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
constexpr int kRows = 10;
constexpr float kRowTop = 170, kRowStep = 46, kRowWidth = 1100, kRowHeight = 42;

using Row = services::GameServicesScreens::Row;

// A row of a page: a backdrop and columns at the given x offsets and widths.
Row CreateRow(World& world, Object& page, int index, std::initializer_list<std::pair<float, float>> columns, int fontSize) {
    Row row;
    row.backdrop = &CreateImage(world, &page, "Row" + std::to_string(index + 1), {0.5f, 0.5f},
                                {0, kRowTop - index * kRowStep}, {kRowWidth, kRowHeight}, Color{1, 1, 1, 0.06f});
    row.object = &row.backdrop->GetObject();
    int c = 0;
    for (auto [x, width] : columns) {
        engine::Text& text = CreateText(world, row.object, "Column" + std::to_string(++c), {0, 0.5f},
                                        {x + width / 2, 0}, {width, kRowHeight}, "", fontSize);
        text.align = engine::TextAlign::Left;
        row.columns.push_back(&text);
    }
    row.object->SetActive(false);
    return row;
}

// A full-screen page with a title, a heading line and a BACK button.
Object& CreatePage(World& world, Object& canvas, services::GameServicesScreens& screens, const char* name,
                   const char* title, engine::Text*& titleText) {
    Object& page = CreateImage(world, &canvas, name, {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kPanel)
                       .GetObject();
    // The title stands below the standard banner, which the menu shows over these pages.
    titleText = &CreateText(world, &page, "Title", {0.5f, 1}, {0, -120}, {1100, 60}, title, 44, kGold);
    engine::Button& back = CreateButton(world, &page, "ServicesBackButton", {0.5f, 0}, {0, 50}, {240, 64}, "BACK", kGrey);
    back.onClick.push_back(Bind(screens, "ClosePressed"));
    page.SetActive(false);
    return page;
}

void BuildLocalScreens(World& world, Object& shell, services::LocalGameServices& provider) {
    // Under the kept object, so it goes nowhere when the boot scene does.
    Object& canvas = CreateCanvasUnder(world, shell, "ServicesCanvas", kScreensDrawOrder);
    auto& screens = canvas.Add<services::GameServicesScreens>();
    screens.provider = &provider;

    // The sign-in dialog, over a dimmed screen.
    Object& dialog = CreateImage(world, &canvas, "SignInDialog", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution,
                                 Color{0, 0, 0, 0.6f})
                         .GetObject();
    Object& panel = CreateImage(world, &dialog, "Panel", {0.5f, 0.5f}, {0, 0}, {660, 330}, kPanel).GetObject();
    CreateText(world, &panel, "Title", {0.5f, 1}, {0, -60}, {620, 50}, "SIGN IN TO GAME SERVICES", 34, kGold);
    screens.PlayerText = &CreateText(world, &panel, "Player", {0.5f, 0.5f}, {0, 20}, {620, 44}, "", 30);
    CreateText(world, &panel, "Note", {0.5f, 0.5f}, {0, -25}, {620, 36}, "Scores and achievements are kept for you",
               22, Color{0.8f, 0.8f, 0.85f, 1});
    engine::Button& signIn =
        CreateButton(world, &panel, "SignInButton", {0.5f, 0}, {-140, 65}, {240, 70}, "SIGN IN", kGreen);
    signIn.onClick.push_back(Bind(screens, "SignInPressed"));
    engine::Button& notNow =
        CreateButton(world, &panel, "NotNowButton", {0.5f, 0}, {140, 65}, {240, 70}, "NOT NOW", kGrey);
    notNow.onClick.push_back(Bind(screens, "NotNowPressed"));
    dialog.SetActive(false);
    screens.SignInDialog = &dialog;

    // The leaderboard: rank, name, score, date.
    Object& board = CreatePage(world, canvas, screens, "LeaderboardPage", "LEADERBOARD", screens.LeaderboardTitle);
    for (int i = 0; i < kRows; ++i)
        screens.ScoreRows.push_back(CreateRow(world, board, i, {{30, 80}, {130, 500}, {660, 200}, {880, 200}}, 26));
    screens.LeaderboardPage = &board;

    // The achievements: title, description, locked or unlocked with the date.
    engine::Text* achievementsTitle = nullptr;
    Object& achievements = CreatePage(world, canvas, screens, "AchievementsPage", "ACHIEVEMENTS", achievementsTitle);
    for (int i = 0; i < kRows; ++i)
        screens.AchievementRows.push_back(
            CreateRow(world, achievements, i, {{20, 300}, {330, 520}, {860, 230}}, 22));
    screens.AchievementsPage = &achievements;

    // The unlock banner at the top of the screen.
    Object& banner = CreateImage(world, &canvas, "AchievementBanner", {0.5f, 1}, {0, -60}, {760, 72},
                                 Color{0.08f, 0.35f, 0.2f, 0.95f})
                         .GetObject();
    screens.BannerText = &CreateText(world, &banner, "Text", {0.5f, 0.5f}, {0, 0}, {740, 60}, "", 30, kGold);
    banner.SetActive(false);
    screens.Banner = &banner;
}

}  // namespace

void BuildShellObject(World& world, const GameData& data, const services::ServiceClients& clients,
                      promo::HouseAdNetworks* ads, bool bootFlow) {
    // The boot scene is loaded once a run; a second load finds its object kept.
    if (world.Find(kShellObject)) return;
    Object& shell = world.CreateObject(kShellObject);
    shell.Add<frontend::KeepAcrossScenes>();
    BuildPromoShell(world, shell, data.promo, bootFlow);
    if (clients.analytics) shell.Add<services::FirebaseManager>().client = clients.analytics;
    if (clients.gameServices) {
        auto& games = shell.Add<services::PlayServicesController>();
        games.client = clients.gameServices;
        games.GPGSIds = &data.services;
        games.UnlockAchievementsInLvls = data.services.UnlockAchievementsInLvls;
    }
    if (clients.localScreens) BuildLocalScreens(world, shell, *clients.localScreens);
    const PromoData& ids = data.promo;
    if (ads)
        BuildAdsOnShell(world, shell, *ads,
                        {ids.AdmobAdUnitID, ids.AdmobRewardID, ids.IronSourceID, ids.CobaltGameID, ids.bannerId});
}

}  // namespace game
