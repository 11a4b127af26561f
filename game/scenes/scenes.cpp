#include <game/scenes/scenes.h>

#include <game/scenes/scene_builders.h>

#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/level/level_data.h>
#include <game/frontend/simple_pages.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>
#include <engine/ui.h>

namespace game {

void RegisterGameTypes() {
    // Engine types first, so scripts can name them too.
    engine::RigidBody::StaticType();
    engine::BoxCollider::StaticType();
    engine::WheelCollider::StaticType();
    engine::FixedJoint::StaticType();
    engine::AudioSource::StaticType();
    engine::MeshRenderer::StaticType();
    engine::Camera::StaticType();
    engine::Button::StaticType();

    GameManager::StaticType();
    LevelData::StaticType();
    Loading::StaticType();
    BikeControl::StaticType();
    BikeCamera::StaticType();
    BootFlow::StaticType();
    QuickMenu::StaticType();
    ResultPage::StaticType();
}

void RegisterScenes(engine::World& world, const GameData& data) {
    const GameData* d = &data;
    world.RegisterScene("Boot", [d](engine::World& w, engine::Scene& s) { BuildBootScene(w, s, *d); });
    world.RegisterScene("Menu", [d](engine::World& w, engine::Scene& s) { BuildMenuScene(w, s, *d); });
    world.RegisterScene("Loading", [d](engine::World& w, engine::Scene& s) { BuildLoadingScene(w, s, *d); });
    world.RegisterScene("Game", [d](engine::World& w, engine::Scene& s) { BuildGameScene(w, s, *d); });
    world.RegisterScene("Result", [d](engine::World& w, engine::Scene& s) { BuildResultScene(w, s, *d); });
}

}  // namespace game
