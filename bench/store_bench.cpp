// The progress store on a real file: what a frame that commits 20 changed
// keys pays for it (one transaction, synced to the disk before it returns),
// and what opening a store of a few hundred keys costs, integrity check
// included. The file lives in $MOTOBRAWL_BENCH_DIR, else in /tmp; the sync
// costs what that disk makes it cost.

#include <engine/store.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark, removed with it.
struct BenchDir {
    BenchDir() {
        const char* base = std::getenv("MOTOBRAWL_BENCH_DIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/store_bench.XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~BenchDir() { fs::remove_all(path); }
    std::string File() const { return path + "/progress.db"; }
    std::string path;
};

void BM_CommitOfTwentyChangedKeys(benchmark::State& state) {
    BenchDir dir;
    engine::Store store(dir.File());
    std::string keys[20];
    for (int i = 0; i < 20; ++i) keys[i] = "maxLevelCount" + std::to_string(i + 1);
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (const std::string& key : keys) store.SetInt(key, round);
        if (!store.Commit()) state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_CommitOfTwentyChangedKeys)->Unit(benchmark::kMillisecond);

void BM_OpenOfAStoreOfFourHundredKeys(benchmark::State& state) {
    BenchDir dir;
    {
        engine::Store store(dir.File());
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
        store.Commit();
    }
    for (auto _ : state) {
        engine::Store store(dir.File());
        if (!store.MovedAsidePath().empty() || store.Entries().size() != 400) state.SkipWithError("store not read");
    }
}
BENCHMARK(BM_OpenOfAStoreOfFourHundredKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
