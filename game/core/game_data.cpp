/*
 * Loads the asset folder's JSON files into one GameData and checks the values on the way in.
 * LoadGameData runs one reader per file in a fixed order, because later files are checked against
 * the levels and bikes read before them. Each reader opens its file through a Reader, takes
 * required fields with Member and optional ones with Optional, and passes a growing path along so
 * that a message can name the exact field. Most readers return a finished structure; ReadGame and
 * ReadFrontend write straight into the shared GameData. The code after a failed check relies on
 * Fail not returning, for instance when it indexes a list whose size was just tested.
 */
#include <game/core/game_data.h>

#include <game/core/json_reader.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using nlohmann::json;

// One scene data file of the asset folder, named by its file name in messages.
class Reader : public JsonReader {
public:
    Reader(const std::string& dir, const std::string& name) : JsonReader(ReadDataFile(dir + "/" + name, name), name) {}
};

// Level numbers count from 1, so with 15 levels the numbers 1 to 15 are accepted and number n
// belongs to levels[n - 1]. Order and duplicates are not checked, and an empty list gives an empty
// result.
std::vector<int> LevelNumbers(const Reader& r, const json& obj, const char* key, int levelCount) {
    std::vector<int> out;
    const json& list = r.Array(r.Member(obj, "", key), key);
    for (size_t i = 0; i < list.size(); ++i) out.push_back(r.Int(list[i], Reader::Index(key, i), 1, levelCount));
    return out;
}

// The levels themselves are read before the lists that refer to them, since the number of levels
// is the upper bound for the numbers in trafficLevels and bossLevels.
LevelsData ReadLevels(const std::string& dir) {
    Reader r(dir, "levels.json");
    LevelsData data;
    const json& levels = r.Array(r.Member(r.Root(), "", "levels"), "levels", LevelsData::kMaxLevels);
    if (levels.empty()) r.Fail("levels", "needs at least one level");
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string path = Reader::Index("levels", i);
        const json& l = r.Object(levels[i], path);
        LevelDef def;
        def.finish = r.Number(r.Member(l, path, "finish"), path + ".finish", 0, LevelDef::kMaxFinish);
        // The progress bar divides by the finish's distance from the start.
        if (def.finish <= 0) r.Fail(path + ".finish", "must be greater than 0 (the track runs from z 0 to the finish)");
        const json& cps = r.Array(r.Member(l, path, "checkpoints"), path + ".checkpoints", LevelDef::kMaxCheckpoints);
        // Starts at the track's start, so one comparison covers both the first checkpoint and its
        // successors. With a finish of 1000, the list 300, 300 fails at its second entry and 300,
        // 1000 fails because the finish itself is excluded.
        float previous = 0;
        for (size_t c = 0; c < cps.size(); ++c) {
            std::string cpath = Reader::Index(path + ".checkpoints", c);
            float z = r.Number(cps[c], cpath, 0, LevelDef::kMaxFinish);
            // Equal positions are refused too, which keeps the stored list strictly increasing.
            if (z <= previous) r.Fail(cpath, "checkpoints must lie after the start and after the one before");
            if (z >= def.finish) r.Fail(cpath, "checkpoint lies at or beyond the finish");
            def.checkpoints.push_back(z);
            previous = z;
        }
        // 0 is accepted, so a level need not ask for any kills.
        def.killTarget = r.Int(r.Member(l, path, "killTarget"), path + ".killTarget", 0, 1000);
        data.levels.push_back(def);
    }
    // Taken only after the loop has stored all the levels; an earlier count would refuse valid
    // level numbers.
    const int count = static_cast<int>(data.levels.size());
    data.trafficLevels = LevelNumbers(r, r.Root(), "trafficLevels", count);
    data.bossLevels = LevelNumbers(r, r.Root(), "bossLevels", count);
    // Boss health runs parallel to bossLevels. The values are read first and the lengths compared
    // afterwards, so a bad value is reported before a wrong count.
    const json& health = r.Array(r.Member(r.Root(), "", "bossHealth"), "bossHealth");
    for (size_t i = 0; i < health.size(); ++i) data.bossHealth.push_back(r.Int(health[i], Reader::Index("bossHealth", i), 1, 100000));
    if (data.bossHealth.size() != data.bossLevels.size())
        r.Fail("bossHealth", "needs one entry per boss level (" + std::to_string(data.bossLevels.size()) + "), found " +
                                 std::to_string(data.bossHealth.size()));
    return data;
}

