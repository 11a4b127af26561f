#include <game/core/store_values.h>
#include <game/scenes/level_extras_builder.h>

#include <game/core/widgets.h>
#include <game/scenes/promo_ads_builder.h>

#include <game/combat/bike_control.h>
#include <game/combat/pickups.h>
#include <game/level/game_manager.h>
#include <game/level/level_data.h>
#include <game/level/level_timer.h>
#include <game/level/life_popup.h>
#include <game/level/road_pooling.h>
#include <game/level/weapon_enabler.h>

#include <engine/physics.h>
#include <engine/render.h>
#include <engine/store.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec3;
using engine::World;

constexpr int kRoadLayer = 9;
// Solid walls along both edges of the carriageway: a rider knocked sideways
// is stopped at the edge instead of leaving the road, which has nothing past
// it. Tall enough that a bike thrown against one cannot ride over it.
constexpr float kBarrierHeight = 1.6f;
constexpr float kBarrierThickness = 0.6f;
// The content library's road meshes are this long; a road set of another
// length stretches its surface to match.
constexpr float kRoadMeshLength = 100;
constexpr Color kCoinColor{1, 0.8f, 0.15f, 1};

Object& CreateChild(World& world, Object& parent, std::string name, Vec3 position) {
    Object& o = world.CreateObject(std::move(name), &parent);
    o.SetLocalPosition(position);
    return o;
}

Object& CreatePropAt(World& world, Object& parent, std::string name, std::string mesh, Vec3 position, Color color) {
    return CreateProp(world, &parent, std::move(name), std::move(mesh), position, Vec3::One(), color);
}

// ---- road pool ----------------------------------------------------------------------------------

void BuildCoinPack(World& world, Object& road, const CoinPackDef& def, int number, int spin) {
    Object& packObject = CreateChild(world, road, "CoinsPack" + std::to_string(number), def.position);
    auto& pack = packObject.Add<SetCoinsPack>();
    for (size_t g = 0; g < def.groups.size(); ++g) {
        Object& group = CreateChild(world, packObject, "Coins" + std::to_string(g + 1), {});
        for (size_t c = 0; c < def.groups[g].size(); ++c) {
            // Only the coin's look spins: a volume turned every frame would be
            // moved in the physics world every frame, hundreds of them.
            Object& coin = CreateChild(world, group, "Coin" + std::to_string(c + 1), def.groups[g][c]);
            auto& box = coin.Add<engine::BoxCollider>();
            box.size = {1.2f, 1.2f, 1.2f};
            box.isTrigger = true;
            coin.Add<AddCoins>();
            Object& look = CreatePropAt(world, coin, "Look", "coin", {}, kCoinColor);
            look.Add<Rotate>().yRotation = spin;
        }
        pack.CoinsSet.push_back(&group);
    }
}

void BuildBooster(World& world, Object& road, Vec3 position, int number, const RoadDef& def) {
    Object& pickup = CreateChild(world, road, "BoosterPickup" + std::to_string(number), position);
    auto& booster = pickup.Add<BoosterHandler>();
    booster.disableTime = def.boosterDisableTime;
    auto& box = pickup.Add<engine::BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    pickup.Add<PickUpVolume>().onEnter.push_back(Bind(booster, "AddBoosterCount"));
    // Found by name when the booster starts, in every copy of the road.
    Object& visible = CreatePropAt(world, pickup, "Boost", "booster", {}, Color{0.1f, 0.7f, 1, 1});
    visible.Add<Rotate>().yRotation = def.coinSpin;
}

