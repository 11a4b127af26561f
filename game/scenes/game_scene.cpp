// The "Game" scene: road, the fifteen level objects with their checkpoints
// and finish, the player bikes, the chase camera, the heads-up display and
// the level controller that ties them together.

#include <game/core/store_values.h>
#include <game/core/widgets.h>
#include <game/scenes/bike_builder.h>
#include <game/scenes/traffic_builder.h>
#include <game/scenes/front_parts.h>
#include <game/scenes/level_extras_builder.h>
#include <game/scenes/promo_ads_builder.h>
#include <game/scenes/scene_builders.h>
#include <game/scenes/story_builder.h>

#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/level/hud_presenter.h>
#include <game/level/kill_stats.h>
#include <game/level/level_data.h>

#include <engine/physics.h>
#include <engine/store.h>

#include <algorithm>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::World;

constexpr float kRoadWidth = 16;
// The meters on the left of the heads-up display stand right of their labels.
constexpr float kMeterX = 220;
// Short enough to end before the progress bar starts.
constexpr float kMeterWidth = 200;
constexpr float kMeterLabelWidth = 90;
constexpr Vec2 kMeterLabelAt{-kMeterLabelWidth / 2 - 10, 0};
Object& BuildTrigger(World& world, Object* parent, std::string name, std::string tag, std::string mesh, float z) {
    Object& o = CreateProp(world, parent, std::move(name), std::move(mesh), {0, 0, z}, Vec3::One(),
                           Color{0.9f, 0.9f, 0.2f, 1});
    o.SetTag(std::move(tag));
    auto& box = o.Add<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {kRoadWidth, 6, 2};
    box.center = {0, 3, 0};
    return o;
}

void BuildLevels(World& world, const LevelsData& levels, GameManager& gm) {
    Object& parent = world.CreateObject("Levels");
    gm.LevelsParent = &parent;
    for (size_t n = 0; n < levels.levels.size(); ++n) {
        const LevelDef& def = levels.levels[n];
        Object& level = world.CreateObject("Level" + std::to_string(n + 1), &parent);
        auto& data = level.Add<LevelData>();
        for (size_t c = 0; c < def.checkpoints.size(); ++c)
            data.checkPoints.push_back(&BuildTrigger(world, &level, "CheckPoint" + std::to_string(c + 1), "CheckPoint",
                                                     "checkpoint_gate", def.checkpoints[c]));
        Object& finish = BuildTrigger(world, &level, "Finish", "FinishTrigger", "finish_arch", def.finish);
        // The finish's first child is the celebration switched on at a win.
        Object& celebration = world.CreateObject("FinishCelebration", &finish);
        celebration.SetActive(false);
        data.FinishObject = &finish;
    }
}

constexpr Vec2 kTopLeft{0, 1}, kTopRight{1, 1}, kTop{0.5f, 1}, kBottomLeft{0, 0}, kBottomRight{1, 0}, kMiddle{0.5f, 0.5f};

