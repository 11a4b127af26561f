#pragma once
// The platform clients the services talk to, made by the application before
// the world and outliving it. A missing client leaves its component out of
// the boot scene: the game runs on and nothing is reported.

namespace game::services {

class AnalyticsClient;
class GameServicesClient;
class LocalGameServices;

struct ServiceClients {
    AnalyticsClient* analytics = nullptr;
    GameServicesClient* gameServices = nullptr;
    /// The local provider's screens, when it is the game-services client.
    LocalGameServices* localScreens = nullptr;
};

}  // namespace game::services
