#pragma once
// Reading the game's JSON files within fixed bounds, so that no file, however
// broken or hostile, can crash the game, exhaust its memory or stall its start:
// every problem is a DataError "<file>: <field>: <problem>".
//
// Bounds every file is read within (a field may set tighter ones):
//   - a file holds at most kMaxJsonFileBytes bytes;
//   - lists and objects nest at most kMaxJsonDepth deep (the document itself is depth 1);
//   - a text or key holds at most kMaxJsonTextBytes bytes;
//   - a list holds at most kMaxJsonListSize entries;
//   - a number lies within ±kMaxJsonMagnitude and is finite, so it fits a float;
//   - an object names each key once.

#include <game/core/data_error.h>

#include <engine/math.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

inline constexpr std::size_t kMaxJsonFileBytes = 1 << 20;
inline constexpr int kMaxJsonDepth = 16;
inline constexpr std::size_t kMaxJsonTextBytes = 4096;
inline constexpr std::size_t kMaxJsonListSize = 256;
inline constexpr float kMaxJsonMagnitude = 1e6f;

/// The bytes of the file at `path`, named `file` in messages. Throws DataError
/// "<file>: cannot open <path>" or "<file>: larger than … bytes".
std::string ReadDataFile(const std::string& path, const std::string& file);

/// Parses `text` of the file named `file`; throws DataError on bad JSON, nesting
/// too deep, a number out of a double's range, a text too long or a key given twice.
nlohmann::json ParseDataJson(std::string_view text, const std::string& file);

/// At most a few dozen bytes of `text`, cut at a character boundary, "…" marking a cut.
std::string Excerpt(std::string_view text);

/// Checked access to one parsed file: each getter checks kind, range and
/// finiteness and throws DataError naming the file and the field's path
/// ("levels[2].finish").
class JsonReader {
public:
    /// Parses `text`; `file` names it in every message. Throws DataError.
    JsonReader(std::string_view text, std::string file);

    const nlohmann::json& Root() const { return root_; }

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

    /// The member `key` of `obj`, whose path is `path`; fails when missing.
    const nlohmann::json& Member(const nlohmann::json& obj, const std::string& path, const char* key) const;
    /// The member `key` of `obj`, or null when absent.
    const nlohmann::json* Optional(const nlohmann::json& obj, const char* key) const;
    /// Fails on the first member of `obj` that is not one of `known`.
    void OnlyKnown(const nlohmann::json& obj, const std::string& path, std::initializer_list<const char*> known,
                   const char* problem = "unknown field") const;

    /// A finite number within ±kMaxJsonMagnitude.
    float Number(const nlohmann::json& v, const std::string& path) const;
    /// The same at the precision it was written in, for a range with an open
    /// end: 10.0000001 is past 10 though its nearest float is 10.
    double NumberAsWritten(const nlohmann::json& v, const std::string& path) const;
    /// A finite number in [lo, hi].
    float Number(const nlohmann::json& v, const std::string& path, float lo, float hi) const;
    /// A whole number (written without fraction or exponent) in [lo, hi].
    int Int(const nlohmann::json& v, const std::string& path, int lo, int hi) const;
    bool Bool(const nlohmann::json& v, const std::string& path) const;
    /// A text of at most `maxBytes` bytes.
    std::string Text(const nlohmann::json& v, const std::string& path, std::size_t maxBytes = 256) const;
    /// A list of at most `maxSize` entries.
    const nlohmann::json& Array(const nlohmann::json& v, const std::string& path,
                                std::size_t maxSize = kMaxJsonListSize) const;
    const nlohmann::json& Object(const nlohmann::json& v, const std::string& path) const;
    /// A list of 3 numbers, each within ±kMaxJsonMagnitude.
    engine::Vec3 Vec3(const nlohmann::json& v, const std::string& path) const;
    /// A list of 3 numbers, each in [lo, hi].
    engine::Vec3 Vec3(const nlohmann::json& v, const std::string& path, float lo, float hi) const;
    /// A list of 3 or 4 channels, each in [0, 1].
    engine::Color Color(const nlohmann::json& v, const std::string& path) const;

    static std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
    static std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }
    /// The kind of `v` and, for a scalar, a short excerpt of it: `"wide"`, `1.5`, `a list`.
    static std::string Describe(const nlohmann::json& v);

private:
    double CheckedNumber(const nlohmann::json& v, const std::string& path, double lo, double hi) const;

    std::string file_;
    nlohmann::json root_;
};

}  // namespace game