Object& BuildRoadSet(World& world, Object& parent, const RoadDef& road, const RoadSetDef& set, int number) {
    Object& piece = world.CreateObject("RoadSet" + std::to_string(number), &parent);
    piece.SetTag("street");
    piece.SetLayer(kRoadLayer);
    // A thick slab under the surface: nothing at riding speed gets through it in one step.
    auto& box = piece.Add<engine::BoxCollider>();
    box.size = {road.width, road.colliderThickness, set.length};
    box.center = {0, -road.colliderThickness / 2, 0};

    for (float side : {-1.0f, 1.0f}) {
        Object& barrier = CreateChild(world, piece, side < 0 ? "BarrierLeft" : "BarrierRight",
                                      {side * (road.width + kBarrierThickness) / 2, 0, 0});
        barrier.SetTag("Barrier");
        barrier.SetLayer(kRoadLayer);
        auto& wall = barrier.Add<engine::BoxCollider>();
        wall.size = {kBarrierThickness, kBarrierHeight, set.length};
        wall.center = {0, kBarrierHeight / 2, 0};
    }

    // The road meshes carry their own colours; a tint would only grey them.
    Object& surface = CreatePropAt(world, piece, "Surface", set.mesh, {}, Color::White());
    surface.SetLocalScale({1, 1, set.length / kRoadMeshLength});
    auto& renderer = *surface.Get<engine::MeshRenderer>();
    renderer.lightmapIndex = set.lightmapIndex;
    renderer.lightmapScale = set.lightmapScale;
    for (size_t i = 0; i < road.coinPacks.size(); ++i)
        BuildCoinPack(world, piece, road.coinPacks[i], static_cast<int>(i + 1), road.coinSpin);
    for (size_t i = 0; i < road.boosters.size(); ++i) BuildBooster(world, piece, road.boosters[i], static_cast<int>(i + 1), road);
    return piece;
}

void BuildRoadPool(World& world, const RoadDef& road, int level) {
    SetCoinsPack::SeedRandom(road.coinSeed + static_cast<uint32_t>(std::max(level, 0)));
    Object& sets = world.CreateObject("RoadSets");
    Object& poolObject = world.CreateObject("RoadPool");
    auto& pool = poolObject.Add<VX_RoadPooling>();
    pool.roadAmountInPool = road.poolSize;
    for (size_t i = 0; i < road.sets.size(); ++i) {
        pool.AllRoads.push_back(&BuildRoadSet(world, sets, road, road.sets[i], static_cast<int>(i + 1)));
        pool.RoadLengths.push_back(road.sets[i].length);
    }
    // The pool puts the level's road set in this record when it is created.
    pool.roadObjects.push_back({pool.AllRoads[0]});
}

// ---- clock and life pop-up ----------------------------------------------------------------------------

TimerScript& BuildClock(World& world, Object& canvas, const ClockDef& clock, int level) {
    const float seconds = level >= 1 && level <= static_cast<int>(clock.levelSeconds.size())
                              ? clock.levelSeconds[level - 1] : 0;
    const int shown = static_cast<int>(std::ceil(seconds));
    // Under the progress bar, both below the standard banner and above the
    // help and pause panels.
    engine::Text& text = CreateText(world, &canvas, "Clock", {0.5f, 1}, {0, -(kStandardBannerSize.y + 44)}, {200, 44},
                                    fmt::format("{:02}:{:02}", shown / 60, shown % 60), 40);
    auto& timer = text.GetObject().Add<TimerScript>();
    timer.Text_Time = &text;
    timer.TimerTimeInSec = seconds;
    // A level without a time limit has no running clock and shows none.
    if (seconds <= 0) {
        timer.Is_Stop = true;
        text.GetObject().SetActive(false);
    }
    return timer;
}

void BuildLifePopup(World& world, Object& canvas, GameManager& gm, TimerScript& timer, const ClockDef& clock) {
    engine::Image& panel = CreateImage(world, &canvas, "SavePop", {0.5f, 0.5f}, {0, 0}, {560, 420}, Color{0, 0, 0, 0.85f});
    Object& popup = panel.GetObject();
    CreateText(world, &popup, "Title", {0.5f, 1}, {0, -50}, {500, 50}, "RIDE ON?", 44);
    CreateText(world, &popup, "Offer", {0.5f, 1}, {0, -100}, {500, 40}, "Watch a video to keep riding", 26);
    engine::Image& ring = CreateImage(world, &popup, "CountdownRing", {0.5f, 0.5f}, {0, 0}, {150, 150},
                                      Color{1, 1, 1, 0.2f});
    engine::Image& fill = CreateImage(world, &ring.GetObject(), "FillCircle", {0.5f, 0.5f}, {0, 0}, {150, 150},
                                      Color{1, 0.35f, 0.1f, 1});
    fill.fillMethod = engine::FillMethod::Radial360;
    fill.fillAmount = 0;

    auto& save = popup.Add<SavePopUp>();
    save.FillCircle = &fill;
    save.Panel = &popup;
    save.levelTimer = &timer;
    save.respawnTimeBonus = clock.respawnBonusSeconds;
    engine::Button& watch = CreateButton(world, &popup, "WatchVideoButton", {0.5f, 0}, {0, 70}, {300, 70},
                                         "WATCH VIDEO", Color{0.1f, 0.7f, 0.3f, 1});
    watch.onClick.push_back(Bind(save, "Respawn"));
    popup.SetActive(false);
    gm.SavePop = &popup;
}

