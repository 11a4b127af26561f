// The progress store: what reads yield, what reaches the file and when, and
// how it lives through killed processes, broken files and refused writes.

#include <engine/log.h>
#include <engine/store.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::Store;

namespace {

using Entries = std::vector<std::pair<std::string, Store::Value>>;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// Runs `body` in a child process and returns its wait status. The child never
// returns into the test runner.
int RunInChild(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// What a game frame does before the process is killed: writes, a commit at the
// end of the frame, then writes of the next frame that never get committed.
void CommitThenDie(const std::string& path, const Entries& committed, const Entries& lost) {
    Store store(path);
    auto apply = [&store](const Entries& writes) {
        for (const auto& [key, value] : writes) {
            if (const int32_t* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
            else store.SetString(key, std::get<std::string>(value));
        }
    };
    apply(committed);
    if (!store.Commit()) _exit(2);
    apply(lost);
    raise(SIGKILL);
}

class StoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/store_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/progress.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string dir_;
    std::string path_;
};

// ---------------------------------------------------------------------------
// What reads yield

struct Write {
    std::string key;
    Store::Value value;
};

struct Read {
    const char* what;
    std::string key;
    int32_t intDefault;
    int32_t expectedInt;
    const char* textDefault;
    std::string expectedText;
    bool present;
};

using namespace std::string_literals;

// Applied in order, so later writes replace earlier ones.
const Write kWrites[] = {
    {"TotalMoney", 100},
    {"TotalMoney", 250},
    {"CarUnlocked1", "true"s},
    {"SelWep", 0},
    {"switched", 5},
    {"switched", "five"s},
    {"popUp", 1},
    {"IsGotWelcomeGift", ""s},
    {"'; DROP TABLE kv; --", 7},
    {"Robert'); DELETE FROM kv WHERE ('1'='1", "quoted \" and ' text"s},
    {"nul\0inside"s, 3},
    {"min", INT32_MIN},
    {"max", INT32_MAX},
    {"Süper Bike ✓", "ünïcode ✓"s},
    {"", "empty key"s},
};

const Read kReads[] = {
    {"absent int and text", "Kill", 0, 0, nullptr, "", false},
    {"absent with explicit defaults", "LastShownMGIndex", -1, -1, "false", "false", false},
    {"overwritten int", "TotalMoney", 0, 250, nullptr, "", true},
    {"text read as text; int read yields default", "CarUnlocked1", 9, 9, nullptr, "true", true},
    {"int 0 is present", "SelWep", 1, 0, "x", "x", true},
    {"int replaced by a text", "switched", -3, -3, nullptr, "five", true},
    {"exact key", "popUp", 0, 1, nullptr, "", true},
    {"other letter case is another key", "popup", 0, 0, nullptr, "", false},
    {"trailing space is another key", "popUp ", 0, 0, nullptr, "", false},
    {"empty text is present, not the default", "IsGotWelcomeGift", 0, 0, "false", "", true},
    {"SQL in a key", "'; DROP TABLE kv; --", 0, 7, nullptr, "", true},
    {"quotes in key and value", "Robert'); DELETE FROM kv WHERE ('1'='1", 0, 0, nullptr, "quoted \" and ' text", true},
    {"NUL inside a key", "nul\0inside"s, 0, 3, nullptr, "", true},
    {"key cut at the NUL is another key", "nul", 0, 0, nullptr, "", false},
    {"smallest int", "min", 0, INT32_MIN, nullptr, "", true},
    {"largest int", "max", 0, INT32_MAX, nullptr, "", true},
    {"unicode key and value", "Süper Bike ✓", 0, 0, nullptr, "ünïcode ✓", true},
    {"empty key", "", 0, 0, nullptr, "empty key", true},
};

void ApplyWrites(Store& store) {
    for (const Write& w : kWrites) {
        if (const int32_t* i = std::get_if<int32_t>(&w.value)) store.SetInt(w.key, *i);
        else store.SetString(w.key, std::get<std::string>(w.value));
    }
}

void ExpectReads(const Store& store, const char* flavour) {
    for (const Read& r : kReads) {
        SCOPED_TRACE(std::string(flavour) + ": " + r.what);
        EXPECT_EQ(store.GetInt(r.key, r.intDefault), r.expectedInt);
        if (r.textDefault) EXPECT_EQ(store.GetString(r.key, r.textDefault), r.expectedText);
        else EXPECT_EQ(store.GetString(r.key), r.expectedText);
        EXPECT_EQ(store.HasKey(r.key), r.present);
    }
}

TEST(StoreReads, FollowTheTableInMemory) {
    Store store;
    ApplyWrites(store);
    ExpectReads(store, "in memory");
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_TRUE(store.Commit());
    EXPECT_TRUE(store.Path().empty());
}

TEST_F(StoreFile, ReadsFollowTheTableBeforeAndAfterTheFile) {
    Entries written;
    {
        Store store(path_);
        ApplyWrites(store);
        ExpectReads(store, "before commit");
        ASSERT_TRUE(store.Commit());
        ExpectReads(store, "after commit");
        written = store.Entries();
    }
    Store reopened(path_);
    ExpectReads(reopened, "reopened");
    EXPECT_EQ(reopened.Entries(), written);
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
}

TEST(StoreEntries, AreSortedByKeyWithTheLatestValue) {
    Store store;
    store.SetInt("b", 1);
    store.SetString("a", "x");
    store.SetInt("c", 3);
    store.SetInt("b", 2);
    EXPECT_EQ(store.Entries(), (Entries{{"a", "x"s}, {"b", 2}, {"c", 3}}));
}

// ---------------------------------------------------------------------------
// What reaches the file

// Frames of the WAL file: each commit appends at least one, so twenty commits
// of one write each would append at least twenty.
int64_t WalFrames(const std::string& dbPath) {
    std::error_code error;
    auto size = static_cast<int64_t>(fs::file_size(dbPath + "-wal", error));
    return error || size < 32 ? 0 : (size - 32) / (24 + 4096);
}

TEST_F(StoreFile, TwentyWritesAreOneCommitAndSurviveReopening) {
    Entries written;
    {
        Store store(path_);
        ASSERT_EQ(store.Path(), path_);
        const int64_t framesBefore = WalFrames(path_);
        for (int i = 1; i <= 10; ++i) store.SetInt("maxLevelCount" + std::to_string(i), i * 3);
        for (int i = 1; i <= 10; ++i) store.SetString("CarUnlocked" + std::to_string(i), "true");
        EXPECT_TRUE(store.HasPendingChanges());
        ASSERT_TRUE(store.Commit());
        EXPECT_FALSE(store.HasPendingChanges());
        EXPECT_LE(WalFrames(path_) - framesBefore, 2);
        // Nothing new to write: the next frame's commit has nothing to do.
        EXPECT_TRUE(store.Commit());
        written = store.Entries();
        ASSERT_EQ(written.size(), 20u);
    }
    Store reopened(path_);
    EXPECT_EQ(reopened.Entries(), written);
    EXPECT_FALSE(reopened.HasPendingChanges());
}

TEST_F(StoreFile, ClosingCommitsWhatIsPending) {
    {
        Store store(path_);
        store.SetInt("SessionCount", 4);
    }
    EXPECT_EQ(Store(path_).GetInt("SessionCount"), 4);
}

TEST_F(StoreFile, AKilledProcessKeepsExactlyWhatItCommitted) {
    const Entries committed = {{"TotalMoney", 1200}, {"LevelsUnlocked", 3}, {"CarUnlocked2", "true"s}};
    const Entries lost = {{"TotalMoney", 0}, {"SelectedLevel", 2}, {"CarUnlocked3", "true"s}};
    int status = RunInChild([&] { CommitThenDie(path_, committed, lost); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    Store reopened(path_);
    Entries expected = committed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reopened.Entries(), expected);
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
}

// ---------------------------------------------------------------------------
// Broken files

struct BrokenFile {
    const char* what;
    std::function<std::string(const std::string& path)> make;
};

// A real store file whose pages after the first were overwritten: the header
// reads fine and the damage only shows when the rows are read.
std::string DamagedStore(const std::string& path) {
    {
        Store store(path);
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
        store.Commit();
    }
    std::string bytes = ReadFile(path);
    EXPECT_GT(bytes.size(), 3 * 4096u);
    std::string noise = RandomBytes(bytes.size() - 4096, 7);
    bytes.replace(4096, noise.size(), noise);
    return bytes;
}

// A real store whose rows read fine but whose list of free pages, left when a
// long text was replaced by a short one, is overwritten: the damage would only
// show when a later commit takes a free page.
std::string DamagedFreeList(const std::string& path) {
    {
        Store store(path);
        store.SetString("SavedText", std::string(64 * 1024, 't'));
        store.Commit();
        store.SetString("SavedText", "short");
        store.Commit();
    }
    std::string bytes = ReadFile(path);
    auto byteAt = [&bytes](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const uint32_t pageSize = byteAt(16) << 8 | byteAt(17);
    const uint32_t trunk = byteAt(32) << 24 | byteAt(33) << 16 | byteAt(34) << 8 | byteAt(35);
    EXPECT_GT(trunk, 1u);
    EXPECT_LE(size_t(trunk) * pageSize, bytes.size());
    bytes.replace(size_t(trunk - 1) * pageSize, pageSize, RandomBytes(pageSize, 8));
    return bytes;
}

// Runs `sql` on a new SQLite file at `path` and returns its bytes.
std::string SqliteFile(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    std::string bytes = ReadFile(path);
    fs::remove(path);
    return bytes;
}

// A real store in which one key's bytes were changed so that the rows are out
// of key order: every page reads fine, and only the full integrity check sees
// it. Left in place, a later write of that key would add a second row.
std::string KeysOutOfOrder(const std::string& path) {
    {
        Store store(path);
        for (int i = 0; i < 300; ++i) store.SetInt(fmt::format("key{:03}", i), i);
        store.Commit();
    }
    std::string bytes = ReadFile(path);
    const size_t at = bytes.find("key150");
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, 6, "key999");
    return bytes;
}

const BrokenFile kBrokenFiles[] = {
    {"random bytes", [](const std::string&) { return RandomBytes(10000, 1); }},
    {"a text file", [](const std::string&) { return "TotalMoney=100\nLevelsUnlocked=3\n"s; }},
    {"a database header over noise",
     [](const std::string&) { return "SQLite format 3\0"s + RandomBytes(8192 - 16, 2); }},
    {"a store with damaged pages", DamagedStore},
    {"a store with a damaged free list", DamagedFreeList},
    {"a store with keys out of order", KeysOutOfOrder},
    {"a kv table without its primary key",
     [](const std::string& path) {
         return SqliteFile(path,
                           "CREATE TABLE kv(key TEXT NOT NULL, kind INTEGER NOT NULL, int_value INTEGER, text_value TEXT);"
                           "INSERT INTO kv VALUES('TotalMoney', 0, 300, NULL), ('TotalMoney', 0, 600, NULL);");
     }},
    {"another program's database",
     [](const std::string& path) {
         return SqliteFile(path, "CREATE TABLE contacts(name TEXT, phone TEXT); INSERT INTO contacts VALUES('a', '1');");
     }},
    {"the store's table beside another one",
     [](const std::string& path) {
         return SqliteFile(path,
                           "CREATE TABLE kv( key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
                           " int_value INTEGER, text_value TEXT) WITHOUT ROWID;"
                           "CREATE TABLE notes(text TEXT);");
     }},
    {"the store's table with an index of its own",
     [](const std::string& path) {
         return SqliteFile(path,
                           "CREATE TABLE kv( key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
                           " int_value INTEGER, text_value TEXT) WITHOUT ROWID;"
                           "CREATE INDEX by_value ON kv(int_value);");
     }},
};

TEST_F(StoreFile, ABrokenFileIsMovedAsideAndAFreshStoreStarts) {
    for (const BrokenFile& broken : kBrokenFiles) {
        SCOPED_TRACE(broken.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string bytes = broken.make(path_);
        WriteFile(path_, bytes);

        LogCapture log;
        std::string movedAside;
        {
            Store store(path_);
            EXPECT_TRUE(store.Entries().empty());
            movedAside = store.MovedAsidePath();
            ASSERT_EQ(movedAside.rfind(path_ + ".corrupt-", 0), 0u) << movedAside;
            EXPECT_EQ(ReadFile(movedAside), bytes);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(path_));

            store.SetInt("TotalMoney", 40);
            EXPECT_TRUE(store.Commit());
        }
        Store reopened(path_);
        EXPECT_EQ(reopened.GetInt("TotalMoney"), 40);
        EXPECT_TRUE(reopened.MovedAsidePath().empty());
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST_F(StoreFile, LaterBrokenStartsNeverOverwriteAnEarlierMovedAsideFile) {
    // Starts within the same second get the same time stamp, so this also
    // takes the numbered names.
    std::vector<std::pair<std::string, std::string>> moved;  // name, bytes
    for (unsigned round = 0; round < 3; ++round) {
        std::string bytes = RandomBytes(5000, 100 + round);
        WriteFile(path_, bytes);
        Store store(path_);
        ASSERT_FALSE(store.MovedAsidePath().empty());
        moved.emplace_back(store.MovedAsidePath(), bytes);
    }
    for (size_t i = 0; i < moved.size(); ++i) {
        SCOPED_TRACE(moved[i].first);
        EXPECT_EQ(ReadFile(moved[i].first), moved[i].second);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(moved[i].first, moved[j].first);
    }
}

TEST_F(StoreFile, TheWalOfABrokenFileGoesWithIt) {
    // A store killed after a commit that only touched its rows' page: that
    // commit lives in the WAL alone. Then the main file's header is damaged.
    const std::string other = dir_ + "/other.db";
    {
        Store store(other);
        store.SetInt("ghost", 1);
    }
    int status = RunInChild([&] { CommitThenDie(other, {{"ghost", 2}}, {}); });
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string main = ReadFile(other);
    main.replace(0, 16, RandomBytes(16, 4));
    const std::string wal = ReadFile(other + "-wal");
    ASSERT_FALSE(wal.empty());
    WriteFile(path_, main);
    WriteFile(path_ + "-wal", wal);

    std::string movedAside;
    {
        Store store(path_);
        movedAside = store.MovedAsidePath();
        ASSERT_FALSE(movedAside.empty());
        EXPECT_TRUE(store.Entries().empty());
        EXPECT_EQ(ReadFile(movedAside), main);
        EXPECT_EQ(ReadFile(movedAside + "-wal"), wal);
    }
    // The pair moved aside still holds the last commit once the header is mended.
    std::string mended = ReadFile(movedAside);
    mended.replace(0, 16, ReadFile(other).substr(0, 16));
    WriteFile(movedAside, mended);
    EXPECT_EQ(Store(movedAside).GetInt("ghost"), 2);
}

// ---------------------------------------------------------------------------
// Refused writes

TEST_F(StoreFile, AFileThatCannotBeOpenedLeavesAStoreInMemory) {
    // A path below a plain file cannot be created, even by root.
    const std::string blocker = dir_ + "/data";
    WriteFile(blocker, "not a folder");
    const std::string path = blocker + "/progress.db";

    LogCapture log;
    Store store(path);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(path));
    EXPECT_TRUE(store.MovedAsidePath().empty());

    store.SetInt("TotalMoney", 75);
    EXPECT_EQ(store.GetInt("TotalMoney"), 75);
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(ReadFile(blocker), "not a folder");
}

// A disk that refuses writes. Tests run as root, whom file modes do not stop,
// so the refusal comes from the kernel: a file size limit on the process, or
// a small filesystem of the test's own.
struct RefusingDisk {
    /// Prepares `dir`; false when this machine does not allow it.
    std::function<bool(const std::string& dir)> prepare;
    std::function<void()> refuse;
    std::function<void()> allow;
};

// What the store did while the disk refused its writes, found in a child
// process so that the refusal ends with it.
struct RefusedCommitReport {
    bool prepared = false;
    bool firstCommit = true, secondCommit = true, pendingWhileRefused = false, readableWhileRefused = false;
    int errorLinesWhileRefused = 0;
    bool saveErrorWhileRefused = false, saveErrorAfterRetry = true;
    bool retryCommit = false, pendingAfterRetry = true;
    int linesAfterRetry = 0;
    bool reopenedHasAll = false;
};

RefusedCommitReport RunRefusedCommit(const std::string& dir, const RefusingDisk& disk) {
    RefusedCommitReport report;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return report;
    RunInChild([&] {
        auto send = [&] {
            if (write(pipeFds[1], &report, sizeof report) != sizeof report) _exit(3);
        };
        if (!disk.prepare(dir)) return send();
        report.prepared = true;
        const std::string path = dir + "/progress.db", big(1024 * 1024, 'b');
        Store store(path);
        store.SetInt("LevelsUnlocked", 2);
        if (!store.Commit()) return send();

        LogCapture log;
        disk.refuse();
        store.SetString("big", big);
        store.SetInt("TotalMoney", 500);
        report.firstCommit = store.Commit();
        report.secondCommit = store.Commit();
        report.pendingWhileRefused = store.HasPendingChanges();
        report.readableWhileRefused = store.GetInt("TotalMoney") == 500 && store.GetString("big") == big &&
                                      store.GetInt("LevelsUnlocked") == 2;
        report.errorLinesWhileRefused = log.Count(path);
        report.saveErrorWhileRefused = !store.SaveError().empty();

        disk.allow();
        report.retryCommit = store.Commit();
        report.pendingAfterRetry = store.HasPendingChanges();
        report.saveErrorAfterRetry = !store.SaveError().empty();
        report.linesAfterRetry = static_cast<int>(log.Lines().size());
        Store reopened(path);
        report.reopenedHasAll = reopened.GetString("big") == big && reopened.GetInt("TotalMoney") == 500 &&
                                reopened.GetInt("LevelsUnlocked") == 2;
        send();
    });
    close(pipeFds[1]);
    if (read(pipeFds[0], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) report = {};
    close(pipeFds[0]);
    return report;
}

void ExpectRefusedThenRetried(const RefusedCommitReport& report) {
    EXPECT_FALSE(report.firstCommit);
    EXPECT_FALSE(report.secondCommit);
    EXPECT_TRUE(report.pendingWhileRefused);
    EXPECT_TRUE(report.readableWhileRefused);
    EXPECT_EQ(report.errorLinesWhileRefused, 1);
    EXPECT_TRUE(report.saveErrorWhileRefused);
    EXPECT_TRUE(report.retryCommit);
    EXPECT_FALSE(report.saveErrorAfterRetry);
    EXPECT_FALSE(report.pendingAfterRetry);
    // The error line and one line saying commits work again.
    EXPECT_EQ(report.linesAfterRetry, 2);
    EXPECT_TRUE(report.reopenedHasAll);
}

TEST_F(StoreFile, ACommitPastTheFileSizeLimitIsRetriedAtTheNextCommit) {
    rlimit saved{};
    RefusingDisk disk{
        [&](const std::string&) {
            // Past the limit writes fail instead of raising the signal.
            signal(SIGXFSZ, SIG_IGN);
            return getrlimit(RLIMIT_FSIZE, &saved) == 0;
        },
        [&] {
            rlimit limited = saved;
            limited.rlim_cur = 128 * 1024;
            setrlimit(RLIMIT_FSIZE, &limited);
        },
        [&] { setrlimit(RLIMIT_FSIZE, &saved); },
    };
    RefusedCommitReport report = RunRefusedCommit(dir_, disk);
    ASSERT_TRUE(report.prepared);
    ExpectRefusedThenRetried(report);
}

TEST_F(StoreFile, ACommitOnAFullDiskIsRetriedAtTheNextCommit) {
    // A 512 KiB filesystem over the test's folder, seen only by the child;
    // growing it is the player freeing space.
    RefusingDisk disk{
        [](const std::string& dir) {
            return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k") == 0;
        },
        [] {},
        [this] { mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT, "size=16m"); },
    };
    RefusedCommitReport report = RunRefusedCommit(dir_, disk);
    if (!report.prepared) GTEST_SKIP() << "this machine does not allow a private filesystem";
    ExpectRefusedThenRetried(report);
}

// What the store did with a file in a folder that refused writes, found in a
// child process whose private mounts end with it.
struct ReadOnlyFolderReport {
    bool prepared = false;
    bool valuesRead = false, saveErrorWhileRefused = false, commitWhileRefused = true;
    bool committedOnceWritable = false, saveErrorAfter = true, reopenedHasAll = false;
    int commitsUntilWritten = 0;
};

TEST_F(StoreFile, AFileInAFolderThatRefusesWritesIsReadAndWrittenOnceTheFolderTakesWrites) {
    ReadOnlyFolderReport report;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    RunInChild([&] {
        auto send = [&] {
            if (write(pipeFds[1], &report, sizeof report) != sizeof report) _exit(3);
        };
        {
            Store first(path_);
            first.SetInt("TotalMoney", 3900);
            first.SetInt("LevelsUnlocked", 8);
            if (!first.Commit()) return send();
        }
        // The folder mounted over itself read-only: even root cannot write there.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return send();
        report.prepared = true;
        LogCapture log;
        Store store(path_);
        report.valuesRead = store.GetInt("TotalMoney") == 3900 && store.GetInt("LevelsUnlocked") == 8;
        report.saveErrorWhileRefused = !store.SaveError().empty();
        store.SetInt("TotalMoney", 4200);
        report.commitWhileRefused = store.Commit();

        mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr);
        for (int i = 1; i <= 200 && !report.committedOnceWritable; ++i) {
            report.committedOnceWritable = store.Commit();
            report.commitsUntilWritten = i;
        }
        report.saveErrorAfter = !store.SaveError().empty();
        Store reopened(path_);
        report.reopenedHasAll = reopened.GetInt("TotalMoney") == 4200 && reopened.GetInt("LevelsUnlocked") == 8;
        send();
    });
    close(pipeFds[1]);
    if (read(pipeFds[0], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) report = {};
    close(pipeFds[0]);
    if (!report.prepared) GTEST_SKIP() << "this machine does not allow a private read-only mount";
    EXPECT_TRUE(report.valuesRead) << "the player's progress is shown";
    EXPECT_TRUE(report.saveErrorWhileRefused);
    EXPECT_FALSE(report.commitWhileRefused);
    EXPECT_TRUE(report.committedOnceWritable);
    EXPECT_LE(report.commitsUntilWritten, 61) << "tried again about once a second of frames";
    EXPECT_FALSE(report.saveErrorAfter);
    EXPECT_TRUE(report.reopenedHasAll);
}

// ---------------------------------------------------------------------------
// Durability: a commit that returned is on the disk

// Wraps SQLite's default file layer to count the syncs it asks of the disk:
// a commit that survives a power cut has synced its journal before returning.
class SyncCounter {
public:
    SyncCounter() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "sync-counter";
        vfs_.szOsFile = base_->szOsFile + static_cast<int>(sizeof(File));
        vfs_.pAppData = this;
        vfs_.xOpen = Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCounter() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    int syncs = 0;

private:
    // The base layer's file sits right after our header in the same block.
    struct File {
        sqlite3_file header;
        SyncCounter* owner;
        sqlite3_io_methods methods;
        sqlite3_file* Base() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<SyncCounter*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->owner = self;
        int rc = self->base_->xOpen(self->base_, name, f->Base(), flags, outFlags);
        if (rc != SQLITE_OK || !f->Base()->pMethods) {
            f->header.pMethods = nullptr;
            return rc;
        }
        f->methods = *f->Base()->pMethods;
        // Version 2 carries the shared memory WAL needs; memory mapping (3) is left out.
        f->methods.iVersion = std::min(f->methods.iVersion, 2);
        f->methods.xClose = [](sqlite3_file* p) { return Base(p)->pMethods->xClose(Base(p)); };
        f->methods.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
            return Base(p)->pMethods->xRead(Base(p), b, n, o);
        };
        f->methods.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
            return Base(p)->pMethods->xWrite(Base(p), b, n, o);
        };
        f->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 n) { return Base(p)->pMethods->xTruncate(Base(p), n); };
        f->methods.xSync = [](sqlite3_file* p, int flags) {
            ++reinterpret_cast<File*>(p)->owner->syncs;
            return Base(p)->pMethods->xSync(Base(p), flags);
        };
        f->methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* n) { return Base(p)->pMethods->xFileSize(Base(p), n); };
        f->methods.xLock = [](sqlite3_file* p, int l) { return Base(p)->pMethods->xLock(Base(p), l); };
        f->methods.xUnlock = [](sqlite3_file* p, int l) { return Base(p)->pMethods->xUnlock(Base(p), l); };
        f->methods.xCheckReservedLock = [](sqlite3_file* p, int* r) {
            return Base(p)->pMethods->xCheckReservedLock(Base(p), r);
        };
        f->methods.xFileControl = [](sqlite3_file* p, int op, void* a) {
            return Base(p)->pMethods->xFileControl(Base(p), op, a);
        };
        f->methods.xSectorSize = [](sqlite3_file* p) { return Base(p)->pMethods->xSectorSize(Base(p)); };
        f->methods.xDeviceCharacteristics = [](sqlite3_file* p) {
            return Base(p)->pMethods->xDeviceCharacteristics(Base(p));
        };
        f->methods.xShmMap = [](sqlite3_file* p, int page, int size, int extend, void volatile** out) {
            return Base(p)->pMethods->xShmMap(Base(p), page, size, extend, out);
        };
        f->methods.xShmLock = [](sqlite3_file* p, int offset, int n, int flags) {
            return Base(p)->pMethods->xShmLock(Base(p), offset, n, flags);
        };
        f->methods.xShmBarrier = [](sqlite3_file* p) { Base(p)->pMethods->xShmBarrier(Base(p)); };
        f->methods.xShmUnmap = [](sqlite3_file* p, int drop) { return Base(p)->pMethods->xShmUnmap(Base(p), drop); };
        f->header.pMethods = &f->methods;
        return SQLITE_OK;
    }
    static sqlite3_file* Base(sqlite3_file* p) { return reinterpret_cast<File*>(p)->Base(); }

    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
};

