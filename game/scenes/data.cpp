/*
 * Loads levels.json, bikes.json and game.json into one GameData, checking values as they are
 * copied. A Reader owns one parsed file and offers typed accessors that take a JSON value together
 * with its path, so that a failed check can name the exact field. ReadLevels, ReadBikes and
 * ReadGame each build their own Reader, and LoadGameData calls them in turn, then runs the check
 * that needs two files at once. The first failed check throws DataError, so the caller gets no
 * partly filled GameData.
 */
#include <game/scenes/data.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace game {

namespace {

using nlohmann::json;

// Reads one data file and reports problems as "<file>: <field>: <problem>".
class Reader {
public:
    // The name is moved into file_ before anything can go wrong, because every message below
    // starts with it. The whole text is read first and then parsed, and a parse error is rethrown
    // as DataError so callers handle one type. Afterwards root_ is known to be an object, which
    // lets Member and Optional look up keys in it.
    Reader(const std::string& dir, std::string name) : file_(std::move(name)) {
        std::string path = dir + "/" + file_;
        std::ifstream in(path);
        if (!in) throw DataError(file_ + ": cannot open " + path);
        std::stringstream text;
        text << in.rdbuf();
        try {
            root_ = json::parse(text.str());
        } catch (const json::parse_error& e) {
            throw DataError(file_ + ": not valid JSON: " + e.what());
        }
        if (!root_.is_object()) Fail("", "must be an object");
    }

    // Returns a reference into root_, and so do Member, Optional, Array and Object for values
    // found through it. The Reader must therefore outlive them; the functions below keep it as a
    // local and copy values out.
    const json& Root() const { return root_; }

    // Being noreturn lets the accessors use a value straight after their check without an else
    // branch. An empty field stands for the root and prints as "(top level)".
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw DataError(file_ + ": " + (field.empty() ? "(top level)" : field) + ": " + problem);
    }