// Overwrites only the settings the file names; the others keep the value that `out` already holds.
// The caller therefore passes a setting filled with its defaults.
void ReadSetting(const Reader& r, const json& s, const std::string& path, BikeSettingDef& out) {
    // Ties a JSON key to the place its number is stored and to its allowed range, so that one loop
    // can read all the plain numbers. The pointers lead into `out` and are used only during this
    // call.
    struct Field { const char* key; float* value; float lo, hi; };
    const Field fields[] = {
        {"maxWheelie", &out.maxWheelie, 0, 90},       {"speedWheelie", &out.speedWheelie, 0, 1000},
        {"slipBrake", &out.slipBrake, 0.01f, 100},     {"springs", &out.springs, 1, 1e7f},
        {"dampers", &out.dampers, 0, 1e7f},           {"bikePower", &out.bikePower, 0, 1e5f},
        {"shiftPower", &out.shiftPower, 0, 1e5f},     {"brakePower", &out.brakePower, 0, 1e6f},
        {"maxSteerAngle", &out.maxSteerAngle, 1, 89}, {"maxTurn", &out.maxTurn, 0, 100},
        {"shiftDownRPM", &out.shiftDownRPM, 0, 20000}, {"shiftUpRPM", &out.shiftUpRPM, 1, 20000},
        {"idleRPM", &out.idleRPM, 0, 20000},          {"stiffness", &out.stiffness, 0.01f, 100},
        {"LimitBackwardSpeed", &out.LimitBackwardSpeed, 0, 1000},
        {"LimitForwardSpeed", &out.LimitForwardSpeed, 1, 1000},
    };
    // A new numeric setting needs only a row in the table above. A key that is absent leaves its
    // target untouched.
    for (const Field& f : fields)
        if (const json* v = r.Optional(s, f.key)) *f.value = r.Number(*v, Reader::Join(path, f.key), f.lo, f.hi);
    if (const json* v = r.Optional(s, "automaticGear")) out.automaticGear = r.Bool(*v, path + ".automaticGear");
    if (const json* v = r.Optional(s, "shiftCentre")) out.shiftCentre = r.Vec3(*v, path + ".shiftCentre", -10, 10);
    if (const json* v = r.Optional(s, "gears")) {
        // Entry 0 is the reverse ratio and the forward gears follow it, so two entries are the
        // least that lets the bike drive forward.
        const json& g = r.Array(*v, path + ".gears", BikeDef::kMaxGears);
        if (g.size() < 2) r.Fail(path + ".gears", "needs the reverse ratio and at least one forward gear");
        // The file's list replaces the default gears. Without the clear, its ratios would be
        // appended behind the defaults and entry 0 would no longer be the file's reverse ratio.
        out.gears.clear();
        for (size_t i = 0; i < g.size(); ++i) out.gears.push_back(r.Number(g[i], Reader::Index(path + ".gears", i), -100, 100));
    }
    // Runs last because either value may come from the file or from the defaults. A file that
    // raises only idleRPM is thus held against the default shiftUpRPM, and equal values fail as
    // well.
    if (out.shiftUpRPM <= out.idleRPM) r.Fail(path + ".shiftUpRPM", "must be above idleRPM");
}

// Name, mesh, colour and mass are required for each bike. Body size, wheel base, settings and
// wheels may be left out and then keep the defaults of BikeDef.
std::vector<BikeDef> ReadBikes(const std::string& dir) {
    Reader r(dir, "bikes.json");
    std::vector<BikeDef> bikes;
    const json& list = r.Array(r.Member(r.Root(), "", "bikes"), "bikes", BikeDef::kMaxBikes);
    if (list.empty()) r.Fail("bikes", "needs at least one bike");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string path = Reader::Index("bikes", i);
        const json& b = r.Object(list[i], path);
        // A new definition for each bike, so that an optional value left out by one bike falls
        // back to the default and not to the previous bike's value.
        BikeDef def;
        def.name = r.Text(r.Member(b, path, "name"), path + ".name");
        def.mesh = r.Text(r.Member(b, path, "mesh"), path + ".mesh");
        def.color = r.Color(r.Member(b, path, "color"), path + ".color");
        def.mass = r.Number(r.Member(b, path, "mass"), path + ".mass", 10, 5000);
        if (const json* v = r.Optional(b, "bodySize")) def.bodySize = r.Vec3(*v, path + ".bodySize", 0.05f, 20);
        if (const json* v = r.Optional(b, "wheelBase")) def.wheelBase = r.Number(*v, path + ".wheelBase", 0.5f, 5);
        // The setting is edited in place, on top of its defaults. When the key is absent,
        // ReadSetting does not run at all, and neither does its comparison of the two engine
        // speeds.
        if (const json* v = r.Optional(b, "setting")) ReadSetting(r, r.Object(*v, path + ".setting"), path + ".setting", def.setting);
        // Each wheel value is optional on its own, so a bike can change the radius and keep the
        // default weight and distance.
        if (const json* v = r.Optional(b, "wheels")) {
            std::string wpath = path + ".wheels";
            const json& w = r.Object(*v, wpath);
            if (const json* x = r.Optional(w, "Radius")) def.wheels.Radius = r.Number(*x, wpath + ".Radius", 0.05f, 2);
            if (const json* x = r.Optional(w, "Weight")) def.wheels.Weight = r.Number(*x, wpath + ".Weight", 0.1f, 1e5f);
            if (const json* x = r.Optional(w, "Distance")) def.wheels.Distance = r.Number(*x, wpath + ".Distance", 0.01f, 2);
        }
        bikes.push_back(std::move(def));
    }
    return bikes;
}

// Fills only the control mode and the HUD part of `data`. LoadGameData later compares the marker
// count read here with the checkpoints of the levels.
void ReadGame(const std::string& dir, GameData& data) {
    Reader r(dir, "game.json");
    std::string mode = r.Text(r.Member(r.Root(), "", "controlMode"), "controlMode");
    // The comparison is exact, so "Touch" with a capital letter ends in the error branch.
    if (mode == "touch") data.controlMode = ControlMode::touch;
    else if (mode == "simple") data.controlMode = ControlMode::simple;
    else r.Fail("controlMode", "must be \"touch\" or \"simple\", found \"" + mode + "\"");
    const json& hud = r.Object(r.Member(r.Root(), "", "hud"), "hud");
    data.hud.statusBarWidth = r.Number(r.Member(hud, "hud", "statusBarWidth"), "hud.statusBarWidth", 10, 1280);
    // With 0 markers, only levels without checkpoints pass the comparison in LoadGameData.
    data.hud.checkpointMarkers = r.Int(r.Member(hud, "hud", "checkpointMarkers"), "hud.checkpointMarkers", 0, 32);
    data.hud.helpDelay = r.Number(r.Member(hud, "hud", "helpDelay"), "hud.helpDelay", 0, 60);
}

engine::Vec2 ReadVec2(const Reader& r, const json& v, const std::string& path, float lo, float hi) {
    // The array test is needed beside the size test, because a JSON object with two keys also has
    // size 2 but cannot be read by position. The size is settled before either element is touched.
    if (!v.is_array() || v.size() != 2) r.Fail(path, "must be a list of 2 numbers");
    return {r.Number(v[0], Reader::Index(path, 0), lo, hi), r.Number(v[1], Reader::Index(path, 1), lo, hi)};
}