TEST_F(StoreFile, EveryCommitThatWritesIsSyncedBeforeItReturns) {
    SyncCounter counter;
    Store store(path_);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        store.SetInt("TotalMoney", 300 * round);
        store.SetInt("LevelsUnlocked", round + 1);
        const int before = counter.syncs;
        ASSERT_TRUE(store.Commit());
        EXPECT_GE(counter.syncs - before, 1);
    }
    // A frame that wrote nothing costs no sync.
    const int before = counter.syncs;
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(counter.syncs, before);
}

// ---------------------------------------------------------------------------
// The game's reads of numbers

struct NumberRead {
    const char* what;
    Store::Value stored;
    engine::IntRange range;
    int32_t expected;
    /// False when the value is set aside and the key removed.
    bool kept;
};

const engine::IntRange kAny{};
const engine::IntRange kCounts{0, INT32_MAX};
const engine::IntRange kLevels{1, 15};

const NumberRead kNumberReads[] = {
    {"an integer in range", 250, kCounts, 250, true},
    {"a decimal text", "5000"s, kCounts, 5000, true},
    {"a negative decimal text", "-12"s, kAny, -12, true},
    {"the largest integer as text", "2147483647"s, kAny, INT32_MAX, true},
    {"the smallest integer as text", "-2147483648"s, kAny, INT32_MIN, true},
    {"leading zeros are still decimal", "010"s, kAny, 10, true},
    {"a number past 32 bits as text", "2147483648"s, kAny, 7, false},
    {"a word", "true"s, kAny, 7, false},
    {"the empty text", ""s, kAny, 7, false},
    {"a plus sign", "+5"s, kAny, 7, false},
    {"blanks around", " 5"s, kAny, 7, false},
    {"trailing text", "5 coins"s, kAny, 7, false},
    {"hexadecimal", "0x10"s, kAny, 7, false},
    {"a fraction", "2.5"s, kAny, 7, false},
    {"an exponent", "5e3"s, kAny, 7, false},
    {"a negative balance", -40, kCounts, 7, false},
    {"a level below 1", INT32_MIN, kLevels, 7, false},
    {"a level past the last", 16, kLevels, 7, false},
    {"a decimal text out of range", "16"s, kLevels, 7, false},
};