// The nitro meter, the progress bar with its markers, the kill counter (or
// level 1's goal) and the two health bars of the boss levels.
void BuildMeters(World& world, Object& canvas, const GameData& data, HudPresenter& hud) {
    // Each meter is named to its left, so a player can tell the nitro, the
    // rider's health and the boss's health apart.
    auto meterLabel = [&](Object& parent, Vec2 position, const char* text) {
        CreateText(world, &parent, "Label", {0, 0.5f}, position, {kMeterLabelWidth, 30}, text, 22).align =
            engine::TextAlign::Right;
    };
    // Nitro meter: a frame with a horizontal fill.
    engine::Image& nitroFrame =
        CreateImage(world, &canvas, "NitroFrame", kTopLeft, {kMeterX, -40}, {kMeterWidth, 28}, Color{0, 0, 0, 0.5f});
    meterLabel(nitroFrame.GetObject(), kMeterLabelAt, "NITRO");
    engine::Image& nitro =
        CreateImage(world, &canvas, "NitroFill", kTopLeft, {kMeterX, -40}, {kMeterWidth - 10, 20}, Color{0.1f, 0.8f, 1, 1});
    nitro.fillMethod = engine::FillMethod::Horizontal;
    hud.NitroFillImage = &nitro;

    // Progress bar with its bike marker and checkpoint markers; markers hang
    // from the bar's left end so a position of 0 is the start line. It rides
    // just below the standard banner, which the level shows while riding.
    engine::Image& bar = CreateImage(world, &canvas, "StatusBar", kTop, {0, -(kStandardBannerSize.y + 14)},
                                     {data.hud.statusBarWidth, 10}, Color{1, 1, 1, 0.6f});
    hud.StatusBar = bar.GetObject().Get<engine::RectTransform>();
    for (int i = 0; i < data.hud.checkpointMarkers; ++i) {
        engine::Image& marker = CreateImage(world, &bar.GetObject(), "CheckPointMarker" + std::to_string(i + 1), {0, 0.5f},
                                            {0, 0}, {8, 22}, Color{1, 0.85f, 0.1f, 1});
        marker.GetObject().SetActive(false);
        hud.CheckPointImages.push_back(marker.GetObject().Get<engine::RectTransform>());
    }
    engine::Image& bikeMarker = CreateImage(world, &bar.GetObject(), "BikeMarker", {0, 0.5f}, {0, 0}, {18, 18},
                                            Color{1, 0.3f, 0.1f, 1});
    hud.bikeImage = bikeMarker.GetObject().Get<engine::RectTransform>();

    // The counter's box holds "99/99": riders taken down beyond the target still count.
    Object& killTarget =
        CreateImage(world, &canvas, "KillTarget", kTopRight, {-150, -40}, {260, 50}, Color{0, 0, 0, 0.5f}).GetObject();
    CreateText(world, &killTarget, "Label", {0, 0.5f}, {55, 0}, {90, 40}, "KILLS", 22);
    engine::Text& counter =
        CreateText(world, &killTarget, "TargetText", {1, 0.5f}, {-80, 0}, {150, 40}, "0/0", 30);
    counter.align = engine::TextAlign::Right;
    hud.targetText = &counter;
    hud.killTarget = &killTarget;
    Object& reachLine = CreateRect(world, &canvas, "ReachLine", kTopRight, {-160, -40}, {300, 50});
    CreateText(world, &reachLine, "Label", {0.5f, 0.5f}, {0, 0}, {300, 40}, "REACH THE FINISH", 24);
    hud.reachLine = &reachLine;

    auto healthBar = [&](const char* name, const char* label, Vec2 anchor, Vec2 position, float width, Color color,
                         Object*& frameObject, engine::Image*& fill) {
        engine::Image& frame = CreateImage(world, &canvas, name, anchor, position, {width, 24}, Color{0, 0, 0, 0.5f});
        meterLabel(frame.GetObject(), kMeterLabelAt, label);
        engine::Image& f = CreateImage(world, &frame.GetObject(), "Fill", {0.5f, 0.5f}, {0, 0}, {width - 10, 16}, color);
        f.fillMethod = engine::FillMethod::Horizontal;
        frameObject = &frame.GetObject();
        fill = &f;
        frameObject->SetActive(false);
    };
    healthBar("PlayerHealthBar", "HEALTH", kTopLeft, {kMeterX, -80}, kMeterWidth, Color{0.2f, 0.9f, 0.2f, 1},
              hud.PlayerHealthBar, hud.PlayerHealthFillBar);
    // The boss's bar takes the kill counter's place, which boss levels hide:
    // right of the standard banner, its name clear of the banner's corner.
    healthBar("BossHealthBar", "BOSS", kTopRight, {-120, -40}, 190, Color{0.9f, 0.15f, 0.1f, 1}, hud.BossHealthBar,
              hud.BossHealthFillBar);
}

// Pause, boost and brake.
void BuildRideButtons(World& world, Object& canvas, GameManager& gm) {
    // Below the boss health bar, which takes the top right in boss levels.
    engine::Button& pause = CreateButton(world, &canvas, "PauseButton", kTopRight, {-50, -140}, {70, 70}, "II",
                                         Color{0, 0, 0, 0.5f});
    pause.onClick.push_back(Bind(gm, "Pause", true));
    engine::Button& boost = CreateButton(world, &canvas, "BoostButton", kBottomRight, {-110, 110}, {150, 150}, "BOOST",
                                         Color{0.1f, 0.6f, 1, 0.7f});
    boost.onDown.push_back(Bind(gm, "Boost"));
    boost.onUp.push_back(Bind(gm, "CancelBoost"));
    engine::Button& brake = CreateButton(world, &canvas, "BrakeButton", kBottomLeft, {110, 110}, {150, 150}, "BRAKE",
                                         Color{0.9f, 0.2f, 0.1f, 0.7f});
    brake.onDown.push_back(Bind(gm, "Brake", true));
    brake.onUp.push_back(Bind(gm, "Brake", false));
}

