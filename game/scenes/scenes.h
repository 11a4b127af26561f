#pragma once
// The game's scenes, built from the scene data: the boot scene (position 0),
// "Menu" (1), "Loading", "Game" and "Result".

#include <game/core/game_data.h>
#include <game/services/service_clients.h>

#include <engine/world.h>

namespace game::promo {
struct HouseAdNetworks;
}

namespace game {

/// Registers every component type with its operations, so scripts, buttons
/// and data can name them. Call once before building scenes.
void RegisterGameTypes();

/// Appends the game's scenes to `world`'s build list. `data`, the clients and
/// the advertising networks must outlive the world; a client left null leaves
/// its service out, and no networks leave the advertising side out.
void RegisterScenes(engine::World& world, const GameData& data, const services::ServiceClients& clients = {},
                    promo::HouseAdNetworks* ads = nullptr);

}  // namespace game