// ---- win celebration ------------------------------------------------------------------------------------

void BuildCelebrations(World& world, const GameManager& gm, const GameData& data) {
    const CelebrationDef& def = data.extras.celebration;
    if (!gm.LevelsParent) return;
    for (Object* level : gm.LevelsParent->Children()) {
        const LevelData* levelData = level->Get<LevelData>();
        Object* celebration = levelData && levelData->FinishObject ? levelData->FinishObject->Child(0) : nullptr;
        if (!celebration) continue;
        auto& effects = celebration->Add<WinPartiles>();
        for (int i = 0; i < def.effects; ++i) {
            // Spread across the road, from one side to the other in the order they come on.
            const float x = def.effects > 1 ? -data.extras.road.width / 2 + data.extras.road.width * i / (def.effects - 1) : 0;
            Object& effect = CreateChild(world, *celebration, "WinEffect" + std::to_string(i + 1), {x, def.height, 0});
            auto& emitter = effect.Add<engine::ParticleEmitter>();
            emitter.emissionRate = 80;
            emitter.startColor = i % 2 ? Color{1, 0.85f, 0.2f, 1} : Color{0.2f, 0.8f, 1, 1};
            emitter.emitting = true;
            effect.SetActive(false);
            effects.AllParticles.push_back(&effect);
        }
    }
}

}  // namespace

void BuildWeaponSets(World& world, Object& bike, const GameData& data) {
    auto* control = bike.Get<BikeControl>();
    Object* rider = control && control->bikeSetting.bikerMan ? control->bikeSetting.bikerMan : &bike;
    const WeaponSetDef& def = data.extras.weapons;
    for (const WeaponHolderDef& h : def.holders) {
        // The rider's combat side may have made this weapon place already
        // (at a hand, say): then the set goes there, where it was put.
        Object* place = rider->FindDescendant(h.name);
        if (!place) {
            place = &CreateChild(world, *rider, h.name, h.position);
            place->SetLocalEulerAngles(h.rotation);
            place->SetActive(h.shownAtRest);
        }
        Object& holder = *place;
        // Children first: the set collects them when it is created.
        for (size_t k = 0; k < def.models.size(); ++k) {
            Object& weapon = CreatePropAt(world, holder, "Weapon" + std::to_string(k), def.models[k], {}, Color::White());
            weapon.SetLocalScale(Vec3::One() * def.scale);
        }
        auto& set = holder.Add<WeaponEnabler>();
        if (control) control->wepEnablers.push_back(&set);
    }
}

void BuildLevelExtras(World& world, engine::Scene& scene, const GameData& data, GameManager& gm) {
    const int level = world.GetStore().ReadInt("SelectedLevel", 0, kLevelNumberRange);
    BuildRoadPool(world, data.extras.road, level);

    // The clock and the switch button sit beneath the HUD's full-screen
    // panels (pause, loading); the pop-up goes above everything.
    Object& hud = CreateCanvas(world, "LevelHUD");
    std::erase(scene.roots, &hud);
    auto hudRoot = std::find_if(scene.roots.begin(), scene.roots.end(), [](Object* o) { return o->Name() == "HUD"; });
    scene.roots.insert(hudRoot, &hud);
    TimerScript& timer = BuildClock(world, hud, data.extras.clock, level);
    engine::Button& swap = CreateButton(world, &hud, "WeaponSwitchButton", {1, 0.5f}, {-80, 60}, {120, 120}, "SWAP",
                                        Color{0.6f, 0.3f, 0.9f, 0.7f});
    swap.onClick.push_back(Bind(gm, "SwitchWeapon"));

    Object& popupCanvas = CreateCanvas(world, "LifePopUpCanvas");
    BuildLifePopup(world, popupCanvas, gm, timer, data.extras.clock);

    BuildCelebrations(world, gm, data);
}

}  // namespace game
