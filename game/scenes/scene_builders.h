#pragma once
// Builders of the individual scenes (internal to game/scenes).

#include <game/core/game_data.h>
#include <game/promo/ad_manager.h>
#include <game/services/service_clients.h>

#include <engine/world.h>

namespace game::promo {
struct HouseAdNetworks;
class WebViewController;
}

namespace game {

void BuildBootScene(engine::World& world, engine::Scene& scene, const GameData& data,
                    const services::ServiceClients& clients, promo::HouseAdNetworks* ads);
/// The boot scene's kept-alive object "AdManager" with the promotion shell,
/// the advertising side and the platform services on it (one per world: a
/// later call finds it and builds nothing). Without `bootFlow` the manager
/// skips its start (gift, menu, documents): a run that begins in another scene.
void BuildShellObject(engine::World& world, const GameData& data, const services::ServiceClients& clients,
                      promo::HouseAdNetworks* ads, bool bootFlow);
/// The promotion manager and its companions and pages on `shell`. With
/// `bootFlow` the manager runs the boot flow (welcome gift, menu after the
/// picture or its wait) and the first start switches to full screen.
promo::AdManager& BuildPromoShell(engine::World& world, engine::Object& shell, const PromoData& data,
                                  bool bootFlow);
/// The web-view bridge on `shell`, with the plug-in the desktop draws itself.
promo::WebViewController& BuildWebView(engine::World& world, engine::Object& shell);
void BuildMenuScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildLoadingScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildGameScene(engine::World& world, engine::Scene& scene, const GameData& data);
void BuildResultScene(engine::World& world, engine::Scene& scene, const GameData& data);

}  // namespace game
