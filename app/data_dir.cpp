#include "data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

std::string DefaultDataDir(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/motobrawl";
    return std::string(home ? home : "") + "/.local/share/motobrawl";
}

std::string DefaultDataDir() {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
    }
    return DefaultDataDir(std::getenv("XDG_DATA_HOME"), home);
}

bool CreateDataDir(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the data folder " + dir + ": " + ec.message();
        return false;
    }
    return true;
}

bool FindDataFile(const std::string& dir, const std::string& file, std::string& error) {
    // The system's reason, when it says more than that the path is missing.
    auto why = [](const std::error_code& ec) {
        return ec && ec != std::errc::no_such_file_or_directory ? " (" + ec.message() + ")" : std::string();
    };
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "no data folder " + dir + why(ec);
        return false;
    }
    // A folder in the file's place is found here and refused, with its reason, by what opens it.
    if (!std::filesystem::exists(file, ec)) {
        error = file + ": no such file" + why(ec);
        return false;
    }
    return true;
}

std::string ProgressStorePath(const std::string& dataDir) { return dataDir + "/progress.db"; }

std::string SettingsPath(const std::string& dataDir) { return dataDir + "/settings.json"; }

std::string LogFilePath(const std::string& dataDir) { return dataDir + "/game.log"; }

std::string AnalyticsPath(const std::string& dataDir) { return dataDir + "/analytics.db"; }

std::string GameServicesPath(const std::string& dataDir) { return dataDir + "/services.db"; }

}  // namespace app
