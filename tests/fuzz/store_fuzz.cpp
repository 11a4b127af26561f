// The progress store's open path on any bytes as its database file: it opens
// (moving a broken file aside) or falls back to memory, never crashes, and a
// store it opened takes a write and reads it back.

#include "fuzz_dir.h"

#include <engine/log.h>
#include <engine/store.h>

#include <cstdlib>

namespace {

std::filesystem::path dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = fuzz::OwnDir("store");
    // Every broken file logs a line; millions of them would only slow the run.
    engine::InitLog("", engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = dir / "progress.db";
    fuzz::WriteFile(path, data, size);
    {
        engine::Store store(path.string());
        for (const auto& [key, value] : store.Entries()) (void)store.HasKey(key);
        store.SetInt("FuzzKey", 7);
        store.Commit();
        if (store.GetInt("FuzzKey") != 7) std::abort();
    }
    // Moved-aside copies and side files must not pile up across runs.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
    return 0;
}
