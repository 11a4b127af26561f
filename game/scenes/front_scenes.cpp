// The scenes around a level: boot, menu, loading and results.

#include <game/scenes/build.h>
#include <game/scenes/scene_builders.h>

#include <game/frontend/simple_pages.h>
#include <game/level/level_data.h>

namespace game {

using engine::Color;
using engine::Object;
using engine::World;

void BuildBootScene(World& world, engine::Scene&, const GameData&) {
    world.CreateObject("Boot").Add<BootFlow>();
}

void BuildMenuScene(World& world, engine::Scene&, const GameData&) {
    world.CreateObject("MenuCamera").Add<engine::Camera>();
    Object& canvas = CreateCanvas(world);
    CreateText(world, &canvas, "Title", {0.5f, 0.5f}, {0, 160}, {900, 100}, "MOTO BRAWL", 80, Color{1, 0.6f, 0.1f, 1});
    auto& menu = canvas.Add<QuickMenu>();
    engine::Button& play = CreateButton(world, &canvas, "PlayButton", {0.5f, 0.5f}, {0, -40}, {320, 90}, "PLAY",
                                        Color{0.1f, 0.7f, 0.3f, 1});
    play.onClick.push_back(Bind(menu, "Play"));
}

void BuildLoadingScene(World& world, engine::Scene&, const GameData&) {
    world.CreateObject("LoadingCamera").Add<engine::Camera>();
    Object& canvas = CreateCanvas(world);
    CreateText(world, &canvas, "Label", {0.5f, 0.5f}, {0, 60}, {600, 60}, "LOADING...", 44);
    CreateImage(world, &canvas, "BarFrame", {0.5f, 0.5f}, {0, -20}, {620, 34}, Color{0, 0, 0, 0.6f});
    engine::Image& fill = CreateImage(world, &canvas, "Bar", {0.5f, 0.5f}, {0, -20}, {600, 22}, Color{1, 0.6f, 0.1f, 1});
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.fillAmount = 0;
    auto& loading = canvas.Add<Loading>();
    loading.FillImage = &fill;
}

void BuildResultScene(World& world, engine::Scene&, const GameData&) {
    world.CreateObject("ResultCamera").Add<engine::Camera>();
    Object& canvas = CreateCanvas(world);
    auto& page = canvas.Add<ResultPage>();
    page.outcomeText = &CreateText(world, &canvas, "Outcome", {0.5f, 0.5f}, {0, 120}, {900, 80}, "", 60);
    engine::Button& retry = CreateButton(world, &canvas, "RetryButton", {0.5f, 0.5f}, {-180, -60}, {300, 80}, "RETRY",
                                         Color{0.9f, 0.6f, 0.1f, 1});
    retry.onClick.push_back(Bind(page, "Retry"));
    engine::Button& home = CreateButton(world, &canvas, "HomeButton", {0.5f, 0.5f}, {180, -60}, {300, 80}, "HOME",
                                        Color{0.3f, 0.3f, 0.8f, 1});
    home.onClick.push_back(Bind(page, "Home"));
}

}  // namespace game
