#pragma once
// A test scene for the player bike: a long straight road tagged "street"
// with its top at y = 0, one bike from the builder at z = 0 and the chase
// camera following it.

#include "scene_fixture.h"

#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/scenes/bike_builder.h>

#include <engine/input.h>
#include <engine/physics.h>
#include <engine/render.h>

#include <functional>

namespace test {

struct BikeSceneDef {
    game::ControlMode controlMode = game::ControlMode::touch;
    game::BikeDef bike{};
    /// Road length from z = −100 on, world units.
    float roadLength = 3000;
    /// Runs after the bike is built, before anything comes alive.
    std::function<void(engine::World&, game::BikeControl&)> adjust = nullptr;
};

class BikeSceneFixture : public SceneFixture {
protected:
    void LoadBikeScene(BikeSceneDef def = {}) {
        def_ = std::move(def);
        LoadTestScene([this](engine::World& w, engine::Scene&) {
            ++sceneBuilds;
            engine::Object& road = w.CreateObject("Road");
            road.SetTag("street");
            road.SetPosition({0, 0, def_.roadLength / 2 - 100});
            auto& box = road.Add<engine::BoxCollider>();
            box.size = {20, 1, def_.roadLength};
            box.center = {0, -0.5f, 0};

            engine::Object& bikeObject = game::BuildPlayerBike(w, def_.bike, nullptr);
            auto& control = *bikeObject.Get<game::BikeControl>();
            control.controlMode = def_.controlMode;
            if (def_.adjust) def_.adjust(w, control);

            engine::Object& cam = w.CreateObject("PlayerCamera");
            cam.Add<engine::Camera>();
            cam.Add<game::BikeCamera>().target = &bikeObject;
        });
        Bind();
    }

    /// Points the fixture's references at the live scene (again after a reload).
    void Bind() {
        bikeObject = world->Find("Bike_" + def_.bike.name);
        ASSERT_NE(bikeObject, nullptr);
        bike = bikeObject->Get<game::BikeControl>();
        body = bikeObject->Get<engine::RigidBody>();
        cameraObject = world->Find("PlayerCamera");
        camera = cameraObject->Get<game::BikeCamera>();
    }

    /// Runs `n` frames of exactly one physics step each.
    void PhysicsSteps(int n) {
        for (int i = 0; i < n; ++i) world->Frame(world->GetTime().fixedDeltaTime);
    }
    void PhysicsSeconds(float seconds) { PhysicsSteps(static_cast<int>(seconds / world->GetTime().fixedDeltaTime + 0.5f)); }

    /// Presses `key` for one frame.
    void Press(const char* key) { TapKey(key); }

    engine::Vec3 Position() const { return bikeObject->Position(); }
    /// Cosine of the bike's tilt from upright.
    float Uprightness() const { return engine::Dot(bikeObject->Up(), engine::Vec3::Up()); }

    BikeSceneDef def_;
    int sceneBuilds = 0;
    engine::Object* bikeObject = nullptr;
    game::BikeControl* bike = nullptr;
    engine::RigidBody* body = nullptr;
    engine::Object* cameraObject = nullptr;
    game::BikeCamera* camera = nullptr;
};

}  // namespace test