// The layout must hold exactly the widgets of the table: the first loop refuses names that are not
// in it, the second requires each one that is.
void ReadLayout(const Reader& r, const json& layout, FrontLayout& out) {
    // Pairs each JSON name with a pointer to the matching member of FrontLayout, and both loops
    // below work from this table. A widget added to FrontLayout needs a row here, or its entry in
    // the file is refused as unknown.
    const std::pair<const char*, WidgetRect FrontLayout::*> widgets[] = {
        {"mainTitle", &FrontLayout::mainTitle},         {"mainCoins", &FrontLayout::mainCoins},
        {"mainPlay", &FrontLayout::mainPlay},           {"mainSettings", &FrontLayout::mainSettings},
        {"mainOffers", &FrontLayout::mainOffers},       {"mainExit", &FrontLayout::mainExit},
        {"mainPrivacy", &FrontLayout::mainPrivacy},     {"mainMoreGames", &FrontLayout::mainMoreGames},
        {"mainLeaderboard", &FrontLayout::mainLeaderboard}, {"mainAchievements", &FrontLayout::mainAchievements},
        {"pageBack", &FrontLayout::pageBack},           {"pageCoins", &FrontLayout::pageCoins},
        {"pageTitle", &FrontLayout::pageTitle},         {"pageAction", &FrontLayout::pageAction},
        {"bikeSpecs", &FrontLayout::bikeSpecs},         {"bikeBalance", &FrontLayout::bikeBalance},
        {"bikePrev", &FrontLayout::bikePrev},           {"bikeNext", &FrontLayout::bikeNext},
        {"bikePrice", &FrontLayout::bikePrice},         {"bikeBuy", &FrontLayout::bikeBuy},
        {"bikeLock", &FrontLayout::bikeLock},           {"levelPicture", &FrontLayout::levelPicture},
        {"levelSelect", &FrontLayout::levelSelect},     {"levelPrev", &FrontLayout::levelPrev},
        {"levelNext", &FrontLayout::levelNext},         {"weaponPreview", &FrontLayout::weaponPreview},
        {"weaponName", &FrontLayout::weaponName},       {"weaponSpecs", &FrontLayout::weaponSpecs},
        {"weaponPrev", &FrontLayout::weaponPrev},       {"weaponNext", &FrontLayout::weaponNext},
        {"weaponBuy", &FrontLayout::weaponBuy},         {"weaponPrice", &FrontLayout::weaponPrice},
        {"settingsSound", &FrontLayout::settingsSound}, {"settingsMusic", &FrontLayout::settingsMusic},
        {"exitPanel", &FrontLayout::exitPanel},         {"exitYes", &FrontLayout::exitYes},
        {"exitNo", &FrontLayout::exitNo},               {"resultPanel", &FrontLayout::resultPanel},
        {"resultTitle", &FrontLayout::resultTitle},     {"resultReward", &FrontLayout::resultReward},
        {"resultScore", &FrontLayout::resultScore},     {"resultTotal", &FrontLayout::resultTotal},
        {"resultNext", &FrontLayout::resultNext},       {"resultRetry", &FrontLayout::resultRetry},
        {"resultHome", &FrontLayout::resultHome},       {"resultMoreGames", &FrontLayout::resultMoreGames},
    };
    // A misspelt widget would otherwise leave the real one at its default place unnoticed.
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        // Unknown names are looked for before missing ones. If the file says "bikeNxt", the
        // message points at that spelling and not at an absent "bikeNext".
        bool known = false;
        for (const auto& w : widgets) known = known || it.key() == w.first;
        if (!known) r.Fail("layout." + it.key(), "is not a widget of the front end");
    }
    // Widgets are laid out on the 1280×720 reference; nothing sensible lies a screen width away.
    const engine::Vec2 screen{1280, 720};
    for (const auto& [key, member] : widgets) {
        const std::string path = Reader::Join("layout", key);
        const json& w = r.Object(r.Member(layout, "layout", key), path);
        // Applies the member pointer to `out`, so the three reads below write directly into the
        // widget named by `key`.
        WidgetRect& rect = out.*member;
        // The anchor is limited to 0 to 1 on both axes, unlike position and size, which are given
        // in units of the reference screen.
        rect.anchor = ReadVec2(r, r.Member(w, path, "anchor"), path + ".anchor", 0, 1);
        rect.position = ReadVec2(r, r.Member(w, path, "position"), path + ".position", -screen.x, screen.x);
        // An edge of at least 1 rules out widgets of zero or negative size. The upper bound is the
        // reference width for both axes.
        rect.size = ReadVec2(r, r.Member(w, path, "size"), path + ".size", 1, screen.x);
    }
}

