#include "store_command.h"

#include "data_dir.h"

#include <engine/store.h>

#include <fmt/format.h>

#include <charconv>
#include <ostream>
#include <string_view>

namespace app {
namespace {

// `store list` prints one line per key with its fields between tabs, so
// these four are written as escapes wherever a key or text holds them.
std::string EscapeField(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

/// Why `text` cannot be stored as a `what` ("key", "text"), or an empty string.
std::string FindControlCharacter(const char* what, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return fmt::format("the {} holds the control character 0x{:02x}; keys and texts hold none", what, byte);
    }
    return {};
}

/// Why `command` (a set) cannot be stored, or an empty string; `intValue` gets an int's value.
std::string CheckSet(const StoreCommand& command, int32_t& intValue) {
    if (command.key.empty()) return "the key must not be empty";
    // What is stored stays printable as one line of store list.
    if (std::string problem = FindControlCharacter("key", command.key); !problem.empty()) return problem;
    if (command.type == "text") return FindControlCharacter("text", command.value);
    const std::string& text = command.value;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), intValue);
    if (ec != std::errc() || end != text.data() + text.size()) return "\"" + text + "\" is not a 32-bit integer";
    return {};
}

void PrintValue(std::ostream& out, const engine::Store::Value& value) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) out << *i;
    else out << std::get<std::string>(value);
}

int Set(const StoreCommand& command, std::ostream& err) {
    int32_t intValue = 0;
    if (std::string problem = CheckSet(command, intValue); !problem.empty()) {
        err << "store set: " << problem << "\n";
        return kExitUsage;
    }
    std::string error;
    if (!CreateDataDir(command.dataDir, error)) {
        err << error << "\n";
        return kExitFailure;
    }
    engine::Store store(ProgressStorePath(command.dataDir));
    // A store that lives in memory would take the change only to drop it.
    if (!store.SaveError().empty()) {
        err << "store: " << store.Path() << ": " << store.SaveError() << "\n";
        return kExitFailure;
    }
    if (command.type == "int") store.SetInt(command.key, intValue);
    else store.SetString(command.key, command.value);
    if (!store.Commit()) {
        err << "store set: " << store.Path() << " could not be written (" << store.SaveError() << ")\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int RunStoreCommand(const StoreCommand& command, std::ostream& out, std::ostream& err) {
    if (command.action == StoreAction::Set) return Set(command, err);

    // Reading makes nothing: a mistyped folder is an error, not an empty store.
    const std::string path = ProgressStorePath(command.dataDir);
    std::string error;
    if (!FindDataFile(command.dataDir, path, error)) {
        err << "store: " << error << "\n";
        return kExitFailure;
    }
    const engine::Store store(path, engine::StoreAccess::ReadOnly);
    if (!store.SaveError().empty()) {
        err << "store: " << store.Path() << ": " << store.SaveError() << "\n";
        return kExitFailure;
    }
    if (command.action == StoreAction::List) {
        for (const auto& [key, value] : store.Entries()) {
            const std::string* text = std::get_if<std::string>(&value);
            const std::string shown = text ? EscapeField(*text) : std::to_string(std::get<int32_t>(value));
            out << EscapeField(key) << '\t' << (text ? "text" : "int") << '\t' << shown << '\n';
        }
        return kExitOk;
    }
    for (const auto& [key, value] : store.Entries()) {
        if (key != command.key) continue;
        PrintValue(out, value);
        out << '\n';
        return kExitOk;
    }
    err << "store get: no key \"" << command.key << "\" in " << store.Path() << "\n";
    return kExitFailure;
}

}  // namespace app
