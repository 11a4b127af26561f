// Moving a broken SQLite file aside: shared by the progress store and the
// game's service databases, which answer a damaged file the same way.

#include <engine/log.h>
#include <engine/store.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Renames without ever replacing an existing file. Filesystems that cannot
// rename atomically without replacing get a check first. The store is the only
// writer of its folder, and so is each service with its own database: the gap
// between check and rename is harmless.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    if (FileExists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string MoveAside(const std::string& path, std::string& error) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;

    for (int n = 0; n < 1000; ++n) {
        std::string target = n == 0 ? base : fmt::format("{}-{}", base, n);
        // The side files follow the main file's new name, so that name must be
        // free for them too.
        if (FileExists(target + "-wal") || FileExists(target + "-journal")) continue;
        if (!RenameNoReplace(path, target)) {
            if (errno == EEXIST) continue;
            error = std::strerror(errno);
            return {};
        }
        // The WAL and a rollback journal hold pages of the broken file: they go
        // with it, both to keep what can be recovered and so that the fresh
        // file does not pick them up. The shared-memory file is only an index
        // SQLite rebuilds from the WAL.
        for (const char* side : {"-wal", "-journal"}) {
            if (FileExists(path + side) && !RenameNoReplace(path + side, target + side)) {
                error = fmt::format("{} stayed: {}", path + side, std::strerror(errno));
                return target;
            }
        }
        std::remove((path + "-shm").c_str());
        return target;
    }
    error = "no free name to move it to";
    return {};
}

}  // namespace engine