// The front end: shop prices, level rewards, the menu's city and the layout.
// Runs after the levels and bikes are read, because its lists follow theirs.
void ReadFrontend(const std::string& dir, GameData& data) {
    Reader r(dir, "frontend.json");
    FrontendData& fe = data.frontend;
    fe.privacyUrl = r.Text(r.Member(r.Root(), "", "privacyUrl"), "privacyUrl", 2048);
    // Member makes sure that the key is there, but an empty text would still get through without
    // this test.
    if (fe.privacyUrl.empty()) r.Fail("privacyUrl", "must not be empty");

    // The bike page has a fixed number of places, so bikes.json is held against that number first.
    // The price list is compared with the bikes only afterwards, which keeps a wrong number of
    // bikes from being reported as a wrong number of prices.
    if (static_cast<int>(data.bikes.size()) != FrontendData::kBikeCount)
        r.Fail("bikePrices", "the bike page offers " + std::to_string(FrontendData::kBikeCount) +
                                 " bikes but bikes.json has " + std::to_string(data.bikes.size()));
    const json& prices = r.Array(r.Member(r.Root(), "", "bikePrices"), "bikePrices");
    if (prices.size() != data.bikes.size())
        r.Fail("bikePrices", "needs one price per bike of bikes.json (" + std::to_string(data.bikes.size()) +
                                 "), found " + std::to_string(prices.size()));
    // Prices follow the order of bikes.json: price i belongs to bike i. 0 is a valid price.
    for (size_t i = 0; i < prices.size(); ++i)
        fe.bikePrices.push_back(r.Int(prices[i], Reader::Index("bikePrices", i), 0, 1000000));

    const json& weapons = r.Array(r.Member(r.Root(), "", "weapons"), "weapons");
    // The count must match exactly. This also guarantees that fe.weapons[0], used after the loop,
    // exists.
    if (static_cast<int>(weapons.size()) != FrontendData::kWeaponCount)
        r.Fail("weapons", "the weapon page offers " + std::to_string(FrontendData::kWeaponCount) + " weapons, found " +
                              std::to_string(weapons.size()));
    for (size_t i = 0; i < weapons.size(); ++i) {
        const std::string path = Reader::Index("weapons", i);
        const json& w = r.Object(weapons[i], path);
        WeaponDef def;
        def.name = r.Text(r.Member(w, path, "name"), path + ".name");
        def.price = r.Int(r.Member(w, path, "price"), path + ".price", 0, 1000000);
        // When the key is absent, the default of WeaponDef stands. For the first weapon, the check
        // after the loop looks at the resulting value, wherever it came from.
        if (const json* v = r.Optional(w, "unlocked")) def.unlocked = r.Bool(*v, path + ".unlocked");
        def.damage = r.Int(r.Member(w, path, "damage"), path + ".damage", 1, 10);
        def.speed = r.Int(r.Member(w, path, "speed"), path + ".speed", 1, 10);
        def.reach = r.Int(r.Member(w, path, "reach"), path + ".reach", 1, 10);
        fe.weapons.push_back(std::move(def));
    }
    // The default selection is weapon 1, so it must be selectable from the start.
    if (!fe.weapons[0].unlocked) r.Fail("weapons[0].unlocked", "weapon 1 is the default weapon and must be true");

    const json& levels = r.Array(r.Member(r.Root(), "", "levels"), "levels");
    // Three counts have to agree: the entries here, the levels of levels.json and the places in
    // the level carousel. Adding a level to levels.json alone makes loading fail until this list
    // and kLevelCount follow.
    if (levels.size() != data.levels.levels.size() ||
        static_cast<int>(levels.size()) != FrontendData::kLevelCount)
        r.Fail("levels", "needs one entry per level of levels.json (" + std::to_string(data.levels.levels.size()) +
                             ") and the level carousel shows " + std::to_string(FrontendData::kLevelCount) +
                             ", found " + std::to_string(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string path = Reader::Index("levels", i);
        const json& l = r.Object(levels[i], path);
        // Entry i holds the reward and score of level i + 1, as the list follows the order of
        // levels.json.
        LevelRewardDef def;
        def.reward = r.Int(r.Member(l, path, "reward"), path + ".reward", 0, 1000000);
        def.score = r.Int(r.Member(l, path, "score"), path + ".score", 0, 100000000);
        fe.levels.push_back(def);
    }

    const json& city = r.Object(r.Member(r.Root(), "", "city"), "city");
    fe.citySpeed = r.Number(r.Member(city, "city", "speed"), "city.speed", 0, 100);
    const json& blocks = r.Array(r.Member(city, "city", "blocks"), "city.blocks");
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::string path = Reader::Index("city.blocks", i);
        const json& b = r.Object(blocks[i], path);
        CityBlockDef def;
        def.mesh = r.Text(r.Member(b, path, "mesh"), path + ".mesh");
        def.position = r.Vec3(r.Member(b, path, "position"), path + ".position", -10000, 10000);
        // Vec3 applies one wide range to all three axes, so z gets its narrower limit here. The
        // upper end is excluded: 0 and 649.9 pass, while 650 would fall on the start of the next
        // repeat.
        if (def.position.z < 0 || def.position.z >= 650)
            r.Fail(path + ".position[2]", "must lie in 0 … 650, the stretch the city repeats");
        def.scale = r.Vec3(r.Member(b, path, "scale"), path + ".scale", 0, 1000);
        def.color = r.Color(r.Member(b, path, "color"), path + ".color");
        fe.city.push_back(std::move(def));
    }

    // The layout comes last, so errors in prices, weapons, levels and city are reported before any
    // error in a widget.
    ReadLayout(r, r.Object(r.Member(r.Root(), "", "layout"), "layout"), fe.layout);
}

// Needs the number of levels because it only sees its own file. Entry i of levelSeconds is the
// time of level i + 1, and the count must match exactly.
ClockDef ReadClock(const Reader& r, int levelCount) {
    ClockDef out;
    const json& clock = r.Object(r.Member(r.Root(), "", "clock"), "clock");
    const json& seconds = r.Array(r.Member(clock, "clock", "levelSeconds"), "clock.levelSeconds");
    if (static_cast<int>(seconds.size()) != levelCount)
        r.Fail("clock.levelSeconds", "needs one entry per level (" + std::to_string(levelCount) + " in levels.json), found " +
                                         std::to_string(seconds.size()));
    // Each time may be 0 to 3600 seconds, so an hour is the longest a level can be given.
    for (size_t i = 0; i < seconds.size(); ++i)
        out.levelSeconds.push_back(r.Number(seconds[i], Reader::Index("clock.levelSeconds", i), 0, 3600));
    out.respawnBonusSeconds =
        r.Number(r.Member(clock, "clock", "respawnBonusSeconds"), "clock.respawnBonusSeconds", 0, 3600);
    return out;
}

