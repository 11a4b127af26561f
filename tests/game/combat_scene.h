#pragma once
// A small level for the combat and traffic tests: a straight road with its
// top at y = 0, one level object per kill target with its finish and
// checkpoints, one player bike from the builder with the rider's combat
// parts, the chase camera, and a level controller wired to them. The bike
// uses the simple control scheme, so it stands still unless a test moves it.

#include "scene_fixture.h"

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/combat/dummy_player.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>
#include <game/level/hud_presenter.h>
#include <game/level/level_data.h>
#include <game/scenes/bike_builder.h>
#include <game/scenes/traffic_builder.h>
#include <game/story/story_boards.h>

#include <engine/physics.h>
#include <engine/render.h>
#include <engine/world.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace test {

struct VehicleSpec {
    engine::Vec3 position{};
    engine::Vec3 bodySize{2, 1, 4};
    float bodyY = 0.8f;
    float maximumSpeed = 20;
    bool bike = false;
    int wheels = 0;
    std::vector<engine::Object*> lines;
};

/// A vehicle as the builder makes one: a body box above the road, an enemy's
/// boss marker first, four signal lamps at the corners, a head and a brake lamp.
inline game::VX_TrafficCar& TrafficVehicle(engine::World& w, const VehicleSpec& s, engine::Object* parent = nullptr) {
    engine::Object& v = w.CreateObject("Vehicle", parent);
    v.SetPosition(s.position);
    auto& rb = v.Add<engine::RigidBody>();
    rb.mass = 1000;
    rb.useGravity = false;
    auto& box = v.Add<engine::BoxCollider>();
    box.center = {0, s.bodyY, 0};
    box.size = s.bodySize;
    // An enemy's first child is its boss marker.
    if (s.bike) w.CreateObject("Marker", &v).SetActive(false);
    auto& car = v.Add<game::VX_TrafficCar>();
    car.isBike = s.bike;
    car.maximumSpeed = s.maximumSpeed;
    car.lines = s.lines;
    car.engineSound = &w.GetAudio().Clip("IdleEngine");
    auto lamp = [&](engine::Vec3 at) {
        engine::Object& o = w.CreateObject("Lamp", &v);
        o.SetLocalPosition(at);
        return &o.Add<engine::MeshRenderer>();
    };
    for (float x : {-1.0f, 1.0f})
        for (float z : {-2.0f, 2.0f}) car.signalLights.push_back(lamp({x, 0.6f, z}));
    car.headLights.push_back(lamp({0, 0.6f, 2}));
    car.brakeLights.push_back(lamp({0, 0.6f, -2}));
    for (int i = 0; i < s.wheels; ++i) car.wheelModels.push_back(&w.CreateObject("Wheel", &v));
    return car;
}

struct MiniLevelDef {
    /// Stored as "SelectedLevel".
    int level = 2;
    /// One level object per entry; level N's kill target at N − 1.
    std::vector<int> targets{0, 3};
    float finishZ = 400;
    std::vector<float> checkpoints;
    std::vector<int> bossLevels;
    std::vector<int> bossHealth;
    float restTime = 5;
    /// The camera follows the bike; without, it stays at (0, 3, 0).
    bool followCamera = true;
    /// Builds more of the scene; runs before anything comes alive.
    std::function<void(engine::World&, game::GameManager&)> extra = nullptr;
};

class CombatSceneFixture : public SceneFixture {
protected:
    CombatSceneFixture() { world->RegisterScene("Result", [](engine::World&, engine::Scene&) {}); }

    void LoadMiniLevel(MiniLevelDef def = {}) {
        def_ = std::move(def);
        store.SetInt("SelectedLevel", def_.level);
        LoadTestScene([this](engine::World& w, engine::Scene& scene) {
            engine::Object& road = w.CreateObject("Road");
            road.SetTag("street");
            road.SetPosition({0, 0, 1400});
            auto& box = road.Add<engine::BoxCollider>();
            box.size = {20, 1, 3000};
            box.center = {0, -0.5f, 0};

            engine::Object& controller = w.CreateObject("GameManager");
            auto& gm = controller.Add<game::GameManager>();
            // No boards on screen, but the story operations still set time and control.
            auto& boards = controller.Add<game::StoryBoards>();
            boards.level = &gm;
            gm.storyBoards = &boards;
            gm.hud = &controller.Add<game::HudPresenter>();
            gm.LvlTargets = def_.targets;
            gm.BossLevelsList = def_.bossLevels;
            gm.BossHealthList = def_.bossHealth;
            gm.soundSource = &controller.Add<engine::AudioSource>();
            gm.FinishSound = &w.GetAudio().Clip("finish");

            engine::Object& levels = w.CreateObject("Levels");
            gm.LevelsParent = &levels;
            for (size_t n = 0; n < def_.targets.size(); ++n) {
                engine::Object& level = w.CreateObject("Level" + std::to_string(n + 1), &levels);
                auto& data = level.Add<game::LevelData>();
                for (size_t c = 0; c < def_.checkpoints.size(); ++c)
                    data.checkPoints.push_back(&Gate(w, level, "CheckPoint", def_.checkpoints[c]));
                engine::Object& finish = Gate(w, level, "FinishTrigger", def_.finishZ);
                w.CreateObject("Celebration", &finish).SetActive(false);
                data.FinishObject = &finish;
            }

            engine::Object& bikes = w.CreateObject("PlayerBikes");
            engine::Object& bikeObject = game::BuildPlayerBike(w, game::BikeDef{}, &bikes);
            game::GameData data;
            data.traffic.riderRestTime = def_.restTime;
            game::AddRiderCombat(w, bikeObject, data);
            bikeObject.Get<game::BikeControl>()->controlMode = game::ControlMode::simple;
            bikeObject.SetActive(false);
            gm.PlayerBikes.push_back(&bikeObject);

            engine::Object& cam = w.CreateObject("PlayerCamera");
            cam.SetPosition({0, 3, 0});
            cam.Add<engine::Camera>();
            if (def_.followCamera) gm.PlayerCam = &cam.Add<game::BikeCamera>();

            engine::Object& blood = w.CreateObject("BloodHUD");
            blood.SetActive(false);
            gm.BloodHUD = &blood;

            if (def_.extra) def_.extra(w, gm);
            // The level controller comes alive last, as in the game scene.
            std::erase(scene.roots, &controller);
            scene.roots.push_back(&controller);
        });
        gm = game::GameManager::instance;
        ASSERT_NE(gm, nullptr);
        bike = gm->Bike_Control;
        bikeObject = &bike->GetObject();
        body = bike->Body();
        rider = bike->bikeSetting.bikerMan->Get<game::BikeAnimation>();
        ASSERT_NE(rider, nullptr);
    }

