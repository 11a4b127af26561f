#pragma once
// Scene values read from the JSON files under assets/, validated once when the
// game starts. A bad file stops the game with one message naming the file, the
// field and the problem (DataError).
//
// Every file is read within the bounds of game/core/json_reader.h (size,
// nesting, text length, list length, numbers within ±1e6); each field has its
// own range, given below or, for the vehicle settings, in the loader's tables.

#include <game/core/control_mode.h>
#include <game/core/data_error.h>
#include <game/core/level_extras_data.h>
#include <game/core/promo_data.h>
#include <game/core/services_data.h>
#include <game/core/story_data.h>
#include <game/core/traffic_data.h>

#include <engine/math.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace game {

struct LevelDef {
    static constexpr float kMaxFinish = 100000;
    static constexpr size_t kMaxCheckpoints = 16;
    float finish = 1000;               ///< z of the finish line, world units, (0, kMaxFinish]
    /// z of each checkpoint, in track order, between the start and the finish;
    /// at most kMaxCheckpoints and no more than game.json's hud.checkpointMarkers.
    std::vector<float> checkpoints;
    int killTarget = 0;                ///< 0 … 1000
};

struct LevelsData {
    static constexpr size_t kMaxLevels = 100;
    std::vector<LevelDef> levels;      ///< level N at index N − 1; 1 … kMaxLevels
    std::vector<int> trafficLevels;    ///< level numbers with traffic
    std::vector<int> bossLevels;       ///< level numbers with a boss
    std::vector<int> bossHealth;       ///< one per boss level, in the order of bossLevels; 1 … 100000
};

/// A bike's drive values; the defaults are those of a bike built with no data.
struct BikeSettingDef {
    float maxWheelie = 40;    ///< degrees
    float speedWheelie = 30;
    float slipBrake = 3;
    float springs = 35000;
    float dampers = 4000;
    float bikePower = 120;
    float shiftPower = 150;
    float brakePower = 8000;
    engine::Vec3 shiftCentre{0, -0.6f, 0};
    float maxSteerAngle = 30;  ///< degrees
    float maxTurn = 1.5f;
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    float idleRPM = 700;
    float stiffness = 1;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
};

struct WheelSetting {
    float Radius = 0.3f;
    float Weight = 1000;
    float Distance = 0.2f;  ///< suspension travel, world units
};

/// Everything that makes one player bike.
struct BikeDef {
    static constexpr size_t kMaxBikes = 64;
    static constexpr size_t kMaxGears = 12;  ///< ratios of setting.gears, each -100 … 100
    std::string name;
    std::string mesh;                  ///< content mesh name
    engine::Color color;
    float mass = 220;                  ///< kg, 10 … 5000
    engine::Vec3 bodySize{0.5f, 0.8f, 1.9f};  ///< collision box, world units, each 0.05 … 20
    float wheelBase = 1.4f;            ///< front to rear axle, world units, 0.5 … 5
    BikeSettingDef setting;
    /// Light wheels: the wheel model spins each wheel as a disc of this mass, and a
    /// heavy front wheel soaks up the drive like hundreds of kilograms of extra bike.
    WheelSetting wheels{.Radius = 0.3f, .Weight = 20, .Distance = 0.2f};
};

struct HudData {
    float statusBarWidth = 600;        ///< interface units
    int checkpointMarkers = 5;         ///< markers on the progress bar
    float helpDelay = 1.5f;
};

/// Position and size of an interface widget inside its parent's rectangle,
/// in interface units of the 1280×720 reference (see engine/ui.h).
struct WidgetRect {
    engine::Vec2 anchor{0.5f, 0.5f};   ///< point of the parent (0..1 each way, 0,0 bottom left)
    engine::Vec2 position{};           ///< offset of the widget's centre from the anchor
    engine::Vec2 size{100, 100};
};

/// Where the front end's main widgets sit; frontend.json "layout" gives every one.
struct FrontLayout {
    WidgetRect mainTitle, mainCoins, mainPlay, mainSettings, mainOffers, mainExit, mainPrivacy, mainMoreGames,
        mainLeaderboard, mainAchievements;
    /// Shared by the inner pages: back button, coin balance, title and main action.
    WidgetRect pageBack, pageCoins, pageTitle, pageAction;
    WidgetRect bikeSpecs, bikeBalance, bikePrev, bikeNext, bikePrice, bikeBuy, bikeLock;
    WidgetRect levelPicture, levelSelect, levelPrev, levelNext;
    /// weaponBuy and weaponPrice sit inside weaponPreview.
    WidgetRect weaponPreview, weaponName, weaponSpecs, weaponPrev, weaponNext, weaponBuy, weaponPrice;
    WidgetRect settingsSound, settingsMusic;
    /// exitYes and exitNo sit inside exitPanel.
    WidgetRect exitPanel, exitYes, exitNo;
    /// Everything but resultPanel sits inside the result panels.
    WidgetRect resultPanel, resultTitle, resultReward, resultScore, resultTotal, resultNext, resultRetry, resultHome,
        resultMoreGames;
};

/// One weapon of the weapon shop; weapon N of the shop is child N of the rider's weapon sets.
struct WeaponDef {
    std::string name;
    int price = 0;                     ///< coins
    bool unlocked = false;             ///< selectable without buying
    int damage = 1, speed = 1, reach = 1;  ///< 1 … 10, shown on the weapon's card
};

/// What completing a level pays and shows.
struct LevelRewardDef {
    int reward = 0;                    ///< coins
    int score = 0;                     ///< shown only
};

/// One building of the menu's background city.
struct CityBlockDef {
    std::string mesh = "box";
    engine::Vec3 position{};           ///< x, y within ±10000; z in [0, 650): the city repeats every 650 units
    engine::Vec3 scale = engine::Vec3::One();  ///< each 0 … 1000
    engine::Color color;
};

struct FrontendData {
    /// The bike page steps through 10 bikes, the weapon page through 7
    /// weapons and the level carousel through 15 levels.
    static constexpr int kBikeCount = 10, kWeaponCount = 7, kLevelCount = 15;
    std::string privacyUrl;
    std::vector<int> bikePrices;       ///< coins; bike N at index N − 1, one per bike of bikes.json
    std::vector<WeaponDef> weapons;    ///< weapon N at index N − 1
    std::vector<LevelRewardDef> levels;  ///< level N at index N − 1
    float citySpeed = 3;               ///< world units per frame
    std::vector<CityBlockDef> city;
    FrontLayout layout;
};

struct GameData {
    std::string assetDir;
    LevelsData levels;
    std::vector<BikeDef> bikes;        ///< bike N at index N − 1
    ControlMode controlMode = ControlMode::touch;
    HudData hud;
    LevelExtrasData extras;            ///< clock, road pool, pickups, weapon sets, celebration
    FrontendData frontend;
    StoryData story;                   ///< the story boards' dialogue
    TrafficData traffic;               ///< vehicles, level pools, the riders' ragdolls
    services::ServicesData services;   ///< game-services identifiers and achievement levels
    PromoData promo;                   ///< the promotion shell's documents, networks, delays and rewards
};

/// Reads and checks every scene data file in `assetDir`; throws DataError.
GameData LoadGameData(const std::string& assetDir);

/// The asset folder compiled in for this build.
std::string DefaultAssetDir();

}  // namespace game
