#pragma once
// Builders of the individual scenes (internal to game/scenes).

#include <game/scenes/data.h>

#include <engine/world.h>

namespace game {

void BuildBootScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildMenuScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildLoadingScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildGameScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildResultScene(engine::World& world, engine::Scene& scene, const GameData& data);

}  // namespace game