    /// Frames of exactly one physics step each.
    void PhysicsSteps(int n) {
        for (int i = 0; i < n; ++i) world->Frame(world->GetTime().fixedDeltaTime);
    }
    void PhysicsSeconds(float seconds) { PhysicsSteps(static_cast<int>(seconds / world->GetTime().fixedDeltaTime + 0.5f)); }

    /// Teleports the bike, keeping its height, at rest.
    void PutBikeAt(float x, float z) {
        const engine::Vec3 p = bikeObject->Position();
        body->MovePosition({x, p.y, z});
        body->SetVelocity({});
    }

    const std::string& SceneName() const { return world->ActiveScene()->name; }

    /// A trigger gate across the road, tagged `tag`.
    static engine::Object& Gate(engine::World& w, engine::Object& parent, const std::string& tag, float z) {
        engine::Object& gate = w.CreateObject(tag, &parent);
        gate.SetTag(tag);
        gate.SetPosition({0, 0, z});
        auto& box = gate.Add<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {16, 6, 2};
        box.center = {0, 3, 0};
        return gate;
    }

    /// A ragdoll double template (kept under a switched-off holder).
    static const engine::Object& DoubleTemplate(engine::World& w) {
        engine::Object& holder = w.CreateObject("Templates");
        holder.SetActive(false);
        engine::Object& fallen = w.CreateObject("FallenDoubles");
        engine::Object& dbl = w.CreateObject("EnemyDouble", &holder);
        auto& rb = dbl.Add<engine::RigidBody>();
        rb.mass = 1000;
        rb.isKinematic = true;
        auto& box = dbl.Add<engine::BoxCollider>();
        box.center = {0, 0.6f, 0};
        box.size = {0.5f, 0.8f, 1.9f};
        engine::Object& figure = w.CreateObject("Rider", &dbl);
        figure.SetLocalPosition({0, 1.1f, 0});
        engine::RigidBody* spine = nullptr;
        for (float y : {0.1f, 0.5f}) {
            engine::Object& part = w.CreateObject("Part", &figure);
            part.SetLocalPosition({0, y, 0});
            auto& prb = part.Add<engine::RigidBody>();
            prb.mass = 20;
            spine = &prb;
            part.Add<engine::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        }
        auto& dummy = dbl.Add<game::DummyPlayer>();
        dummy.dummyBikeTextureChange = &w.CreateObject("Bike", &dbl).Add<engine::MeshRenderer>();
        dummy.rider = &figure;
        dummy.spine = spine;
        dummy.detachedParent = &fallen;
        return dbl;
    }

    /// An enemy rider that stands still: its strike zone "HitTrigger"
    /// (9 × 3 × 8) around it, its VX_TrafficCar switched off so it does not drive.
    static game::VX_TrafficCar& StandingEnemy(engine::World& w, engine::Vec3 position, int health,
                                              const engine::Object* dbl) {
        engine::Object& enemy = w.CreateObject("Enemy");
        enemy.SetPosition(position);
        engine::Object& zone = w.CreateObject("HitTrigger", &enemy);
        auto& box = zone.Add<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {9, 3, 8};
        box.center = {0, 1.5f, 0};
        auto& car = enemy.Add<game::VX_TrafficCar>();
        car.SetEnabled(false);
        car.isBike = true;
        car.Health = health;
        car.DummyReplace = dbl;
        car.rider = &enemy.Add<game::Animator>();
        return car;
    }

    MiniLevelDef def_;
    game::GameManager* gm = nullptr;
    game::BikeControl* bike = nullptr;
    engine::Object* bikeObject = nullptr;
    engine::RigidBody* body = nullptr;
    game::BikeAnimation* rider = nullptr;
};

}  // namespace test
