#pragma once
// The game's scenes, built from the scene data: the boot scene (position 0),
// "Menu" (1), "Loading", "Game" and "Result".

#include <game/scenes/data.h>

#include <engine/world.h>

namespace game {

/// Registers every component type with its operations, so scripts, buttons
/// and data can name them. Call once before building scenes.
void RegisterGameTypes();

/// Appends the game's scenes to `world`'s build list. `data` must outlive the world.
void RegisterScenes(engine::World& world, const GameData& data);

}  // namespace game