TEST(StoreNumberReads, DecimalTextsCountAndAnythingElseIsSetAside) {
    for (const NumberRead& r : kNumberReads) {
        SCOPED_TRACE(r.what);
        Store store;
        if (const int32_t* i = std::get_if<int32_t>(&r.stored)) store.SetInt("Key", *i);
        else store.SetString("Key", std::get<std::string>(r.stored));
        LogCapture log;
        EXPECT_EQ(store.ReadInt("Key", 7, r.range), r.expected);
        EXPECT_EQ(store.HasKey("Key"), r.kept);
        if (r.kept) {
            // A read changes nothing: the next write stores the integer.
            EXPECT_EQ(store.Entries(), (Entries{{"Key", r.stored}}));
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_EQ(store.Entries(), (Entries{{"Key.invalid", r.stored}}));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("Key.invalid"));
        // Later reads yield the default quietly; a write starts the key over.
        EXPECT_EQ(store.ReadInt("Key", 3, r.range), 3);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    Store store;
    EXPECT_EQ(store.ReadInt("Absent", -1, kCounts), -1);
    EXPECT_FALSE(store.HasKey("Absent"));
}

TEST_F(StoreFile, ASetAsideValueIsGoneFromTheFileAndItsCopyStays) {
    {
        Store store(path_);
        store.SetString("TotalMoney", "lots");
        store.SetString("LevelsUnlocked", "4");
        ASSERT_TRUE(store.Commit());
    }
    {
        Store store(path_);
        EXPECT_EQ(store.ReadInt("TotalMoney", 0, kCounts), 0);
        EXPECT_EQ(store.ReadInt("LevelsUnlocked", 0, kCounts), 4);
        store.SetInt("LevelsUnlocked", store.ReadInt("LevelsUnlocked", 0, kCounts) + 1);
        ASSERT_TRUE(store.Commit());
    }
    Store reopened(path_);
    EXPECT_EQ(reopened.Entries(), (Entries{{"LevelsUnlocked", 5}, {"TotalMoney.invalid", "lots"s}}));
}

// Integers another program left in the file: SQLite holds 64 bits, the store 32.
TEST_F(StoreFile, IntegersPastThirtyTwoBitsAreNeverCutDown) {
    WriteFile(path_, SqliteFile(path_,
                                "CREATE TABLE kv( key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
                                " int_value INTEGER, text_value TEXT) WITHOUT ROWID;"
                                "INSERT INTO kv VALUES('TotalMoney', 0, 4294967596, NULL), ('Kill', 0, -9999999999, NULL),"
                                " ('SelWep', 0, 3, NULL), ('Half', 0, 2.5, NULL);"));
    Store store(path_);
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.ReadInt("SelWep"), 3);
    EXPECT_EQ(store.ReadInt("TotalMoney"), 0);
    EXPECT_EQ(store.ReadInt("Kill"), 0);
    EXPECT_EQ(store.ReadInt("Half"), 0);
    EXPECT_EQ(store.GetString("TotalMoney.invalid"), "4294967596");
    EXPECT_EQ(store.GetString("Kill.invalid"), "-9999999999");
    EXPECT_EQ(store.GetString("Half.invalid"), "2.5");
}