// Reads the road section in the order sets, measures, coin packs, boosters. Nothing here depends
// on the number of levels, which is why only the reader is passed in.
RoadDef ReadRoad(const Reader& r) {
    RoadDef out;
    const json& road = r.Object(r.Member(r.Root(), "", "road"), "road");
    const json& sets = r.Array(r.Member(road, "road", "sets"), "road.sets");
    // Neither fewer nor more sets are accepted, so code that uses the sets can count on indices 0,
    // 1 and 2.
    if (sets.size() != 3) r.Fail("road.sets", "needs exactly 3 road sets, found " + std::to_string(sets.size()));
    for (size_t i = 0; i < sets.size(); ++i) {
        std::string path = Reader::Index("road.sets", i);
        const json& s = r.Object(sets[i], path);
        RoadSetDef set;
        set.mesh = r.Text(r.Member(s, path, "mesh"), path + ".mesh");
        set.length = r.Number(r.Member(s, path, "length"), path + ".length", 10, 1000);
        set.color = r.Color(r.Member(s, path, "color"), path + ".color");
        set.lightmapIndex = r.Int(r.Member(s, path, "lightmapIndex"), path + ".lightmapIndex", -1, 255);
        set.lightmapScale = r.Number(r.Member(s, path, "lightmapScale"), path + ".lightmapScale", 0, 10);
        out.sets.push_back(set);
    }
    out.poolSize = r.Int(r.Member(road, "road", "poolSize"), "road.poolSize", 3, 100);
    out.width = r.Number(r.Member(road, "road", "width"), "road.width", 1, 200);
    // A thinner slab lets a fast bike pass through it within one physics step.
    out.colliderThickness = r.Number(r.Member(road, "road", "colliderThickness"), "road.colliderThickness", 1, 20);
    const json& packs = r.Array(r.Member(road, "road", "coinPacks"), "road.coinPacks", RoadDef::kMaxCoinPacks);
    for (size_t i = 0; i < packs.size(); ++i) {
        std::string path = Reader::Index("road.coinPacks", i);
        const json& p = r.Object(packs[i], path);
        CoinPackDef pack;
        pack.position = r.Vec3(r.Member(p, path, "position"), path + ".position", -1000, 1000);
        // Coins are nested three deep: a pack holds groups, and a group is a plain list of
        // positions. Each depth has its own upper limit, and the path grows with it so that a
        // single bad coin can be located.
        const json& groups = r.Array(r.Member(p, path, "groups"), path + ".groups", RoadDef::kMaxCoinGroups);
        // A pack without groups is refused, but a group may itself be an empty list and is then
        // stored without coins.
        if (groups.empty()) r.Fail(path + ".groups", "needs at least one coin group");
        for (size_t g = 0; g < groups.size(); ++g) {
            std::string gpath = Reader::Index(path + ".groups", g);
            const json& coins = r.Array(groups[g], gpath, RoadDef::kMaxCoinsPerGroup);
            std::vector<engine::Vec3> group;
            for (size_t c = 0; c < coins.size(); ++c) group.push_back(r.Vec3(coins[c], Reader::Index(gpath, c), -1000, 1000));
            pack.groups.push_back(std::move(group));
        }
        out.coinPacks.push_back(std::move(pack));
    }
    // The booster list may be empty; the section must still contain the key.
    const json& boosters = r.Array(r.Member(road, "road", "boosters"), "road.boosters", RoadDef::kMaxBoosters);
    for (size_t i = 0; i < boosters.size(); ++i)
        out.boosters.push_back(r.Vec3(boosters[i], Reader::Index("road.boosters", i), -1000, 1000));
    out.boosterDisableTime = r.Number(r.Member(road, "road", "boosterDisableTime"), "road.boosterDisableTime", 0, 60);
    out.coinSpin = r.Int(r.Member(road, "road", "coinSpin"), "road.coinSpin", -3600, 3600);
    // The upper bound 1 << 30 is 1073741824, which fits in an int, and the lower bound is 0. The
    // cast to unsigned therefore cannot change the value.
    out.coinSeed = static_cast<uint32_t>(r.Int(r.Member(road, "road", "coinSeed"), "road.coinSeed", 0, 1 << 30));
    return out;
}

// Reads the list of weapon models shared by all holders, then the places on the rider where such a
// set is mounted.
WeaponSetDef ReadWeaponSets(const Reader& r) {
    WeaponSetDef out;
    const json& weapons = r.Object(r.Member(r.Root(), "", "weapons"), "weapons");
    const json& models = r.Array(r.Member(weapons, "weapons", "models"), "weapons.models");
    // Child n of a set is weapon n of the weapon page, which offers 7.
    if (models.size() < 8)
        r.Fail("weapons.models", "needs the default weapon and weapons 1 … 7 (8 models), found " + std::to_string(models.size()));
    // The order of the file is kept, because the position in the list decides which weapon a model
    // stands for: entry 0 is the default weapon and entry 3 is weapon 3.
    for (size_t i = 0; i < models.size(); ++i) out.models.push_back(r.Text(models[i], Reader::Index("weapons.models", i)));
    out.scale = r.Number(r.Member(weapons, "weapons", "scale"), "weapons.scale", 0.01f, 10);
    const json& holders = r.Array(r.Member(weapons, "weapons", "holders"), "weapons.holders");
    // Tested before the loop, since an empty list would otherwise load without complaint and leave
    // the rider with no set to show a weapon in.
    if (holders.empty()) r.Fail("weapons.holders", "needs at least one weapon set on the rider");
    for (size_t i = 0; i < holders.size(); ++i) {
        std::string path = Reader::Index("weapons.holders", i);
        const json& h = r.Object(holders[i], path);
        WeaponHolderDef holder;
        holder.name = r.Text(r.Member(h, path, "name"), path + ".name");
        holder.position = r.Vec3(r.Member(h, path, "position"), path + ".position", -10, 10);
        holder.rotation = r.Vec3(r.Member(h, path, "rotation"), path + ".rotation", -360, 360);
        // Required like the other fields of a holder, so each set states for itself whether it is
        // visible at rest.
        holder.shownAtRest = r.Bool(r.Member(h, path, "shownAtRest"), path + ".shownAtRest");
        out.holders.push_back(std::move(holder));
    }

    return out;
}

