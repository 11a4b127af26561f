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

std::string ProgressStorePath(const std::string& dataDir) { return dataDir + "/progress.db"; }

std::string SettingsPath(const std::string& dataDir) { return dataDir + "/settings.json"; }

std::string LogFilePath(const std::string& dataDir) { return dataDir + "/game.log"; }

std::string AnalyticsPath(const std::string& dataDir) { return dataDir + "/analytics.db"; }

std::string GameServicesPath(const std::string& dataDir) { return dataDir + "/services.db"; }

}  // namespace app
