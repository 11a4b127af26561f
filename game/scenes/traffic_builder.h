#pragma once
// Builds the traffic of the "Game" scene (lanes, vehicle templates, the
// traffic pool, the gameplay holder), the rider's combat parts on each player
// bike, and the strike button.

#include <game/core/game_data.h>

#include <engine/world.h>

namespace game {

class GameManager;

/// Lane markers, the car camera, the gameplay holder and the vehicle
/// templates (kept switched off) of the level stored under "SelectedLevel",
/// and the EnemyPooling component on `poolObject` (the scene's
/// "TrafficPooling" object) that copies them. Also makes `data`'s traffic
/// settings the shared VX_TarvoProperties. Objects belong to the scene being built.
void BuildTraffic(engine::World& world, const GameData& data, engine::Object& poolObject);

/// The rider's combat side on a bike made by BuildPlayerBike: the ragdoll
/// figure (hips carrying the rider mesh, chest and head, each a rigid body
/// with a box, held together by fixed joints) under an Animator, the crash
/// probe point, the fall sounds, the weapon places (found by name, made when
/// missing) and the BikeAnimation on the bike's bikerMan; the strike sound of
/// the BikeControl. Call before the bike comes alive.
void AddRiderCombat(engine::World& world, engine::Object& bike, const GameData& data);

/// The strike button "HitButton": pressing it calls the level controller's HitAction(true).
void BuildCombatHud(engine::World& world, GameManager& gm);

}  // namespace game