// 0 effects and a height of 0 are both accepted.
CelebrationDef ReadCelebration(const Reader& r) {
    CelebrationDef out;
    const json& celebration = r.Object(r.Member(r.Root(), "", "celebration"), "celebration");
    out.effects = r.Int(r.Member(celebration, "celebration", "effects"), "celebration.effects", 0, 32);
    out.height = r.Number(r.Member(celebration, "celebration", "height"), "celebration.height", 0, 100);
    return out;
}

// The four section readers share one Reader and therefore one parsed file. They do not depend on
// each other; their order only decides which error is reported first.
LevelExtrasData ReadLevelExtras(const std::string& dir, int levelCount) {
    Reader r(dir, "level_extras.json");
    LevelExtrasData data;
    data.clock = ReadClock(r, levelCount);
    data.road = ReadRoad(r);
    data.weapons = ReadWeaponSets(r);
    data.celebration = ReadCelebration(r);
    return data;
}

// The two local functions below do the checking: `text` reads one field with its length limit, and
// `line` uses it twice to read a speaker and what is said.
StoryData ReadStory(const std::string& dir) {
    Reader r(dir, "story.json");
    // Characters, not bytes: the limits are about what the player reads.
    auto text = [&r](const json& obj, const std::string& path, const char* key, int maxLength) {
        // Joined once, so that both the byte limit and the character limit report the same field.
        const std::string field = Reader::Join(path, key);
        // Four bytes hold any character.
        std::string value = r.Text(r.Member(obj, path, key), field, 4 * static_cast<size_t>(maxLength));
        // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The
        // letter é is stored as C3 A9: C3 & C0 gives C0 and counts, A9 & C0 gives 80 and does not,
        // so the length is 1.
        int length = 0;
        for (unsigned char c : value) length += (c & 0xC0) != 0x80;
        // Needed in addition to the byte limit above. With a maximum of 40, that limit lets 160
        // bytes through, and 160 plain letters would pass it although they are four times too
        // long.
        if (length < 1 || length > maxLength)
            r.Fail(field, "must have 1 to " + std::to_string(maxLength) + " characters, found " + std::to_string(length));
        return value;
    };
    auto line = [&](const json& board, const std::string& path, const char* key) {
        const std::string field = Reader::Join(path, key);
        const json& l = r.Object(r.Member(board, path, key), field);
        // Values in a braced list are evaluated from left to right, so a problem with the speaker
        // is reported before one with the text.
        return StoryLine{text(l, field, "speaker", kStorySpeakerMaxLength), text(l, field, "text", kStoryLineMaxLength)};
    };
    StoryData story;
    const json& boards = r.Array(r.Member(r.Root(), "", "boards"), "boards");
    // The number of boards is fixed, so the story can be indexed up to kStoryBoardCount - 1
    // without a further check.
    if (boards.size() != static_cast<size_t>(kStoryBoardCount))
        r.Fail("boards", "needs exactly " + std::to_string(kStoryBoardCount) + " boards, found " + std::to_string(boards.size()));
    for (size_t i = 0; i < boards.size(); ++i) {
        const std::string path = Reader::Index("boards", i);
        const json& b = r.Object(boards[i], path);
        story.boards.push_back({text(b, path, "title", kStoryTitleMaxLength), line(b, path, "first"), line(b, path, "reply")});
    }
    return story;
}

// A list of names, none empty.
void ReadTexts(const Reader& r, const json& obj, const std::string& path, const char* key,
               std::vector<std::string>& out) {
    // Entries are appended to `out`, which is not cleared first. The list may be empty; only its
    // entries may not.
    const std::string field = Reader::Join(path, key);
    const json& list = r.Array(r.Member(obj, path, key), field);
    for (size_t i = 0; i < list.size(); ++i) {
        out.push_back(r.Text(list[i], Reader::Index(field, i)));
        if (out.back().empty()) r.Fail(Reader::Index(field, i), "must not be empty");
    }
}

// Vec3 is called without a range here, so the sign is checked afterwards. A size of 0.8, 1.6, 0
// fails, because a box needs an extent along each axis.
engine::Vec3 PositiveSize(const Reader& r, const json& v, const std::string& path) {
    const engine::Vec3 size = r.Vec3(v, path);
    if (size.x <= 0 || size.y <= 0 || size.z <= 0) r.Fail(path, "every edge must be greater than 0");
    return size;
}

// Both layers are given in the file as numbers from 0 to 31, the bit positions of a 32-bit mask,
// but they are stored in different forms.
VX_TarvoProperties ReadTrafficSettings(const Reader& r) {
    VX_TarvoProperties out;
    const json& settings = r.Object(r.Member(r.Root(), "", "settings"), "settings");
    const int layer = r.Int(r.Member(settings, "settings", "trafficCarsLayer"), "settings.trafficCarsLayer", 0, 31);
    const int volumeLayer =
        r.Int(r.Member(settings, "settings", "trafficCarVolumeLayer"), "settings.trafficCarVolumeLayer", 0, 31);
    // Front volumes on the vehicles' own layer would brake for each other.
    if (volumeLayer == layer) r.Fail("settings.trafficCarVolumeLayer", "must differ from trafficCarsLayer");
    // The vehicles' layer becomes a mask with one bit set, while the volume layer stays a number:
    // 8 is stored as 256, but 9 is stored as 9. The two stored values must not be compared with
    // each other. The unsigned 1 keeps a shift by 31 well defined.
    out.trafficCarsLayer = 1u << layer;
    out.trafficCarVolumeLayer = volumeLayer;
    ReadTexts(r, settings, "settings", "gameplayClips", out.gameplayClips);
    ReadTexts(r, settings, "settings", "mainMenuClips", out.mainMenuClips);
    ReadTexts(r, settings, "settings", "allCharTextures", out.allCharTextures);
    ReadTexts(r, settings, "settings", "allDummyBikeTextures", out.allDummyBikeTextures);
    return out;
}