// Speed, gear, tachometer needle and boost reserve of the chase camera's display.
void BuildGauge(World& world, Object& canvas, BikeCamera& camera) {
    Object& gauge = CreateRect(world, &canvas, "BikeUI", kBottomRight, {-330, 80}, {200, 120});
    gauge.Add<BikeGauge>().camera = &camera;
    camera.BikeUI.speedText = &CreateText(world, &gauge, "SpeedText", {0.5f, 0.5f}, {0, 20}, {160, 50}, "0", 40);
    camera.BikeUI.GearText = &CreateText(world, &gauge, "GearText", {0.5f, 0.5f}, {70, 20}, {40, 40}, "N", 28);
    camera.BikeUI.tachometerNeedle = &CreateImage(world, &gauge, "Needle", {0.5f, 0.5f}, {-70, 20}, {6, 50},
                                                  Color{1, 0.2f, 0.1f, 1});
    engine::Image& shiftBar = CreateImage(world, &gauge, "BoostBar", {0.5f, 0.5f}, {0, -30}, {160, 10},
                                          Color{1, 0.6f, 0.1f, 1});
    shiftBar.GetObject().Get<engine::RectTransform>()->pivot = {0, 0.5f};
    camera.BikeUI.barShiftGUI = &shiftBar;
}

// What comes over the ride: the blood flash, the story boards, and the help,
// pause and loading panels, in that order from the bottom.
void BuildPanels(World& world, Object& canvas, const GameData& data, GameManager& gm) {
    engine::Image& blood = CreateImage(world, &canvas, "BloodHUD", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution,
                                       Color{0.8f, 0, 0, 0.35f});
    blood.GetObject().SetActive(false);
    gm.BloodHUD = &blood.GetObject();
    BuildStoryBoards(world, canvas, data.story, gm);

    engine::Image& help = CreateImage(world, &canvas, "HelpPanel", kMiddle, {0, 0}, {760, 420}, Color{0, 0, 0, 0.8f});
    CreateText(world, &help.GetObject(), "Title", {0.5f, 1}, {0, -50}, {700, 50}, "HOW TO RIDE", 40);
    CreateText(world, &help.GetObject(), "Steer", {0.5f, 0.5f}, {0, 80}, {700, 40}, "Tilt (A / D) to steer", 28);
    CreateText(world, &help.GetObject(), "Buttons", {0.5f, 0.5f}, {0, 35}, {700, 40},
               "Hold BRAKE to slow down, BOOST to use nitro", 26);
    // Level 2 is the first with riders to fight: the help names its buttons already.
    CreateText(world, &help.GetObject(), "Strike", {0.5f, 0.5f}, {0, -10}, {700, 40},
               "HIT (Space) strikes a rider beside you", 26);
    CreateText(world, &help.GetObject(), "Swap", {0.5f, 0.5f}, {0, -55}, {700, 40}, "SWAP (Q) changes your weapon", 26);
    engine::Button& close = CreateButton(world, &help.GetObject(), "CloseHelpButton", {0.5f, 0}, {0, 70}, {220, 70}, "RIDE",
                                         Color{0.1f, 0.7f, 0.3f, 1});
    close.onClick.push_back(Bind(gm, "closeHelp"));
    help.GetObject().SetActive(false);
    gm.HelpPanel = &help.GetObject();

    engine::Image& pausePanel = CreateImage(world, &canvas, "PausePanel", kMiddle, {0, 0}, {600, 420}, Color{0, 0, 0, 0.8f});
    CreateText(world, &pausePanel.GetObject(), "Title", {0.5f, 1}, {0, -50}, {500, 50}, "PAUSED", 44);
    engine::Button& resume = CreateButton(world, &pausePanel.GetObject(), "ResumeButton", kMiddle, {0, 40}, {300, 70},
                                          "RESUME", Color{0.1f, 0.7f, 0.3f, 1});
    resume.onClick.push_back(Bind(gm, "Pause", false));
    engine::Button& restart = CreateButton(world, &pausePanel.GetObject(), "RestartButton", kMiddle, {0, -50}, {300, 70},
                                           "RESTART", Color{0.9f, 0.6f, 0.1f, 1});
    restart.onClick.push_back(Bind(gm, "Restart"));
    engine::Button& home = CreateButton(world, &pausePanel.GetObject(), "HomeButton", kMiddle, {0, -140}, {300, 70}, "HOME",
                                        Color{0.3f, 0.3f, 0.8f, 1});
    home.onClick.push_back(Bind(gm, "Home"));
    pausePanel.GetObject().SetActive(false);
    gm.PausePanel = &pausePanel.GetObject();

    engine::Image& loading = CreateImage(world, &canvas, "LoadingPanelNew", kMiddle, {0, 0}, engine::kReferenceResolution,
                                         Color{0.05f, 0.05f, 0.08f, 1});
    CreateText(world, &loading.GetObject(), "Label", kMiddle, {0, 0}, {600, 60}, "LOADING...", 44);
    loading.GetObject().SetActive(false);
    gm.LoadingPanelNew = &loading.GetObject();
}