TEST(StoreSums, HoldAtTheThirtyTwoBitLimits) {
    struct Case {
        int32_t a, b, sum;
    };
    for (Case c : {Case{5000, 300, 5300}, Case{INT32_MAX, 300, INT32_MAX}, Case{INT32_MAX - 1, 1, INT32_MAX},
                   Case{INT32_MIN, -1, INT32_MIN}, Case{INT32_MAX, INT32_MIN, -1}, Case{-5, 5, 0}}) {
        SCOPED_TRACE(fmt::format("{} + {}", c.a, c.b));
        EXPECT_EQ(engine::SaturatingAdd(c.a, c.b), c.sum);
    }
}

// ---------------------------------------------------------------------------
// Why a store cannot save

TEST_F(StoreFile, AStoreThatCannotSaveSaysWhyUntilACommitWorks) {
    struct Place {
        const char* what;
        std::function<std::string()> make;
    };
    const Place places[] = {
        {"progress.db is a folder",
         [this] {
             fs::create_directory(path_);
             return path_;
         }},
        {"a dangling link into a missing folder",
         [this] {
             fs::create_symlink(dir_ + "/gone/progress.db", path_);
             return path_;
         }},
        {"a path below a plain file",
         [this] {
             WriteFile(dir_ + "/data", "x");
             return dir_ + "/data/progress.db";
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string path = place.make();
        LogCapture log;
        Store store(path);
        EXPECT_FALSE(store.SaveError().empty());
        store.SetInt("TotalMoney", 300);
        EXPECT_FALSE(store.Commit());
        EXPECT_FALSE(store.SaveError().empty());
        EXPECT_EQ(store.GetInt("TotalMoney"), 300);
    }
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Store fine(path_);
    EXPECT_TRUE(fine.SaveError().empty());
    EXPECT_TRUE(Store().SaveError().empty());
}

}  // namespace