// The result is strictly increasing in x, so a step of one index is a step to the neighbouring
// lane: with -3, 0, 3, going from index 1 to 2 moves toward larger x.
std::vector<float> ReadLanes(const Reader& r) {
    std::vector<float> out;
    const json& lanes = r.Array(r.Member(r.Root(), "", "lanes"), "lanes");
    // Entry 1 is the placement lane, so there are at least two.
    if (lanes.size() < 2) r.Fail("lanes", "needs at least 2 lanes, found " + std::to_string(lanes.size()));
    for (size_t i = 0; i < lanes.size(); ++i) {
        const float x = r.Number(lanes[i], Reader::Index("lanes", i), -8, 8);
        // The test on i comes first because back() must not be called while the list is still
        // empty.
        if (i > 0 && x <= out.back()) r.Fail(Reader::Index("lanes", i), "lanes must be ordered by increasing x");
        out.push_back(x);
    }
    return out;
}

// The position of a vehicle in this list becomes its index in the level pools, and its name is how
// traffic.json refers to it.
std::vector<VehicleDef> ReadVehicles(const Reader& r) {
    std::vector<VehicleDef> out;
    const json& vehicles = r.Array(r.Member(r.Root(), "", "vehicles"), "vehicles");
    if (vehicles.empty()) r.Fail("vehicles", "needs at least one vehicle");
    for (size_t i = 0; i < vehicles.size(); ++i) {
        const std::string path = Reader::Index("vehicles", i);
        const json& v = r.Object(vehicles[i], path);
        VehicleDef def;
        def.name = r.Text(r.Member(v, path, "name"), path + ".name");
        if (def.name.empty()) r.Fail(path + ".name", "must not be empty");
        // Compares with the vehicles already accepted. Names have to be unique because
        // ReadLevelPools finds a vehicle by name alone.
        for (const VehicleDef& other : out)
            if (other.name == def.name) r.Fail(path + ".name", "\"" + Excerpt(def.name) + "\" is used by another vehicle");
        def.mesh = r.Text(r.Member(v, path, "mesh"), path + ".mesh");
        def.color = r.Color(r.Member(v, path, "color"), path + ".color");
        // Has to be read before the hit zone further down, which depends on it. A vehicle that
        // leaves it out keeps the default of VehicleDef.
        if (const json* x = r.Optional(v, "bike")) def.isBike = r.Bool(*x, path + ".bike");
        def.bodySize = PositiveSize(r, r.Member(v, path, "bodySize"), path + ".bodySize");
        if (const json* x = r.Optional(v, "clearance")) def.clearance = r.Number(*x, path + ".clearance", 0, 5);
        def.mass = r.Number(r.Member(v, path, "mass"), path + ".mass", 1, 1e6f);
        def.maximumSpeed = r.Number(r.Member(v, path, "maximumSpeed"), path + ".maximumSpeed", 0, 200);
        def.health = r.Int(r.Member(v, path, "health"), path + ".health", 1, 1000);
        def.engineSound = r.Text(r.Member(v, path, "engineSound"), path + ".engineSound");
        // Required for bikes only. For other vehicles the key is not looked at, so a hit zone
        // given there has no effect.
        if (def.isBike) def.hitZone = PositiveSize(r, r.Member(v, path, "hitZone"), path + ".hitZone");
        out.push_back(std::move(def));
    }
    return out;
}

