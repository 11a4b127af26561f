#include "store_command.h"

#include "data_dir.h"

#include <engine/store.h>

#include <charconv>
#include <ostream>

namespace app {
namespace {

void PrintValue(std::ostream& out, const engine::Store::Value& value) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) out << *i;
    else out << std::get<std::string>(value);
}

}  // namespace

int RunStoreCommand(const StoreCommand& command, std::ostream& out, std::ostream& err) {
    int32_t intValue = 0;
    if (command.action == StoreAction::Set && command.type == "int") {
        const std::string& text = command.value;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), intValue);
        if (ec != std::errc() || end != text.data() + text.size()) {
            err << "store set: \"" << text << "\" is not a 32-bit integer\n";
            return kExitUsage;
        }
    }
    std::string error;
    if (!CreateDataDir(command.dataDir, error)) {
        err << error << "\n";
        return kExitFailure;
    }

    engine::Store store(ProgressStorePath(command.dataDir));
    // A store that lives in memory would answer every command with nothing
    // and take every change only to drop it.
    if (!store.SaveError().empty()) {
        err << "store: " << store.Path() << ": " << store.SaveError() << "\n";
        return kExitFailure;
    }
    switch (command.action) {
        case StoreAction::List:
            for (const auto& [key, value] : store.Entries()) {
                out << key << '\t' << (std::holds_alternative<int32_t>(value) ? "int" : "text") << '\t';
                PrintValue(out, value);
                out << '\n';
            }
            return kExitOk;
        case StoreAction::Get:
            for (const auto& [key, value] : store.Entries()) {
                if (key != command.key) continue;
                PrintValue(out, value);
                out << '\n';
                return kExitOk;
            }
            err << "store get: no key \"" << command.key << "\" in " << store.Path() << "\n";
            return kExitFailure;
        case StoreAction::Set:
            if (command.type == "int") store.SetInt(command.key, intValue);
            else store.SetString(command.key, command.value);
            if (!store.Commit()) {
                err << "store set: " << store.Path() << " could not be written (" << store.SaveError() << ")\n";
                return kExitFailure;
            }
            return kExitOk;
    }
    return kExitFailure;
}

}  // namespace app