    const json& Member(const json& obj, const std::string& path, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(Join(path, key), "missing");
        return *it;
    }
    // Null means the key is absent, and callers then keep the default. A key present with a JSON
    // null still yields a pointer, so the type check that follows rejects it.
    const json* Optional(const json& obj, const char* key) const {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    // Whole numbers are accepted as well, so 220 and 220.0 read the same.
    float Number(const json& v, const std::string& path) const {
        if (!v.is_number()) Fail(path, "must be a number, found " + std::string(v.type_name()));
        double d = v.get<double>();
        if (!std::isfinite(d)) Fail(path, "must be finite");
        return static_cast<float>(d);
    }
    // Both ends are allowed. The comparison is made after narrowing to float so that a limit
    // written in the file matches the one in code: 0.05 as a double lies just below 0.05f and
    // would be refused as a wheel radius, while as a float it equals it.
    float Number(const json& v, const std::string& path, float lo, float hi) const {
        float f = Number(v, path);
        if (f < lo || f > hi) Fail(path, fmt(f) + " is outside " + fmt(lo) + " … " + fmt(hi));
        return f;
    }
    // Only numbers written without a fraction or exponent count as integers in the parser, so 5
    // passes and 5.0 is refused. The range is checked in long long before the cast, so a value too
    // big for int is reported instead of being cut down.
    int Int(const json& v, const std::string& path, int lo, int hi) const {
        if (!v.is_number_integer()) Fail(path, "must be a whole number, found " + Describe(v));
        long long i = v.get<long long>();
        if (i < lo || i > hi) Fail(path, std::to_string(i) + " is outside " + std::to_string(lo) + " … " + std::to_string(hi));
        return static_cast<int>(i);
    }
    bool Bool(const json& v, const std::string& path) const {
        if (!v.is_boolean()) Fail(path, "must be true or false, found " + Describe(v));
        return v.get<bool>();
    }
    std::string Text(const json& v, const std::string& path) const {
        if (!v.is_string()) Fail(path, "must be a text, found " + Describe(v));
        return v.get<std::string>();
    }
    const json& Array(const json& v, const std::string& path) const {
        if (!v.is_array()) Fail(path, "must be a list, found " + Describe(v));
        return v;
    }
    const json& Object(const json& v, const std::string& path) const {
        if (!v.is_object()) Fail(path, "must be an object, found " + Describe(v));
        return v;
    }
    engine::Vec3 Vec3(const json& v, const std::string& path) const {
        if (!v.is_array() || v.size() != 3) Fail(path, "must be a list of 3 numbers");
        return {Number(v[0], Index(path, 0)), Number(v[1], Index(path, 1)), Number(v[2], Index(path, 2))};
    }
    engine::Color Color(const json& v, const std::string& path) const {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(path, "must be a list of 3 or 4 numbers");
        engine::Color c;
        c.r = Number(v[0], Index(path, 0), 0, 1);
        c.g = Number(v[1], Index(path, 1), 0, 1);
        c.b = Number(v[2], Index(path, 2), 0, 1);
        // With three numbers the alpha keeps the value that a default engine::Color has.
        if (v.size() == 4) c.a = Number(v[3], Index(path, 3), 0, 1);
        return c;
    }

    // Builds the field paths seen in messages: Join("hud", "helpDelay") gives "hud.helpDelay",
    // while an empty path gives the bare key, with no leading dot. Index("levels", 2) gives
    // "levels[2]", counting from 0 as the JSON list does.
    static std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
    static std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

private:
    // Stream formatting keeps limits short in messages: 0.01 prints as "0.01", where
    // std::to_string would print "0.010000".
    static std::string fmt(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }
    static std::string Describe(const json& v) {
        return v.is_string() ? "\"" + v.get<std::string>() + "\"" : v.dump();
    }
    std::string file_;
    json root_;
};

// Reads a required top-level list of level numbers, which count from 1: with 10 levels, 1 to 10
// pass and 0 or 11 fail. The list may be empty, and its order is kept, which bossLevels relies on
// to pair up with bossHealth.
std::vector<int> LevelNumbers(const Reader& r, const json& obj, const char* key, int levelCount) {
    std::vector<int> out;
    const json& list = r.Array(r.Member(obj, "", key), key);
    for (size_t i = 0; i < list.size(); ++i) out.push_back(r.Int(list[i], Reader::Index(key, i), 1, levelCount));
    return out;
}

LevelsData ReadLevels(const std::string& dir) {
    Reader r(dir, "levels.json");
    LevelsData data;
    const json& levels = r.Array(r.Member(r.Root(), "", "levels"), "levels");
    if (levels.empty()) r.Fail("levels", "needs at least one level");
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string path = Reader::Index("levels", i);
        const json& l = r.Object(levels[i], path);
        LevelDef def;
        def.finish = r.Number(r.Member(l, path, "finish"), path + ".finish");
        // The progress bar divides by the finish's distance from the start.
        if (def.finish <= 0) r.Fail(path + ".finish", "must be greater than 0 (the track runs from z 0 to the finish)");
        const json& cps = r.Array(r.Member(l, path, "checkpoints"), path + ".checkpoints");
        // Starting from 0 makes the first checkpoint lie past the start by the same test that
        // keeps the list strictly rising. With a finish of 1000, [300, 600] passes, [300, 300]
        // fails on the second entry and [300, 1000] fails against the finish.
        float previous = 0;
        for (size_t c = 0; c < cps.size(); ++c) {
            std::string cpath = Reader::Index(path + ".checkpoints", c);
            float z = r.Number(cps[c], cpath);
            if (z <= previous) r.Fail(cpath, "checkpoints must lie after the start and after the one before");
            if (z >= def.finish) r.Fail(cpath, "checkpoint lies at or beyond the finish");
            def.checkpoints.push_back(z);
            previous = z;
        }
        def.killTarget = r.Int(r.Member(l, path, "killTarget"), path + ".killTarget", 0, 1000);
        data.levels.push_back(def);
    }
    // Taken only once all levels are in, since it is the upper limit for the level numbers that
    // follow.
    const int count = static_cast<int>(data.levels.size());
    data.trafficLevels = LevelNumbers(r, r.Root(), "trafficLevels", count);
    data.bossLevels = LevelNumbers(r, r.Root(), "bossLevels", count);
    const json& health = r.Array(r.Member(r.Root(), "", "bossHealth"), "bossHealth");
    for (size_t i = 0; i < health.size(); ++i) data.bossHealth.push_back(r.Int(health[i], Reader::Index("bossHealth", i), 1, 100000));
    // Health and level are matched by index, so bossHealth[1] belongs to the level named in
    // bossLevels[1]; unequal lengths would leave one of them without a partner.
    if (data.bossHealth.size() != data.bossLevels.size())
        r.Fail("bossHealth", "needs one entry per boss level (" + std::to_string(data.bossLevels.size()) + "), found " +
                                 std::to_string(data.bossHealth.size()));
    return data;
}