void BuildHud(World& world, const GameData& data, GameManager& gm, HudPresenter& hud, BikeCamera& camera) {
    Object& canvas = CreateCanvas(world, "HUD");
    BuildMeters(world, canvas, data, hud);
    BuildRideButtons(world, canvas, gm);
    BuildGauge(world, canvas, camera);
    BuildPanels(world, canvas, data, gm);
}

// The HUD's full-screen panels (story boards, help, pause, loading) cover the
// other level canvases' buttons; the life pop-up covers everything.
void SetCanvasOrder(engine::Scene& scene) {
    for (Object* root : scene.roots) {
        auto* rect = root->Get<engine::RectTransform>();
        if (!rect) continue;
        if (root->Name() == "HUD") rect->drawOrder = 1;
        if (root->Name() == "LifePopUpCanvas") rect->drawOrder = 2;
    }
}

}  // namespace

void BuildGameScene(World& world, engine::Scene& scene, const GameData& data) {
    Object& env = world.CreateObject("Environment");
    const engine::Environment& environment = env.Add<engine::Environment>();
    Object& sun = world.CreateObject("Sun");
    sun.SetRotation(engine::Quat::Euler(50, -30, 0));
    sun.Add<engine::Light>();

    Object& controller = world.CreateObject("GameManager");
    auto& gm = controller.Add<GameManager>();
    for (const LevelDef& l : data.levels.levels) gm.LvlTargets.push_back(l.killTarget);
    gm.TrafficPoolInLvls = data.levels.trafficLevels;
    gm.BossLevelsList = data.levels.bossLevels;
    gm.BossHealthList = data.levels.bossHealth;
    gm.soundSource = &controller.Add<engine::AudioSource>();
    gm.FinishSound = &world.GetAudio().Clip("finish");
    gm.helpDelay = data.hud.helpDelay;
    // The kill-record probe logs the records of the level about to be played.
    controller.Add<CurrentLevelKillStats>().currentLevel = world.GetStore().ReadInt("SelectedLevel", 0, kLevelNumberRange);
    // After the level controller, so the display shows each frame what the controller stepped to.
    auto& hud = controller.Add<HudPresenter>();
    gm.hud = &hud;

    BuildLevels(world, data.levels, gm);

    Object& bikes = world.CreateObject("PlayerBikes");
    for (size_t i = 0; i < data.bikes.size(); ++i) {
        Object& bike = BuildPlayerBike(world, data.bikes[i], &bikes);
        BuildWeaponSets(world, bike, data);
        AddRiderCombat(world, bike, data);
        bike.SetName("Bike_" + std::to_string(i + 1));
        bike.Get<BikeControl>()->controlMode = data.controlMode;
        bike.SetActive(false);
        gm.PlayerBikes.push_back(&bike);
    }

    Object& traffic = world.CreateObject("TrafficPooling");
    traffic.SetActive(false);
    gm.TrafficPoolingObj = &traffic;
    BuildTraffic(world, data, traffic);

    Object& cameraObject = world.CreateObject("PlayerCamera");
    // The sky meets the fog, so nothing pops at the far end of the view.
    cameraObject.Add<engine::Camera>().background = environment.fogColor;
    auto& camera = cameraObject.Add<BikeCamera>();
    gm.PlayerCam = &camera;

    BuildHud(world, data, gm, hud, camera);
    BuildCombatHud(world, gm);
    BuildLevelExtras(world, scene, data, gm);
    SetCanvasOrder(scene);
    BuildSoundManager(world);

    // The level controller comes alive last, once every object its set-up
    // reads is alive; the bikes stay off until it switches the chosen one on.
    std::erase(scene.roots, &controller);
    scene.roots.push_back(&controller);
}

}  // namespace game
