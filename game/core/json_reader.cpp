/*
 * Reads a data file, parses it into a JSON tree and hands out range-checked values, raising a
 * DataError that names the file and the field when a check fails. ParseDataJson feeds the parser's
 * events to a Builder, which applies the limits while the tree grows, so a breach ends the parse
 * at once. JsonReader keeps the finished tree; its checks take a node plus the path that leads to
 * it, which serves only for messages. Callers fetch a node with Member or Optional, then pass it
 * to a typed check such as Int or Text.
 */
#include <game/core/json_reader.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <variant>
#include <vector>

namespace game {

namespace {

using nlohmann::json;

// Default stream formatting keeps six significant digits, so the result is for messages only:
// 1000000 comes out as 1e+06.
std::string FormatNumber(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

// Builds the document from the parser's events, refusing what the game never
// reads before it is stored: nesting too deep (the library's own writer and
// comparisons recurse and would overflow the stack), texts too long, numbers
// beyond a double's range, keys given twice. It also knows where in the
// document each event happens, so that every message names the field.
class Builder {
public:
    explicit Builder(const std::string& file) : file_(file) {}

    // Moves the tree out, so call it once, after the parse has ended.
    json Take() { return std::move(root_); }

    bool null() { return Add(nullptr); }
    bool boolean(bool b) { return Add(b); }
    bool number_integer(json::number_integer_t v) { return Add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
    bool number_float(json::number_float_t v, const std::string&) { return Add(v); }
    bool string(std::string& s) {
        CheckText(s, "text");
        return Add(std::move(s));
    }
    bool binary(json::binary_t&) { Fail(Path(), "binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        // The new key is not recorded yet, so a failure here names the object that holds it.
        CheckText(k, "key");
        Level& level = levels_.back();
        // Recorded before the duplicate test so that Path() ends in the repeated key. For
        // {"a":1,"a":2} the second key fails as "a: given twice", before its value could replace
        // the first.
        level.key = k;
        level.hasKey = true;
        if (level.container->contains(k)) Fail(Path(), "given twice");
        return true;
    }
    bool parse_error(std::size_t, const std::string& token, const json::exception& e) {
        // The library's number overflow (id 406) is a number too large for a double.
        if (e.id == 406) Fail(Path(), "number " + Excerpt(token) + " is too large");
        // The library's message without its tag, quoting the bad token only in part.
        std::string what = e.what();
        if (const size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
        if (const size_t last = what.find("; last read: "); last != std::string::npos)
            what = what.substr(0, last) + "; last read: '" + Excerpt(token) + "'";
        // With no container open there is no position to give, so the message ends without one.
        const std::string where = levels_.empty() ? std::string() : " (in " + Path() + ")";
        throw DataError(file_ + ": not valid JSON: " + what + where);
    }

private:
    struct Level {
        // Points to the node inside root_, not to a copy, so filling it fills the document.
        json* container = nullptr;
        std::string name;  ///< where the container sits in its parent: "levels" or "[2]"
        std::string key;   ///< current member of an object
        // True from a key's event until its value is stored; outside that span Path() names the
        // object itself.
        bool hasKey = false;
    };

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw DataError(file_ + ": " + field + ": " + problem);
    }

    // Where the next value goes inside the innermost open container.
    std::string Next() const {
        if (levels_.empty()) return {};
        const Level& level = levels_.back();
        // The next entry's index equals the current size: with two entries stored, the next is
        // "[2]".
        if (level.container->is_array()) return "[" + std::to_string(level.container->size()) + "]";
        return level.hasKey ? Excerpt(level.key) : std::string();
    }

    // Index segments attach without a dot, so "levels", "[2]" and "finish" become
    // "levels[2].finish".
    static void Append(std::string& path, const std::string& segment) {
        if (!path.empty() && !segment.empty() && segment[0] != '[') path += '.';
        path += segment;
    }

    // Path of the value the next event stores.
    std::string Path() const {
        std::string path;
        for (const Level& level : levels_) Append(path, level.name);
        Append(path, Next());
        return path.empty() ? "(top level)" : path;
    }

    void CheckText(const std::string& s, const char* kind) const {
        if (s.size() > kMaxJsonTextBytes)
            Fail(Path(), std::string("a ") + kind + " of " + std::to_string(s.size()) + " bytes is longer than " +
                             std::to_string(kMaxJsonTextBytes));
    }

    // Returns the address of the stored node, which Open needs to make a new container the
    // innermost one. Appending to a list may move its earlier entries, but those are already
    // closed and no Level points to them.
    json* Store(json&& v) {
        if (levels_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Level& level = levels_.back();
        if (level.container->is_array()) {
            if (level.container->size() >= kMaxJsonListSize)
                Fail(Path(), "lists hold at most " + std::to_string(kMaxJsonListSize) + " entries");
            level.container->push_back(std::move(v));
            return &level.container->back();
        }
        // Clears only the flag; the key text is still needed to place the value.
        level.hasKey = false;
        return &((*level.container)[level.key] = std::move(v));
    }

    bool Add(json&& v) {
        Store(std::move(v));
        return true;
    }
    bool Open(json&& container) {
        if (static_cast<int>(levels_.size()) >= kMaxJsonDepth)
            Fail(Path(), "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth));
        // A child is only ever stored into its innermost open container, so the
        // pointers of the outer ones stay valid.
        std::string name = Next();
        // The name had to be taken first: storing clears hasKey and lengthens a list, so Next()
        // would then give no key or an index one too high.
        json* stored = Store(std::move(container));
        levels_.push_back({stored, std::move(name), {}, false});
        return true;
    }
    bool Close() {
        // Nothing is copied back, because Open stored the container in its parent while it was
        // still empty.
        levels_.pop_back();
        return true;
    }

    // A reference, so the file name must outlive the builder.
    const std::string& file_;
    json root_;
    std::vector<Level> levels_;
};

}  // namespace

std::string Excerpt(std::string_view text) {
    constexpr std::size_t kLength = 40;
    if (text.size() <= kLength) return std::string(text);
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to a
    // character's first byte. With a three-byte character at bytes 39 to 41, the cut moves from 40
    // to 39 and the character is left out whole.
    std::size_t cut = kLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…";
}

std::string ReadDataFile(const std::string& path, const std::string& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(file + ": cannot open " + path);
    std::string text;
    char buffer[16384];
    // The last block is usually short, which makes read() fail although bytes arrived; gcount()
    // keeps them from being lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Tested after each block, so the text exceeds the limit by at most one block before the
        // read stops.
        if (text.size() > kMaxJsonFileBytes)
            throw DataError(file + ": (top level): larger than " + std::to_string(kMaxJsonFileBytes) + " bytes");
    }
    // The end of the file also ends the loop; only bad() tells a read error from it.
    if (in.bad()) throw DataError(file + ": cannot read " + path);
    return text;
}

json ParseDataJson(std::string_view text, const std::string& file) {
    if (text.size() > kMaxJsonFileBytes)
        throw DataError(file + ": (top level): larger than " + std::to_string(kMaxJsonFileBytes) + " bytes");
    Builder builder(file);
    // The result can be ignored: the builder's handlers either return true or throw, and a syntax
    // error throws from parse_error.
    json::sax_parse(text, &builder);
    return builder.Take();
}

// file_ is set before the parse because the builder refers to it and Fail prints it.
JsonReader::JsonReader(std::string_view text, std::string file) : file_(std::move(file)) {
    root_ = ParseDataJson(text, file_);
    if (!root_.is_object()) Fail("", "must be an object");
}

void JsonReader::Fail(const std::string& field, const std::string& problem) const {
    throw DataError(file_ + ": " + (field.empty() ? "(top level)" : field) + ": " + problem);
}

// A member whose value is null counts as present; the typed checks then refuse it.
const json& JsonReader::Member(const json& obj, const std::string& path, const char* key) const {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(Join(path, key), "missing");
    return *it;
}

const json* JsonReader::Optional(const json& obj, const char* key) const {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Stops at the first member not in the list. This catches a misspelt optional member, which
// Optional would just report as absent.
void JsonReader::OnlyKnown(const json& obj, const std::string& path, std::initializer_list<const char*> known,
                           const char* problem) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) Fail(path.empty() ? Excerpt(it.key()) : path + "." + Excerpt(it.key()), problem);
    }
}

float JsonReader::Number(const json& v, const std::string& path) const {
    return Number(v, path, -kMaxJsonMagnitude, kMaxJsonMagnitude);
}

float JsonReader::Number(const json& v, const std::string& path, float lo, float hi) const {
    return static_cast<float>(CheckedNumber(v, path, lo, hi));
}

// Same limits as the plain Number, but the value keeps its double precision.
double JsonReader::NumberAsWritten(const json& v, const std::string& path) const {
    return CheckedNumber(v, path, -kMaxJsonMagnitude, kMaxJsonMagnitude);
}

double JsonReader::CheckedNumber(const json& v, const std::string& path, double lo, double hi) const {
    if (!v.is_number()) Fail(path, "must be a number, found " + std::string(v.type_name()));
    // Checked as a double: a value beyond a float's range must not become infinity first.
    const double d = v.get<double>();
    // NaN compares false with both limits, so the range test alone would let it through.
    if (!std::isfinite(d)) Fail(path, "must be finite");
    if (d < lo || d > hi) Fail(path, Excerpt(FormatNumber(d)) + " is outside " + FormatNumber(lo) + " … " + FormatNumber(hi));
    return d;
}

// Both limits are inclusive. The parser's type decides, not the value: 3.0 is read as a
// floating-point number and refused.
int JsonReader::Int(const json& v, const std::string& path, int lo, int hi) const {
    if (!v.is_number_integer()) Fail(path, "must be a whole number, found " + Describe(v));
    const std::string range = " is outside " + std::to_string(lo) + " … " + std::to_string(hi);
    // An unsigned value beyond the signed range would wrap when read as signed.
    if (v.is_number_unsigned()) {
        const auto u = v.get<json::number_unsigned_t>();
        // The signs of the limits are tested before the casts, since a negative limit would turn
        // into a huge unsigned number. With lo -5 and hi 10, the value 7 skips the lower test and
        // passes.
        if (hi < 0 || u > static_cast<json::number_unsigned_t>(hi) ||
            (lo > 0 && u < static_cast<json::number_unsigned_t>(lo)))
            Fail(path, std::to_string(u) + range);
        return static_cast<int>(u);
    }
    const auto i = v.get<json::number_integer_t>();
    if (i < lo || i > hi) Fail(path, std::to_string(i) + range);
    return static_cast<int>(i);
}

bool JsonReader::Bool(const json& v, const std::string& path) const {
    if (!v.is_boolean()) Fail(path, "must be true or false, found " + Describe(v));
    return v.get<bool>();
}

// The limit counts bytes, so accented letters use up more than one each.
std::string JsonReader::Text(const json& v, const std::string& path, std::size_t maxBytes) const {
    if (!v.is_string()) Fail(path, "must be a text, found " + Describe(v));
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() > maxBytes) Fail(path, "must have at most " + std::to_string(maxBytes) + " bytes, found " + Describe(v));
    return s;
}

// Returns the node itself, so a call can be used directly as the range of a loop. An empty list
// passes.
const json& JsonReader::Array(const json& v, const std::string& path, std::size_t maxSize) const {
    if (!v.is_array()) Fail(path, "must be a list, found " + Describe(v));
    if (v.size() > maxSize)
        Fail(path, "must have at most " + std::to_string(maxSize) + " entries, found " + std::to_string(v.size()));
    return v;
}

const json& JsonReader::Object(const json& v, const std::string& path) const {
    if (!v.is_object()) Fail(path, "must be an object, found " + Describe(v));
    return v;
}

engine::Vec3 JsonReader::Vec3(const json& v, const std::string& path) const {
    return Vec3(v, path, -kMaxJsonMagnitude, kMaxJsonMagnitude);
}

engine::Vec3 JsonReader::Vec3(const json& v, const std::string& path, float lo, float hi) const {
    if (!v.is_array() || v.size() != 3) Fail(path, "must be a list of 3 numbers");
    return {Number(v[0], Index(path, 0), lo, hi), Number(v[1], Index(path, 1), lo, hi),
            Number(v[2], Index(path, 2), lo, hi)};
}

engine::Color JsonReader::Color(const json& v, const std::string& path) const {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(path, "must be a list of 3 or 4 numbers");
    engine::Color c;
    c.r = Number(v[0], Index(path, 0), 0, 1);
    c.g = Number(v[1], Index(path, 1), 0, 1);
    c.b = Number(v[2], Index(path, 2), 0, 1);
    // With three numbers, alpha keeps the default of engine::Color.
    if (v.size() == 4) c.a = Number(v[3], Index(path, 3), 0, 1);
    return c;
}

// Lists and objects are named only by kind, which keeps messages short; null, booleans and numbers
// appear as JSON writes them.
std::string JsonReader::Describe(const json& v) {
    switch (v.type()) {
        case json::value_t::string: return "\"" + Excerpt(v.get_ref<const std::string&>()) + "\"";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return Excerpt(v.dump());
    }
}

}  // namespace game
