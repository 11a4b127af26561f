#pragma once
// Builders of the individual scenes (internal to game/scenes).

#include <game/core/game_data.h>
#include <game/services/service_clients.h>

#include <engine/world.h>

namespace game::promo {
struct HouseAdNetworks;
}

namespace game {

void BuildBootScene(engine::World& world, engine::Scene& scene, const GameData& data,
                    const services::ServiceClients& clients, promo::HouseAdNetworks* ads);
/// The boot scene's kept-alive object with the platform services and the
/// advertising side on it (one per world).
void BuildShellObject(engine::World& world, const GameData& data, const services::ServiceClients& clients,
                      promo::HouseAdNetworks* ads);
void BuildMenuScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildLoadingScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildGameScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildResultScene(engine::World& world, engine::Scene& scene, const GameData& data);

}  // namespace game
