#pragma once
// Builds the level clock, the life pop-up, the weapon switch button, the road
// pool with its pickups and the win celebrations into the "Game" scene, and
// the weapon sets onto each player bike's rider.

#include <game/core/game_data.h>

#include <engine/world.h>

namespace game {

class GameManager;

/// Adds the rider's weapon sets to `bike`, a tree made by BuildPlayerBike:
/// for each data.extras.weapons holder, the weapon place of that name under
/// the rider (made when missing) gets one child per weapon model and a
/// WeaponEnabler, listed in the bike's BikeControl wepEnablers. Call before
/// the bike comes alive.
void BuildWeaponSets(engine::World& world, engine::Object& bike, const GameData& data);

/// Adds to the scene being built: the road pool (the road under every
/// level), the clock display with its TimerScript for the level stored in
/// "SelectedLevel", the life pop-up wired to `gm`, the weapon switch button
/// and a WinPartiles on each level's finish celebration. Call after the
/// levels and the HUD are built.
void BuildLevelExtras(engine::World& world, engine::Scene& scene, const GameData& data, GameManager& gm);

}  // namespace game
