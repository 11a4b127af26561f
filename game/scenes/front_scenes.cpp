// The scenes around a level: boot, loading and results. The menu is built in
// menu_scene.cpp.

#include <game/core/widgets.h>
#include <game/scenes/front_parts.h>
#include <game/scenes/promo_pages_builder.h>
#include <game/scenes/scene_builders.h>

#include <game/frontend/motion.h>
#include <game/frontend/results.h>
#include <game/level/level_data.h>

namespace game {

using engine::Color;
using engine::Object;
using engine::World;

namespace {

constexpr Color kOrange{1, 0.6f, 0.1f, 1};
constexpr Color kGreen{0.1f, 0.7f, 0.3f, 1};
constexpr Color kBlue{0.3f, 0.3f, 0.8f, 1};
constexpr Color kGold{1, 0.85f, 0.2f, 1};

// A label on the left of the row and its value on the right; returns the value.
engine::Text& CreateResultRow(World& world, Object& panel, const char* name, const WidgetRect& rect, const char* label,
                        Object*& row) {
    // Hands the row back through the reference parameter, since the entrance animation moves the
    // whole row while the page writes only to the returned value text.
    row = &PlaceRect(world, &panel, name, rect);
    // Label and value take half the row each. In a row 400 wide both are 200 wide, the label set
    // 100 in from the left end and the value 100 in from the right end.
    CreateText(world, row, "Label", {0, 0.5f}, {rect.size.x * 0.25f, 0}, {rect.size.x * 0.5f, rect.size.y}, label, 30);
    return CreateText(world, row, "Value", {1, 0.5f}, {-rect.size.x * 0.25f, 0}, {rect.size.x * 0.5f, rect.size.y}, "0",
                      34, kGold);
}

}  // namespace

// Creates no canvas of its own; the data, the service clients and `ads` go straight on to
// BuildShellObject.
void BuildBootScene(World& world, engine::Scene&, const GameData& data, const services::ServiceClients& clients,
                    promo::HouseAdNetworks* ads) {
    // The shell's loading indicator and gift page are interface: they draw through a camera of the scene.
    world.CreateObject("BootCamera").Add<engine::Camera>();
    BuildShellObject(world, data, clients, ads, true);
}

void BuildLoadingScene(World& world, engine::Scene&, const GameData&) {
    world.CreateObject("LoadingCamera").Add<engine::Camera>();
    Object& canvas = CreateCanvas(world);
    CreateText(world, &canvas, "Label", {0.5f, 0.5f}, {0, 60}, {600, 60}, "LOADING...", 44);
    // The frame shares the bar's centre and is larger, 620 by 34 against 600 by 22, which leaves a
    // border of 10 at the sides and 6 above and below. It is created before the bar.
    CreateImage(world, &canvas, "BarFrame", {0.5f, 0.5f}, {0, -20}, {620, 34}, Color{0, 0, 0, 0.6f});
    engine::Image& fill = CreateImage(world, &canvas, "Bar", {0.5f, 0.5f}, {0, -20}, {600, 22}, Color{1, 0.6f, 0.1f, 1});
    fill.fillMethod = engine::FillMethod::Horizontal;
    // The bar starts empty. Loading receives it through FillImage below and has no other reference
    // set here.
    fill.fillAmount = 0;
    auto& loading = canvas.Add<Loading>();
    loading.FillImage = &fill;
}

// Builds both outcomes, level complete and level failed, as sibling panels under one canvas and
// leaves both switched off. The Results page on the canvas receives pointers to the panels and to
// the texts that change, so it can show one of them and fill it in.
void BuildResultScene(World& world, engine::Scene&, const GameData& data) {
    using namespace frontend;
    const FrontLayout& l = data.frontend.layout;
    world.CreateObject("ResultCamera").Add<engine::Camera>();
    SoundManager& sound = BuildSoundManager(world);
    Object& canvas = CreateCanvas(world, "ResultCanvas");
    CreateImage(world, &canvas, "Backdrop", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution,
                Color{0.06f, 0.07f, 0.1f, 1});
    auto& page = canvas.Add<Results>();
    // Both lists are filled in the same pass, so index i in either one refers to the same level,
    // level i + 1. Keep them in step if entries are ever skipped.
    for (const LevelRewardDef& level : data.frontend.levels) {
        page.RewardMoney.push_back(level.reward);
        page.Score.push_back(level.score);
    }

    // Places a button and binds it to an operation of the page by name. PlaceButton has already
    // added the click sound, so the sound comes first and the page operation second. `sound` and
    // `page` are captured by reference and must exist before this point.
    auto button = [&](Object& panel, const char* name, const WidgetRect& rect, const char* label, Color color,
                      const char* operation) -> Object& {
        engine::Button& b = PlaceButton(world, &panel, name, rect, label, color, sound);
        b.onClick.push_back(Bind(page, operation));
        return b.GetObject();
    };

    Object& complete = PlaceImage(world, &canvas, "LCPanel", l.resultPanel, Color{0, 0, 0, 0.7f}).GetObject();
    Object& completeTitle = PlaceText(world, &complete, "Title", l.resultTitle, "LEVEL COMPLETE", 56, kOrange).GetObject();
    // These stay null until CreateResultRow sets them, so the rows must be built before the
    // entrance lists below copy the pointers.
    Object *reward = nullptr, *score = nullptr, *total = nullptr;
    page.RewardText = &CreateResultRow(world, complete, "Reward", l.resultReward, "REWARD", reward);
    page.ScoreText = &CreateResultRow(world, complete, "Score", l.resultScore, "SCORE", score);
    page.TotalText = &CreateResultRow(world, complete, "Total", l.resultTotal, "COINS", total);
    Object& next = button(complete, "NextButton", l.resultNext, "NEXT", kGreen, "Next");
    next.Add<ButtonHighLightScript>();
    // Shares the "Retry" operation with the failed panel's button; only the label differs. The
    // highlight goes to the main choice of each panel, which is NEXT here and RETRY after a
    // failure.
    Object& replay = button(complete, "RetryButton", l.resultRetry, "REPLAY", kOrange, "Retry");
    Object& home = button(complete, "HomeButton", l.resultHome, "HOME", kBlue, "Home");
    Object& more = button(complete, "MoreGamesButton", l.resultMoreGames, "MORE GAMES", Color{0, 0, 0, 0.6f}, "MoreGames");
    // The entrance lists group objects by how they arrive: the title by scale, the rows from the
    // left, the main buttons from below and MORE GAMES from the right. An object left out of the
    // lists gets no entrance from this component.
    auto& completeEntrance = complete.Add<Trackstweener>();
    completeEntrance.scalefrom_obj = {&completeTitle};
    completeEntrance.fromLeft_obj = {reward, score, total};
    completeEntrance.fromDown_obj = {&replay, &home, &next};
    completeEntrance.fromRight_obj = {&more};
    // Done once the panel's children and entrance are set up. The page pointer still reaches the
    // panel while it is off.
    complete.SetActive(false);
    page.LCPanel = &complete;

    Object& failed = PlaceImage(world, &canvas, "LFPanel", l.resultPanel, Color{0, 0, 0, 0.7f}).GetObject();
    Object& failedTitle =
        PlaceText(world, &failed, "Title", l.resultTitle, "LEVEL FAILED", 56, Color{0.9f, 0.2f, 0.15f, 1}).GetObject();
    // Why the level was lost, on the first row, as wide as the title.
    WidgetRect reasonRect = l.resultReward;
    // Changes a copy, so the layout's reward row keeps its width. Anchor, position and height
    // still come from that row.
    reasonRect.size.x = l.resultTitle.size.x;
    // Starts blank and is reached only through FailReasonText.
    page.FailReasonText = &PlaceText(world, &failed, "FailReason", reasonRect, "", 32);
    Object& retry = button(failed, "RetryButton", l.resultRetry, "RETRY", kOrange, "Retry");
    retry.Add<ButtonHighLightScript>();
    // No next button after a failure: home takes its place.
    Object& failedHome = button(failed, "HomeButton", l.resultNext, "HOME", kBlue, "Home");
    Object& failedMore =
        button(failed, "MoreGamesButton", l.resultMoreGames, "MORE GAMES", Color{0, 0, 0, 0.6f}, "MoreGames");
    auto& failedEntrance = failed.Add<Trackstweener>();
    failedEntrance.scalefrom_obj = {&failedTitle};
    // Two buttons here against three on the other panel, as there is no NEXT.
    failedEntrance.fromDown_obj = {&retry, &failedHome};
    failedEntrance.fromRight_obj = {&failedMore};
    failed.SetActive(false);
    page.LFPanel = &failed;

    // Has to exist before the strip is placed, because PlaceStrip is given this pointer. It hangs
    // from the canvas and not from a panel, so one overlay serves both outcomes.
    page.LoadingPanel = &CreateLoadingOverlay(world, &canvas);
    // The shell's more-games strip shows beside the level-complete panel
    // until the page leaves.
    PlaceStrip(complete, promo::PromoStrip::MoreGames, {page.LoadingPanel});
}

}  // namespace game