// Overwrites only the settings the file names; `out` arrives holding its defaults, and absent keys
// leave them alone. The table ties each numeric key to the float it fills and to its inclusive
// limits, so a new numeric setting needs just one more row. The pointers refer to `out` and are
// used only during this call.
void ReadSetting(const Reader& r, const json& s, const std::string& path, BikeSetting& out) {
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
    for (const Field& f : fields)
        if (const json* v = r.Optional(s, f.key)) *f.value = r.Number(*v, Reader::Join(path, f.key), f.lo, f.hi);
    if (const json* v = r.Optional(s, "automaticGear")) out.automaticGear = r.Bool(*v, path + ".automaticGear");
    if (const json* v = r.Optional(s, "shiftCentre")) out.shiftCentre = r.Vec3(*v, path + ".shiftCentre");
    if (const json* v = r.Optional(s, "gears")) {
        const json& g = r.Array(*v, path + ".gears");
        if (g.size() < 2) r.Fail(path + ".gears", "needs the reverse ratio and at least one forward gear");
        // The file's list replaces the default gears instead of adding to them. Index 0 is the
        // reverse ratio and forward gears start at 1, hence the minimum of two entries.
        out.gears.clear();
        for (size_t i = 0; i < g.size(); ++i) out.gears.push_back(r.Number(g[i], Reader::Index(path + ".gears", i)));
    }
    // Compares the final values, whether they came from the file or from the defaults, so it has
    // to follow the loop. A file that raises only idleRPM can fail here against the default
    // shiftUpRPM.
    if (out.shiftUpRPM <= out.idleRPM) r.Fail(path + ".shiftUpRPM", "must be above idleRPM");
}

// Name, mesh, color and mass are required; the other fields fall back to the BikeDef defaults.
// File order matters, because bike N is found at index N − 1.
std::vector<BikeDef> ReadBikes(const std::string& dir) {
    Reader r(dir, "bikes.json");
    std::vector<BikeDef> bikes;
    const json& list = r.Array(r.Member(r.Root(), "", "bikes"), "bikes");
    if (list.empty()) r.Fail("bikes", "needs at least one bike");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string path = Reader::Index("bikes", i);
        const json& b = r.Object(list[i], path);
        BikeDef def;
        def.name = r.Text(r.Member(b, path, "name"), path + ".name");
        def.mesh = r.Text(r.Member(b, path, "mesh"), path + ".mesh");
        def.color = r.Color(r.Member(b, path, "color"), path + ".color");
        def.mass = r.Number(r.Member(b, path, "mass"), path + ".mass", 10, 5000);
        if (const json* v = r.Optional(b, "bodySize")) def.bodySize = r.Vec3(*v, path + ".bodySize");
        if (const json* v = r.Optional(b, "wheelBase")) def.wheelBase = r.Number(*v, path + ".wheelBase", 0.5f, 5);
        if (const json* v = r.Optional(b, "setting")) ReadSetting(r, r.Object(*v, path + ".setting"), path + ".setting", def.setting);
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

// Fills its part of `data` in place. Mode names must match exactly, including case: "Touch" is
// refused.
void ReadGame(const std::string& dir, GameData& data) {
    Reader r(dir, "game.json");
    std::string mode = r.Text(r.Member(r.Root(), "", "controlMode"), "controlMode");
    if (mode == "touch") data.controlMode = ControlMode::touch;
    else if (mode == "simple") data.controlMode = ControlMode::simple;
    else r.Fail("controlMode", "must be \"touch\" or \"simple\", found \"" + mode + "\"");
    const json& hud = r.Object(r.Member(r.Root(), "", "hud"), "hud");
    data.hud.statusBarWidth = r.Number(r.Member(hud, "hud", "statusBarWidth"), "hud.statusBarWidth", 10, 1280);
    data.hud.checkpointMarkers = r.Int(r.Member(hud, "hud", "checkpointMarkers"), "hud.checkpointMarkers", 0, 32);
    data.hud.helpDelay = r.Number(r.Member(hud, "hud", "helpDelay"), "hud.helpDelay", 0, 60);
}

}  // namespace

GameData LoadGameData(const std::string& assetDir) {
    GameData data;
    data.assetDir = assetDir;
    data.levels = ReadLevels(assetDir);
    data.bikes = ReadBikes(assetDir);
    ReadGame(assetDir, data);
    // Limits that span files: every level's checkpoints need a marker on the bar.
    for (size_t i = 0; i < data.levels.levels.size(); ++i)
        if (static_cast<int>(data.levels.levels[i].checkpoints.size()) > data.hud.checkpointMarkers)
            throw DataError("levels.json: levels[" + std::to_string(i) + "].checkpoints: " +
                            std::to_string(data.levels.levels[i].checkpoints.size()) +
                            " checkpoints but game.json hud.checkpointMarkers has only " +
                            std::to_string(data.hud.checkpointMarkers) + " markers");
    return data;
}

std::string DefaultAssetDir() { return MOTOBRAWL_ASSET_DIR; }

}  // namespace game
