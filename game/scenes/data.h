#pragma once
// Scene values read from the JSON files under assets/, validated once when the
// game starts. A bad file stops the game with one message naming the file, the
// field and the problem (DataError).

#include <game/combat/bike_control.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace game {

/// Bad scene data: the message reads "<file>: <field>: <problem>".
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LevelDef {
    float finish = 1000;               ///< z of the finish line, world units
    std::vector<float> checkpoints;    ///< z of each checkpoint, in track order
    int killTarget = 0;
};

struct LevelsData {
    std::vector<LevelDef> levels;      ///< level N at index N − 1
    std::vector<int> trafficLevels;    ///< level numbers with traffic
    std::vector<int> bossLevels;       ///< level numbers with a boss
    std::vector<int> bossHealth;       ///< one per boss level, in the order of bossLevels
};

/// Everything that makes one player bike.
struct BikeDef {
    std::string name;
    std::string mesh;                  ///< content mesh name
    engine::Color color;
    float mass = 220;
    engine::Vec3 bodySize{0.5f, 0.8f, 1.9f};  ///< collision box, world units
    float wheelBase = 1.4f;            ///< front to rear axle, world units
    BikeSetting setting;               ///< object references left empty
    WheelSetting wheels;
};

struct HudData {
    float statusBarWidth = 600;        ///< interface units
    int checkpointMarkers = 5;         ///< markers on the progress bar
    float helpDelay = 1.5f;
};

struct GameData {
    std::string assetDir;
    LevelsData levels;
    std::vector<BikeDef> bikes;        ///< bike N at index N − 1
    ControlMode controlMode = ControlMode::touch;
    HudData hud;
};

/// Reads and checks every scene data file in `assetDir`; throws DataError.
GameData LoadGameData(const std::string& assetDir);

/// The asset folder compiled in for this build.
std::string DefaultAssetDir();

}  // namespace game