// Each level's pool, by the vehicles' names; the level lists of levels.json
// say which levels need one and which make its first entry the boss.
std::vector<std::vector<PoolEntryDef>> ReadLevelPools(const Reader& r, const LevelsData& levels,
                                                      const std::vector<VehicleDef>& vehicles) {
    // Names are resolved to indices into `vehicles` here, so code that uses the pools does not
    // have to search by name.
    std::vector<std::vector<PoolEntryDef>> out;
    const json& pools = r.Array(r.Member(r.Root(), "", "levels"), "levels");
    if (pools.size() != levels.levels.size())
        r.Fail("levels", "needs one entry per level of levels.json (" + std::to_string(levels.levels.size()) +
                             "), found " + std::to_string(pools.size()));
    for (size_t n = 0; n < pools.size(); ++n) {
        const std::string path = Reader::Index("levels", n);
        const json& l = r.Object(pools[n], path);
        const json& pool = r.Array(r.Member(l, path, "pool"), path + ".pool", PoolEntryDef::kMaxEntries);
        std::vector<PoolEntryDef> entries;
        // Sums the counts over the whole pool, since the limit applies to the copies together and
        // not to a single entry.
        size_t copies = 0;
        for (size_t i = 0; i < pool.size(); ++i) {
            const std::string epath = Reader::Index(path + ".pool", i);
            const json& e = r.Object(pool[i], epath);
            const std::string name = r.Text(r.Member(e, epath, "vehicle"), epath + ".vehicle");
            PoolEntryDef entry;
            // -1 marks a name that has not been found. The test after the search stops such an
            // entry before it could be used as an index.
            entry.vehicle = -1;
            for (size_t k = 0; k < vehicles.size(); ++k)
                if (vehicles[k].name == name) entry.vehicle = static_cast<int>(k);
            if (entry.vehicle < 0) r.Fail(epath + ".vehicle", "\"" + Excerpt(name) + "\" is not one of the vehicles");
            entry.count = r.Int(r.Member(e, epath, "count"), epath + ".count", 1, 200);
            copies += static_cast<size_t>(entry.count);
            // Checked after each entry rather than at the end, so the sum cannot run far past the
            // limit. If the limit were 300, counts of 200 and 101 would stop at the second entry.
            if (copies > PoolEntryDef::kMaxVehicles)
                r.Fail(path + ".pool", "holds more than " + std::to_string(PoolEntryDef::kMaxVehicles) + " vehicles");
            // An optional value for this pool entry. Without it, the entry keeps the initial value
            // of PoolEntryDef and not a copy of the vehicle's health.
            if (const json* x = r.Optional(e, "health")) entry.health = r.Int(*x, epath + ".health", 1, 1000);
            entries.push_back(entry);
        }
        // The lists of levels.json count from 1 and this loop from 0, so the pool at index 4 is
        // looked up as level 5.
        const int level = static_cast<int>(n) + 1;
        const auto listed = [level](const std::vector<int>& list) {
            return std::find(list.begin(), list.end(), level) != list.end();
        };
        // The level controller switches the pool on in these levels; a boss level makes its first entry the boss.
        if (listed(levels.trafficLevels) && entries.empty())
            r.Fail(path + ".pool", "level " + std::to_string(level) + " has traffic (levels.json trafficLevels) but no pool");
        // entries[0] exists here: a level that has traffic and an empty pool has already failed in
        // the check above, and && reads the entry only after both lists have matched. A boss level
        // that is not in trafficLevels is not held to this rule.
        if (listed(levels.bossLevels) && listed(levels.trafficLevels) && !vehicles[entries[0].vehicle].isBike)
            r.Fail(Reader::Index(path + ".pool", 0), "the first entry of a boss level is the boss and must be a bike");
        out.push_back(std::move(entries));
    }
    return out;
}

// The traffic: shared settings, lanes, vehicle kinds, each level's pool and
// the riders' ragdolls. Runs after the levels are read: its pools follow them.
TrafficData ReadTraffic(const std::string& dir, const LevelsData& levels) {
    // The sections are read in turn from one Reader. Only the pools need anything from outside the
    // file, namely the levels.
    Reader r(dir, "traffic.json");
    TrafficData t;
    t.settings = ReadTrafficSettings(r);
    t.lanes = ReadLanes(r);
    const json& camera = r.Object(r.Member(r.Root(), "", "carCamera"), "carCamera");
    t.carCameraHeight = r.Number(r.Member(camera, "carCamera", "height"), "carCamera.height", 0, 100);
    t.carCameraDistance = r.Number(r.Member(camera, "carCamera", "distance"), "carCamera.distance", 0, 100);
    // The range fits in an int, and 0 is a valid seed.
    t.seed = r.Int(r.Member(r.Root(), "", "seed"), "seed", 0, 1000000000);
    t.vehicles = ReadVehicles(r);
    // Must come after the vehicles, because the pools name them and store their positions in
    // t.vehicles.
    t.levelPools = ReadLevelPools(r, levels, t.vehicles);
    const json& dbl = r.Object(r.Member(r.Root(), "", "double"), "double");
    t.doubleMass = r.Number(r.Member(dbl, "double", "mass"), "double.mass", 1, 1e6f);
    t.doublePartMass = r.Number(r.Member(dbl, "double", "partMass"), "double.partMass", 0.1f, 1e5f);
    const json& rider = r.Object(r.Member(r.Root(), "", "rider"), "rider");
    t.riderRestTime = r.Number(r.Member(rider, "rider", "restTime"), "rider.restTime", 0, 60);
    t.riderPartMass = r.Number(r.Member(rider, "rider", "partMass"), "rider.partMass", 0.1f, 1e5f);
    return t;
}

}  // namespace

// Returns only a complete set: a DataError from any step leaves the function, and the partly
// filled `data` is discarded with it.
GameData LoadGameData(const std::string& assetDir) {
    GameData data;
    data.assetDir = assetDir;
    data.levels = ReadLevels(assetDir);
    data.bikes = ReadBikes(assetDir);
    // Has to run before the comparison of checkpoints and markers further down, which uses
    // hud.checkpointMarkers. The levels it is compared with are already loaded.
    ReadGame(assetDir, data);
    data.story = ReadStory(assetDir);
    // The clock needs one time per level, so the level count is handed over after ReadLevels has
    // settled it.
    data.extras = ReadLevelExtras(assetDir, static_cast<int>(data.levels.levels.size()));
    // Limits that span files: every level's checkpoints need a marker on the bar.
    for (size_t i = 0; i < data.levels.levels.size(); ++i)
        if (static_cast<int>(data.levels.levels[i].checkpoints.size()) > data.hud.checkpointMarkers)
            throw DataError("levels.json: levels[" + std::to_string(i) + "].checkpoints: " +
                            std::to_string(data.levels.levels[i].checkpoints.size()) +
                            " checkpoints but game.json hud.checkpointMarkers has only " +
                            std::to_string(data.hud.checkpointMarkers) + " markers");
    // Takes the whole `data` because it checks its lists against both the bikes and the levels;
    // called before those two readers, it would find them empty and fail.
    ReadFrontend(assetDir, data);
    data.traffic = ReadTraffic(assetDir, data.levels);
    // The last two loaders are given only the folder, so they do not depend on the values read
    // above.
    data.services = services::LoadServicesData(assetDir);
    data.promo = LoadPromoData(assetDir);
    return data;
}

// Callers that keep their files elsewhere pass their own folder to LoadGameData, which does not
// fall back on this one.
std::string DefaultAssetDir() { return MOTOBRAWL_ASSET_DIR; }

}  // namespace game
