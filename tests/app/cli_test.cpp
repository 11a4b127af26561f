// The motobrawl executable as a user runs it: options, the store subcommand,
// scripts and headless runs, each in a fresh data folder.

#include "binary_run.h"

#include <engine/store.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = test::RunResult;
using test::ReadFile;

// Splits at '\n' as std::getline does: a closing newline adds no empty line, so "a\nb\n" and
// "a\nb" both give two entries and an empty text gives none. The checks for a one-line error
// message count on this, while a blank line in the middle would still count as a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture object for each test, so no test sees another's folder or
// environment. Passes of a loop inside one test do share them, and a loop that needs a clean start
// has to clear dataDir itself.
class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() {
        // A writable array, because mkdtemp puts the unique name over the six X characters in
        // place and creates the folder under that name.
        char pattern[] = "/tmp/motobrawl_cli_XXXXXX";
        root = mkdtemp(pattern);
        // Named here but not created. Several tests assert that a refused command leaves no data
        // folder, so a test that needs the folder beforehand creates it itself.
        dataDir = root / "data";
        // The child never sees the real home, even when a test leaves out --data-dir.
        env["HOME"] = (root / "home").string();
        env.erase("XDG_DATA_HOME");
    }
    ~CommandLineTest() override { fs::remove_all(root); }

    /// Runs the binary with `args`, the environment `env`; stdout and stderr caught.
    Result Run(const std::vector<std::string>& args) { return test::RunProgram(MOTOBRAWL_BINARY, args, env, root); }

    /// Runs with --data-dir first, as most tests want.
    Result RunIn(std::vector<std::string> args) {
        // `args` is a copy, so a caller can keep one vector and run it again, as the ride tests
        // do. The option lands before any subcommand, and a case that ends in an option without
        // its value still ends in it.
        args.insert(args.begin(), {"--data-dir", dataDir.string()});
        return Run(args);
    }

    // Each call replaces the whole file. The stream is a temporary that is closed at the end of
    // its statement, so the text is on disk before the next program starts.
    void WriteSettings(const std::string& json) {
        fs::create_directories(dataDir);
        std::ofstream(dataDir / "settings.json") << json;
    }

    /// The z of each "t=<s> z=<z> ..." line of `out`, in order.
    static std::vector<double> ReportedZ(const std::string& out) {
        // regex_match has to fit the entire line, so "scene Game" and statistics lines are passed
        // over. From "t=2 z=31.5 speed=12.0" the second group gives 31.5. In a ride that reports
        // from t=1 on, index i holds the position at second i + 1.
        const std::regex report(R"(t=(\d+) z=(-?[0-9.]+) speed=(-?[0-9.]+))");
        std::vector<double> z;
        for (const std::string& line : Lines(out)) {
            std::smatch m;
            if (std::regex_match(line, m, report)) z.push_back(std::stod(m[2]));
        }
        return z;
    }

    // The file name is the same on each call, so a second script in one test replaces the first.
    // Callers keep the returned path because script errors are expected to begin with it, followed
    // by the script's own line number.
    fs::path WriteScript(const std::string& text) {
        fs::path path = root / "ride.txt";
        std::ofstream(path) << text;
        return path;
    }

    // Base of all paths a test uses. Anything created outside it would survive the destructor.
    fs::path root;
    fs::path dataDir;
    // Handed over afresh by each Run, so a change made between two runs in one test applies from
    // the next one on.
    std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"}};
};

// ---- usage errors -------------------------------------------------------------

TEST_F(CommandLineTest, UsageErrorsExitWithTwoMessageAndUsage) {
    // One way to go wrong per entry: an unknown option, a stray word, a number out of range or not
    // a number, two limits that exclude each other, a missing value, an incomplete subcommand.
    // "On" is refused beside the lower-case "on" because values are compared with their case, and
    // the closing entries put options of a game run behind the store subcommand.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--headless", "extra"},
        {"--level", "0"},
        {"--level", "two"},
        {"--seconds", "1", "--frames", "3"},
        {"--seconds", "soon"},
        {"--dt", "0"},
        {"--log-level", "loud"},
        {"--reachability", "yes"},
        {"--reachability", "On"},
        {"store", "list", "--reachability", "on"},
        {"--script", "/nonexistent/ride.txt"},
        {"--max-fps", "-1"},
        {"--max-fps", "fast"},
        {"--screenshot"},
        {"store"},
        {"store", "drop"},
        {"store", "get"},
        {"store", "set", "Coins", "float", "1"},
        {"store", "list", "--headless"},
        {"store", "list", "--autoplay"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        Result r = RunIn(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
        // Usage after an error belongs on stderr. Output piped into another program must stay
        // empty, unlike with --help, where the usage is the result and goes to stdout.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CommandLineTest, NumbersAreDecimalFiniteAndInRangeOrNothingRuns) {
    // The entries separate the rules: no nan or inf, no sign, exponent, hexadecimal form or
    // surrounding space, digits on both sides of a decimal point, and a limited range.
    // 99999999999999999999 has only digits but exceeds 64 bits, and level 16 is one past the
    // highest level.
    const std::vector<std::vector<std::string>> cases = {
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds", "-1"},
        {"--seconds", "1e300"},
        {"--dt", "nan"},
        {"--dt", "1e-50"},
        {"--dt", "-0.01"},
        {"--dt", "5"},
        {"--dt", "0x1p-4"},
        {"--frames", "99999999999999999999"},
        {"--frames", "1.5"},
        {"--frames", "+3"},
        {"--frames", "0x10"},
        {"--level", "999999"},
        {"--level", "16"},
        {"--level", "-1"},
        {"--level", " 3"},
        {"--max-fps", "1e3"},
        // Seconds and frame times are plain decimals as well.
        {"--seconds", "1e5"},
        {"--seconds", "+1"},
        {"--seconds", "1."},
        {"--seconds", " 1"},
        {"--dt", "1e-2"},
        {"--dt", ".05"},
        {"--dt", "0.05 "},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // This command is valid by itself, so a refusal can only come from the option added last.
        // The frame limit is left out for --seconds, because the two limits exclude each other and
        // the clash would be refused for the wrong reason.
        std::vector<std::string> run = {"--headless", "--scene", "Menu", "--level", "2"};
        // The bad option comes last, so it overrides the good --level when it is one.
        if (args[0] != "--frames" && args[0] != "--seconds") run.insert(run.end(), {"--frames", "3"});
        // With --level 2 in the command, a run that did start would store its selection. That
        // makes the absence of progress.db below a real sign that nothing ran.
        run.insert(run.end(), args.begin(), args.end());
        Result r = RunIn(run);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Nothing of a refused command line reaches the store.
        EXPECT_FALSE(fs::exists(dataDir / "progress.db"));
    }
}

TEST_F(CommandLineTest, SecondsAndFrameTimesTakeDecimalFractions) {
    // 0.25 s in steps of 0.05 s must make exactly 5 frames, neither 4 nor 6 through rounding of
    // the binary fractions. The extra zeros in "0000.25" must not change how the number is read.
    Result r = RunIn({"--headless", "--scene", "Menu", "--seconds", "0000.25", "--dt", "0.05", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("stats: frames 5\n"), std::string::npos) << r.out;
}

// An empty name would quietly mean the boot scene, the default data folder or
// no picture at all.
TEST_F(CommandLineTest, EmptyNamesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* option;
    };
    // Each command is complete and valid except for the empty name at its end, so the expected
    // message can only be about that option.
    const Case cases[] = {
        {{"--headless", "--frames", "1", "--level", "2", "--scene", ""}, "--scene"},
        {{"--scene", "Menu", "--frames", "1", "--level", "2", "--screenshot", ""}, "--screenshot"},
        {{"--headless", "--frames", "1", "--level", "2", "--data-dir", ""}, "--data-dir"},
        {{"store", "set", "TotalMoney", "int", "5", "--data-dir", ""}, "--data-dir"},
        {{"events", "--data-dir", ""}, "--data-dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.option);
        // Run instead of RunIn: a --data-dir put in front would hide a fallback to the default
        // folder. That folder lies under root / "home", so its absence below shows the empty name
        // was not taken as the default.
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string(c.option) + ": must not be empty"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(root / "home")) << "the default data folder was used";
    }
}

TEST_F(CommandLineTest, LevelNumbersAreDecimalEvenWithLeadingZeros) {
    // Read as octal, "010" would select level 8. The second program reads back what the first one
    // stored, so the check covers the value that reaches the store and not just its acceptance.
    Result r = RunIn({"--headless", "--scene", "Menu", "--frames", "1", "--level", "010"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunIn({"store", "get", "SelectedLevel"}).out, "10\n");
}

TEST_F(CommandLineTest, AScriptThatNeverEndsIsRefusedUnread) {
    // Reading /dev/zero to its end would never finish, so a missing size limit would show as a
    // hang. The expected text stops at "larger than", which leaves the limit itself free to
    // change.
    Result r = RunIn({"--headless", "--scene", "Menu", "--script", "/dev/zero"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/dev/zero: larger than"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, AStoreThatCannotSaveEndsTheRunWithOne) {
    struct Place {
        const char* what;
        std::function<void(const fs::path& db)> make;
    };
    // Both places exist by name but cannot become a database file: a folder cannot be opened as
    // one, and the link points into a folder "gone" that is never created, so the file cannot be
    // created through it either.
    const Place places[] = {
        {"progress.db is a folder", [](const fs::path& db) { fs::create_directories(db); }},
        {"a dangling link", [this](const fs::path& db) { fs::create_symlink(root / "gone" / "progress.db", db); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        // The previous pass left a folder under the name progress.db, and the link could not be
        // created over it.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        place.make(dataDir / "progress.db");
        // Any run writes its selection; the boot scene counts the start.
        Result run = RunIn({"--headless", "--frames", "5", "--level", "3"});
        // Status 1 stands for a well-formed command that could not do its work; 2 is kept for
        // command lines and input files that are refused. The run itself takes place here, and its
        // failure to save is what decides the status.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("progress could not be saved to " + (dataDir / "progress.db").string()),
                  std::string::npos)
            << run.err;
        // Two reads and a write: each has to fail and name the file, so a broken store is never
        // mistaken for an empty one or for a missing key.
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"store", "list"}, {"store", "get", "SelectedLevel"},
              {"store", "set", "TotalMoney", "int", "5"}}) {
            SCOPED_TRACE(command[1]);
            Result r = RunIn(command);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find((dataDir / "progress.db").string()), std::string::npos) << r.err;
        }
    }
}

TEST_F(CommandLineTest, ScreenshotNeedsAWindow) {
    Result r = RunIn({"--headless", "--scene", "Menu", "--frames", "2", "--screenshot", (root / "shot.png").string()});
    EXPECT_EQ(r.status, 2);
    // The full text is compared, not a part of it, so this refusal has to be a single line without
    // the usage text that follows other mistakes on the command line.
    EXPECT_EQ(r.err, "motobrawl: --screenshot needs a window; it cannot be used with --headless\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(root / "shot.png"));
}

TEST_F(CommandLineTest, UnknownOptionIsNamed) {
    // The valid option comes first, so the message has to pick out the wrong one and not simply
    // quote the start of the command line.
    Result r = RunIn({"--headless", "--bogus"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--bogus"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, HelpGoesToStdoutWithSuccess) {
    // Run without a data folder, since asking for help must not depend on one.
    Result r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    EXPECT_NE(r.out.find("store"), std::string::npos);
}

// ---- the store subcommand --------------------------------------------------------

TEST_F(CommandLineTest, StoreSetGetListRoundTrip) {
    // Each call is a process of its own, so a value read later has been through the file. In the
    // Bonus case "--" ends the options; without it "-3" would look like an option and not like a
    // value.
    EXPECT_EQ(RunIn({"store", "set", "TotalMoney", "int", "250"}).status, 0);
    EXPECT_EQ(RunIn({"store", "set", "PlayerName", "text", "Red Baron"}).status, 0);
    EXPECT_EQ(RunIn({"store", "set", "Bonus", "int", "--", "-3"}).status, 0);
    EXPECT_EQ(RunIn({"store", "set", "LevelsUnlocked", "int", "4"}).status, 0);
    // The later write wins, and may change the type.
    EXPECT_EQ(RunIn({"store", "set", "LevelsUnlocked", "text", "all"}).status, 0);

    Result list = RunIn({"store", "list"});
    EXPECT_EQ(list.status, 0);
    // The rows come sorted by key, not in the order of writing: TotalMoney was set first and is
    // listed last. One tab separates key, type and value.
    EXPECT_EQ(list.out,
              "Bonus\tint\t-3\n"
              "LevelsUnlocked\ttext\tall\n"
              "PlayerName\ttext\tRed Baron\n"
              "TotalMoney\tint\t250\n");

    Result get = RunIn({"store", "get", "TotalMoney"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "250\n");
    EXPECT_EQ(RunIn({"store", "get", "PlayerName"}).out, "Red Baron\n");

    // --data-dir may also follow the subcommand.
    Result after = Run({"store", "get", "Bonus", "--data-dir", dataDir.string()});
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.out, "-3\n");
}

TEST_F(CommandLineTest, StoreGetOfMissingKeyFails) {
    EXPECT_EQ(RunIn({"store", "set", "TotalMoney", "int", "5"}).status, 0);
    Result r = RunIn({"store", "get", "totalmoney"});  // keys are compared exactly
    // Status 1 and not 2, because the command is well formed and just finds nothing. The empty
    // stdout lets a script tell a missing key from a stored empty text, which prints a bare
    // newline.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"totalmoney\""), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, StoreSetOfBadIntChangesNothing) {
    // 2147483648 is 2^31, one above the largest 32-bit integer, so it must be refused and not
    // wrapped to a negative number. "12abc" and "4.5" begin with valid digits, which catches a
    // parser that stops at the first bad character.
    for (const char* bad : {"12abc", "", "4.5", "2147483648", "0x10"}) {
        SCOPED_TRACE(bad);
        Result r = RunIn({"store", "set", "TotalMoney", "int", bad});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("not a 32-bit integer"), std::string::npos) << r.err;
    }
    // The status is left unchecked on purpose of the output alone: with no store created yet, the
    // listing fails and prints nothing, and that too means no value was written.
    EXPECT_EQ(RunIn({"store", "list"}).out, "");
}

TEST_F(CommandLineTest, StoreSetRefusesWhatStoreListCouldNotPrintOnOneLine) {
    struct Case {
        std::vector<std::string> set;
        const char* message;
    };
    // A tab would add a column to a row of the listing and a newline would split the row. The
    // other control characters, up to 0x7f, fall under the same rule, and the message gives the
    // character's code because printing it raw would spoil the message as well.
    const Case cases[] = {
        {{"", "int", "5"}, "store set: the key must not be empty\n"},
        {{"", "text", "x"}, "store set: the key must not be empty\n"},
        {{"a\tb", "int", "5"}, "store set: the key holds the control character 0x09; keys and texts hold none\n"},
        {{"a\nb", "text", "x"}, "store set: the key holds the control character 0x0a; keys and texts hold none\n"},
        {{"a", "text", "x\ty"}, "store set: the text holds the control character 0x09; keys and texts hold none\n"},
        {{"a", "text", "line\r\n"}, "store set: the text holds the control character 0x0d; keys and texts hold none\n"},
        {{"a", "text", "\x01"}, "store set: the text holds the control character 0x01; keys and texts hold none\n"},
        {{"a", "text", "\x7f"}, "store set: the text holds the control character 0x7f; keys and texts hold none\n"},
    };
    for (const Case& c : cases) {
        // The message labels the case, since the arguments themselves hold characters that would
        // garble the trace.
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"store", "set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        Result r = RunIn(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        // Holds only while no set has succeeded in this test, which is why the accepted values
        // come after the loop.
        EXPECT_FALSE(fs::exists(dataDir)) << "nothing is written for a refused value";
    }
    EXPECT_EQ(RunIn({"store", "set", "a", "text", ""}).status, 0) << "an empty text is a text";
    EXPECT_EQ(RunIn({"store", "set", "path", "text", "C:\\games"}).status, 0);
    // The empty text leaves its row ending in a tab. The backslash is doubled in the listing so
    // that it cannot be confused with an escape: the stored C:\games is listed as C:\\games, while
    // get prints it with one backslash.
    EXPECT_EQ(RunIn({"store", "list"}).out, "a\ttext\t\npath\ttext\tC:\\\\games\n");
    EXPECT_EQ(RunIn({"store", "get", "path"}).out, "C:\\games\n");
}

// Values written by other means (an older build, a tool) may hold anything.
TEST_F(CommandLineTest, StoreListEscapesTabsNewlinesAndBackslashes) {
    fs::create_directories(dataDir);
    {
        // Written through the engine because the store subcommand refuses such values. The inner
        // block ends the Store's life before the program opens the same file, and nothing is
        // relied on before Commit has reported success.
        engine::Store store((dataDir / "progress.db").string());
        store.SetString("note", "two\tcolumns\nand\r\\lines");
        store.SetInt("odd\tkey", 7);
        ASSERT_TRUE(store.Commit());
    }
    Result list = RunIn({"store", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Inside a field a tab becomes the two characters \t, so the real tabs left in a row are the
    // two separators and a reader can still split it into three fields.
    EXPECT_EQ(list.out,
              "note\ttext\ttwo\\tcolumns\\nand\\r\\\\lines\n"
              "odd\\tkey\tint\t7\n");
    // get prints the value as it is stored.
    EXPECT_EQ(RunIn({"store", "get", "note"}).out, "two\tcolumns\nand\r\\lines\n");
}

// A read on a mistyped folder says so instead of showing an empty store, and
// leaves no folder or file behind.
TEST_F(CommandLineTest, ReadCommandsCreateNothingAndFailWhereThereIsNothingToRead) {
    // Three missing levels, so that checking for "a" alone also catches a command that creates
    // just the upper folders before it fails.
    const fs::path missing = root / "a" / "b" / "c";
    const std::vector<std::pair<std::vector<std::string>, std::string>> reads = {
        {{"store", "list"}, "store: "},
        {{"store", "get", "TotalMoney"}, "store: "},
        {{"events"}, "events: "},
    };
    for (const auto& [command, prefix] : reads) {
        SCOPED_TRACE(command[0] + " " + (command.size() > 1 ? command[1] : ""));
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--data-dir", missing.string()});
        Result r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, prefix + "no data folder " + missing.string() + "\n");
        EXPECT_FALSE(fs::exists(root / "a"));
    }
    // A folder with no store in it yet is no store either.
    fs::create_directories(dataDir);
    // The events command reads a different file from the store commands, so each entry carries the
    // path its message has to name.
    const std::pair<std::vector<std::string>, fs::path> files[] = {
        {{"store", "list"}, dataDir / "progress.db"},
        {{"store", "get", "TotalMoney"}, dataDir / "progress.db"},
        {{"events"}, dataDir / "analytics.db"},
    };
    for (const auto& [command, file] : files) {
        SCOPED_TRACE(command[0] + " " + (command.size() > 1 ? command[1] : ""));
        Result r = RunIn(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, command[0] + ": " + file.string() + ": no such file\n");
    }
    // Checked once after all the commands: none of them may have left a new empty database behind,
    // which would make the next read succeed with nothing in it.
    EXPECT_TRUE(fs::is_empty(dataDir));
}

// Reading needs no write access and leaves the folder as it was: no side
// files of the databases stay behind.
TEST_F(CommandLineTest, ReadCommandsReadAnyFolderAndLeaveItAsItWas) {
    // The ride on level 1 creates both databases and records the Levelstart_1 event looked for
    // below; the set then gives the store a known value.
    ASSERT_EQ(RunIn({"--headless", "--scene", "Game", "--level", "1", "--frames", "2"}).status, 0);
    ASSERT_EQ(RunIn({"store", "set", "TotalMoney", "int", "250"}).status, 0);
    // Reads the folder anew on each call and compares names, not contents. That is enough to
    // notice a side file that appeared or a database that vanished.
    auto files = [this] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dataDir)) names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = files();
    ASSERT_TRUE(before.count("progress.db") && before.count("analytics.db"));

    // Root may write anywhere, so as root the reads of the folder that
    // refuses writes run as nobody.
    std::vector<std::string> asReader;
    // Permission bits do not stop root, so without another user the read-only pass would prove
    // nothing and the test is skipped. 65534 is the customary number of the user nobody, and
    // clearing the groups drops root's supplementary ones.
    if (geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root with no setpriv to run as another user";
        asReader = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // mkdtemp makes the folder accessible to its owner alone. Without these bits the other user
    // could not even reach the data folder below it, and the reads would fail for that reason.
    fs::permissions(root, fs::perms::owner_all | readable | enterable);
    // The writable pass has to come first: the second one makes the files read-only, and they stay
    // so.
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a folder open to writes" : "a folder that refuses writes");
        // The first element is the program to start and the rest go in front of its arguments. As
        // root the second pass holds setpriv, its three options and then the game binary, so
        // setpriv starts the binary with the command that follows.
        std::vector<std::string> program{MOTOBRAWL_BINARY};
        if (!writable) {
            program.insert(program.begin(), asReader.begin(), asReader.end());
            for (const auto& entry : fs::directory_iterator(dataDir)) fs::permissions(entry.path(), readable);
            fs::permissions(dataDir, readable | enterable);
        }
        auto read = [&](std::vector<std::string> args) {
            args.insert(args.begin(), program.begin() + 1, program.end());
            args.insert(args.end(), {"--data-dir", dataDir.string()});
            return test::RunProgram(program[0], args, env, root);
        };
        const Result list = read({"store", "list"});
        const Result get = read({"store", "get", "TotalMoney"});
        const Result events = read({"events"});
        // Given back before the results are judged, so that a failed check cannot leave a folder
        // whose contents the destructor is unable to remove.
        fs::permissions(dataDir, fs::perms::owner_all);
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_NE(list.out.find("TotalMoney\tint\t250\n"), std::string::npos) << list.out;
        EXPECT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, "250\n");
        EXPECT_EQ(events.status, 0) << events.err;
        EXPECT_NE(events.out.find("\tLevelstart_1\n"), std::string::npos) << events.out;
        EXPECT_EQ(files(), before);
    }
}

TEST_F(CommandLineTest, DefaultDataFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;  // null: unset
        fs::path expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and falls back to the home folder; an
    // absolute one is used and gets the game's own subfolder.
    const Case cases[] = {
        {nullptr, root / "home/.local/share/motobrawl"},
        {"", root / "home/.local/share/motobrawl"},
        {"relative/dir", root / "home/.local/share/motobrawl"},
        {"XDG", root / "xdg/motobrawl"},  // replaced by an absolute path below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        env.erase("XDG_DATA_HOME");
        // The absolute path depends on root, known only at run time, and the table holds plain
        // character pointers, so the marker "XDG" is swapped for the real path here.
        if (c.xdg) env["XDG_DATA_HOME"] = std::string(c.xdg) == "XDG" ? (root / "xdg").string() : c.xdg;
        EXPECT_EQ(Run({"store", "set", "SelectedLevel", "int", "2"}).status, 0);
        EXPECT_TRUE(fs::exists(c.expected / "progress.db"));
        // The first three cases expect the same folder. Without the removal the second and third
        // would pass on the file the first one left.
        fs::remove_all(c.expected);
    }
}

// ---- start-up checks -------------------------------------------------------------

TEST_F(CommandLineTest, UnknownSceneListsTheKnownOnes) {
    Result r = RunIn({"--headless", "--scene", "Nope", "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("\"Nope\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Menu"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Game"), std::string::npos) << r.err;
    // A run prints a "scene" line once it is in a scene, so its absence shows the name was refused
    // before that.
    EXPECT_EQ(r.out.find("scene "), std::string::npos);
}

TEST_F(CommandLineTest, WindowWithoutDisplayStopsWithOneLine) {
    env["SDL_VIDEODRIVER"] = "x11";  // and no DISPLAY: the window cannot open anywhere
    Result r = RunIn({"--scene", "Menu", "--level", "4", "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    // A run that started would have stored level 4. The failing get is therefore the sign that the
    // window was tried before anything was written.
    EXPECT_EQ(RunIn({"store", "get", "SelectedLevel"}).status, 1);
}

TEST_F(CommandLineTest, BadSceneDataStopsWithOneLine) {
    // An existing but empty folder, so the option itself is accepted and the failure comes from
    // the scene data that cannot be read in it.
    fs::path assets = root / "assets";
    fs::create_directories(assets);
    Result r = RunIn({"--headless", "--asset-dir", assets.string(), "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(".json: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(CommandLineTest, BadSettingsStopWithTheirMessage) {
    struct Case {
        const char* json;
        const char* message;
    };
    // One entry per kind of mistake: range, unknown choice, wrong type, unknown name, and the
    // shape of the whole file. For nested values the message gives the path to the entry, as in
    // keys[0].key, so a user can find it in a longer list.
    const Case cases[] = {
        {R"({"windowWidth": 100})", "settings.json: windowWidth: 100 is outside 320 … 7680"},
        {R"({"controlMode": "tilt"})", "settings.json: controlMode: must be \"touch\" or \"simple\", found \"tilt\""},
        {R"({"vsync": "yes"})", "settings.json: vsync: must be true or false, found \"yes\""},
        {R"({"sound": true})", "settings.json: sound: unknown setting"},
        {R"({"keys": [{"action": "jump", "key": "j"}]})", "settings.json: keys[0].action: unknown action \"jump\""},
        {R"({"keys": [{"action": "brake", "key": "notakey"}]})", "settings.json: keys[0].key: unknown key \"notakey\""},
        {R"({"keys": [{"action": "brake", "key": "pad zzz"}]})", "settings.json: keys[0].key: unknown key \"pad zzz\""},
        {R"([1, 2])", "settings.json: (top level): must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        WriteSettings(c.json);
        Result r = RunIn({"--headless", "--scene", "Menu", "--level", "5", "--frames", "1"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(c.message) + "\n");
        EXPECT_EQ(r.out, "");
    }
    // Text cut off after the colon. Only the start of the message is compared, because the rest
    // describes the syntax error in the parser's words.
    WriteSettings("{\"windowWidth\": ");
    Result broken = RunIn({"--headless", "--scene", "Menu", "--frames", "1"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err.rfind("settings.json: not valid JSON: ", 0), 0u) << broken.err;
    // Nothing ran, so the level was not stored either.
    EXPECT_EQ(RunIn({"store", "get", "SelectedLevel"}).status, 1);
}

TEST_F(CommandLineTest, SettingsChooseTheControlScheme) {
    // The simple scheme has no always-on throttle: with nobody at the keys the bike stays put.
    std::vector<std::string> ride{"--headless", "--scene", "Game", "--level", "3", "--seconds", "3"};
    WriteSettings(R"({"controlMode": "simple"})");
    // One vector serves both rides, and the settings file is rewritten between them to change the
    // control mode. Three seconds give three reports, so index 2 is the position at t=3.
    Result simple = RunIn(ride);
    ASSERT_EQ(simple.status, 0) << simple.err;
    WriteSettings(R"({"controlMode": "touch"})");
    Result touch = RunIn(ride);
    ASSERT_EQ(touch.status, 0) << touch.err;

    std::vector<double> still = ReportedZ(simple.out), riding = ReportedZ(touch.out);
    ASSERT_EQ(still.size(), 3u) << simple.out;
    ASSERT_EQ(riding.size(), 3u) << touch.out;
    // Less than 1 allows for a slight drift, while more than 10 needs real riding. The wide gap
    // keeps the test independent of exact handling values.
    EXPECT_LT(std::abs(still[2]), 1.0) << simple.out;
    EXPECT_GT(riding[2], 10.0) << touch.out;
}

TEST_F(CommandLineTest, SettingsKeyBindingsDriveTheBike) {
    // "j" brakes from half a second on; with the default keys it does nothing.
    fs::path script = WriteScript("at 0.5 key j down\n");
    std::vector<std::string> ride{"--headless", "--scene", "Game", "--level", "3", "--seconds", "3",
                                  "--script", script.string()};
    // Has to run before the settings are written: it shows that the script's "j" leaves the
    // default bindings alone, and it gives the distance to compare with.
    Result plain = RunIn(ride);
    ASSERT_EQ(plain.status, 0) << plain.err;
    WriteSettings(R"({"keys": [{"action": "brake", "key": "j"}]})");
    Result braking = RunIn(ride);
    ASSERT_EQ(braking.status, 0) << braking.err;

    std::vector<double> free = ReportedZ(plain.out), braked = ReportedZ(braking.out);
    ASSERT_EQ(free.size(), 3u) << plain.out;
    ASSERT_EQ(braked.size(), 3u) << braking.out;
    // The key goes down at 0.5 s and is never released, so the brake acts for 2.5 of the 3
    // seconds. The margin of 5 demands a clear effect and not a rounding difference.
    EXPECT_LT(braked[2] + 5, free[2]) << plain.out << braking.out;
}

TEST_F(CommandLineTest, BadScriptLineStopsBeforeTheRun) {
    fs::path script = WriteScript("# ride\nat 0 tilt 0.5\nat 1 jump\n");
    Result r = RunIn({"--headless", "--scene", "Menu", "--level", "7", "--seconds", "2", "--script", script.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, script.string() + ":3: unknown action \"jump\" (known: call, tilt, axis, key, expect, quit, press, autoplay)\n");
    EXPECT_EQ(r.out, "");
    // Nothing ran, so the level was not stored either.
    EXPECT_EQ(RunIn({"store", "get", "SelectedLevel"}).status, 1);
}

TEST_F(CommandLineTest, ScriptKeysAndAxesTheGameDoesNotKnowStopBeforeTheRun) {
    // The second halves begin with the script's line number and are joined to its path below.
    // Names are checked when the script is read, so even an action due at time 0 is refused before
    // the first frame.
    const std::pair<const char*, const char*> cases[] = {
        {"at 0 key notakey down\n", ":1: unknown key \"notakey\"\n"},
        {"at 0 axis Sideways 0.5\n", ":1: unknown axis \"Sideways\" (known: Horizontal, Vertical, Steer)\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        fs::path script = WriteScript(text);
        Result r = RunIn({"--headless", "--scene", "Menu", "--seconds", "1", "--script", script.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, script.string() + message);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CommandLineTest, ScriptCallToUnknownOperationStopsBeforeTheRun) {
    // An operation that the component type does not have is a mistake in the script and is refused
    // up front. A known operation without a component to receive it is found out during the run
    // and skipped.
    fs::path script = WriteScript("at 0 call GameManager.NoSuchThing\n");
    Result r = RunIn({"--headless", "--scene", "Menu", "--seconds", "1", "--script", script.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, script.string() + ":1: component type GameManager has no operation \"NoSuchThing\"\n");
}

// ---- headless runs ----------------------------------------------------------------

TEST_F(CommandLineTest, ExpectSceneMismatchExitsWithThree) {
    fs::path script = WriteScript("at 0 expect scene Menu\nat 0.5 expect scene Result\nat 1 quit\n");
    Result r = RunIn({"--headless", "--scene", "Menu", "--script", script.string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "scene Menu\n");
    EXPECT_NE(r.err.find(script.string() + ":2: expected scene Result, but the current scene is Menu"),
              std::string::npos)
        << r.err;
}

TEST_F(CommandLineTest, ScriptQuitEndsAnUnlimitedRun) {
    // With no frame or time limit the quit is what ends the run. The expectation at 1 s names a
    // scene that does not exist, so reaching it would turn the status into 3.
    fs::path script = WriteScript("at 0.5 expect scene Menu\nat 0.5 quit\nat 1 expect scene Nope\n");
    Result r = RunIn({"--headless", "--scene", "Menu", "--script", script.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "scene Menu\n");
}

TEST_F(CommandLineTest, CallWithNoLiveComponentIsSkipped) {
    // The menu has no bike, so the call finds nothing to act on. Status 0 shows that this is no
    // error, and the note in the log is the only trace of it.
    fs::path script = WriteScript("at 0 call BikeControl.ShiftUp\nat 0.2 quit\n");
    Result r = RunIn({"--headless", "--scene", "Menu", "--log-level", "info", "--script", script.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(dataDir / "game.log").find("no live BikeControl"), std::string::npos);
}

TEST_F(CommandLineTest, CallsWithNumbersTheOperationCannotTakeAreRefusedAndTheRunGoesOn) {
    // Number 4 is taken although 3 is refused, so an upper bound alone would not be enough to
    // check a page. SettingsButton still being active at 0.5 s shows that the five refused calls
    // left the menu as it was, and SoundButton that a good call still works after them.
    fs::path script = WriteScript(
        "at 0.1 call MenuManager.ShowMenu 3\n"
        "at 0.1 call MenuManager.ShowMenu 9\n"
        "at 0.1 call MenuManager.ShowMenu 99\n"
        "at 0.1 call MenuManager.ShowMenu -1\n"
        "at 0.1 call MenuManager.ShowMenu 2147483647\n"
        "at 0.5 expect active SettingsButton\n"
        "at 0.6 call MenuManager.ShowMenu 4\n"
        "at 0.7 expect active SoundButton\n"
        "at 0.8 quit\n");
    Result r = RunIn({"--headless", "--scene", "Menu", "--script", script.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = ReadFile(dataDir / "game.log");
    // Each refused number needs its own note. The text after the number is part of the search, so
    // the note for 99 cannot pass for the one for 9.
    for (const char* value : {"3", "9", "99", "-1", "2147483647"})
        EXPECT_NE(log.find(std::string("MenuManager.ShowMenu: ") + value + " is out of range, it takes a page of the menu; ignored"),
                  std::string::npos)
            << value << "\n" << log;
}

TEST_F(CommandLineTest, FrameLimitEndsTheRun) {
    Result r = RunIn({"--headless", "--scene", "Menu", "--frames", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Three frames end before the first one-second report, so the scene line is all there is on
    // stdout.
    EXPECT_EQ(r.out, "scene Menu\n");
    EXPECT_TRUE(fs::exists(dataDir / "game.log"));
}

TEST_F(CommandLineTest, HeadlessGameRideReportsTheBikeMovingOn) {
    Result r = RunIn({"--headless", "--scene", "Game", "--level", "3", "--seconds", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "scene Game");

    // Matched here and not through ReportedZ because the times are checked too: the first report
    // must say t=1, the next t=2, with none left out or repeated.
    const std::regex report(R"(t=(\d+) z=(-?[0-9.]+) speed=(-?[0-9.]+))");
    std::vector<double> z;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, report)) continue;
        EXPECT_EQ(std::stoi(m[1]), static_cast<int>(z.size()) + 1) << line;
        z.push_back(std::stod(m[2]));
    }
    // ASSERT and not EXPECT, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(z.size(), 3u) << r.out;
    EXPECT_LT(z[0], z[1]);
    EXPECT_LT(z[1], z[2]);

    Result level = RunIn({"store", "get", "SelectedLevel"});
    EXPECT_EQ(level.out, "3\n");
}

TEST_F(CommandLineTest, AutoplayRidesALevel) {
    std::vector<std::string> ride{"--headless", "--scene", "Game", "--level", "3", "--seconds", "20"};
    Result plain = RunIn(ride);
    // The plain ride is finished before the option is added to the same vector, so the two command
    // lines differ in --autoplay alone.
    ASSERT_EQ(plain.status, 0) << plain.err;
    ride.push_back("--autoplay");
    Result bot = RunIn(ride);
    ASSERT_EQ(bot.status, 0) << bot.err;
    EXPECT_EQ(Lines(bot.out).at(0), "scene Game");

    std::vector<double> z = ReportedZ(bot.out);
    // At least three reports, not twenty: the exact length of the ride is left open. The first
    // three must rise, and the rest is judged by the last position.
    ASSERT_GE(z.size(), 3u) << bot.out;
    for (size_t i = 1; i < 3; ++i) EXPECT_LT(z[i - 1], z[i]) << bot.out;
    // Riding round the traffic, the bot gets further than a bike left to itself.
    std::vector<double> alone = ReportedZ(plain.out);
    ASSERT_FALSE(alone.empty()) << plain.out;
    EXPECT_GT(z.back(), alone.back()) << bot.out << plain.out;
}

TEST_F(CommandLineTest, ScreenshotOfTheLastFrameInAWindow) {
    // SDL's window-less driver, asked for by name, stands in for a display.
    env["SDL_VIDEODRIVER"] = "offscreen";
    const fs::path shot = root / "shot.png";
    Result r = RunIn({"--scene", "Menu", "--frames", "5", "--no-vsync", "--screenshot", shot.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "scene Menu\n");
    // The fixed eight-byte signature at the start of a PNG file. A shorter file makes substr
    // return fewer bytes, so the comparison fails without an exception.
    EXPECT_EQ(ReadFile(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");

    // A script's quit ends the run too; a place that cannot be written fails it.
    fs::path script = WriteScript("at 0.2 quit\n");
    Result bad = RunIn({"--scene", "Menu", "--max-fps", "30", "--script", script.string(), "--screenshot",
                        (root / "no-such-folder" / "shot.png").string()});
    // The command was valid and the run took place, so a picture that cannot be written gives 1
    // and not 2. The missing folder is not created for it.
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("motobrawl: screenshot " + (root / "no-such-folder" / "shot.png").string() + ": "),
              std::string::npos)
        << bad.err;
}

TEST_F(CommandLineTest, StatsAtTheEndOfARunGiveTheFrameFigures) {
    // Headless nothing is drawn; in a window (SDL's window-less driver), on
    // desktop OpenGL and on OpenGL ES, the last frame's draw calls show.
    env["SDL_VIDEODRIVER"] = "offscreen";
    struct Case {
        std::vector<std::string> args;
        bool drawn;
    };
    // The second field says whether draw calls are expected. It also tells the headless case of 30
    // frames from the windowed ones of 10 further down.
    const Case cases[] = {
        {{"--headless", "--scene", "Game", "--level", "3", "--frames", "30", "--stats"}, false},
        {{"--scene", "Menu", "--frames", "10", "--no-vsync", "--stats"}, true},
        {{"--scene", "Menu", "--frames", "10", "--no-vsync", "--gles", "--stats"}, true},
    };
    const std::regex frames(R"(stats: frames (\d+))");
    const std::regex times(R"(stats: frame mean ([0-9.]+) us, p50 ([0-9.]+) us, p90 ([0-9.]+) us, p99 ([0-9.]+) us)");
    const std::regex shares(R"(stats: simulation (\d+)%, renderer (\d+)%)");
    const std::regex drawn(R"(stats: last frame (\d+) draw calls, (\d+) triangles( \(headless: nothing drawn\))?)");
    const std::regex memory(R"(stats: peak memory ([0-9.]+) MiB)");
    for (const Case& c : cases) {
        // Gives "--scene 30", "Menu" and "Menu --stats", enough to tell the three cases apart. The
        // size check is needed because the second case has just six arguments.
        SCOPED_TRACE(c.args[1] + (c.args.size() > 6 ? " " + c.args[6] : ""));
        fs::remove_all(dataDir);
        Result r = RunIn(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 5u) << r.out;
        std::smatch m;
        // The statistics are the last five lines whatever was printed before them: of 7 lines they
        // begin at index 2. The assertion above keeps this unsigned subtraction from wrapping
        // round.
        const size_t at = lines.size() - 5;
        ASSERT_TRUE(std::regex_match(lines[at], m, frames)) << r.out;
        EXPECT_EQ(m[1], c.drawn ? "10" : "30");
        ASSERT_TRUE(std::regex_match(lines[at + 1], m, times)) << r.out;
        // Copied out before the next match overwrites m. The mean is only required to be positive,
        // because a single slow frame can lift it above any of the percentiles.
        const double mean = std::stod(m[1]), p50 = std::stod(m[2]), p90 = std::stod(m[3]), p99 = std::stod(m[4]);
        EXPECT_GT(mean, 0);
        EXPECT_LE(p50, p90);
        EXPECT_LE(p90, p99);
        ASSERT_TRUE(std::regex_match(lines[at + 2], m, shares)) << r.out;
        // The two shares are rounded separately, so their sum may miss 100 by one: 33.5 and 66.5
        // can print as 34 and 67, or as 33 and 66.
        EXPECT_NEAR(std::stoi(m[1]) + std::stoi(m[2]), 100, 1);
        if (!c.drawn) {
            EXPECT_EQ(m[2], "0");
        }
        ASSERT_TRUE(std::regex_match(lines[at + 3], m, drawn)) << r.out;
        EXPECT_EQ(std::stoi(m[1]) > 0, c.drawn);
        // The third group is the optional remark about a headless run. It has to appear exactly
        // when nothing was drawn, so that a zero is never left unexplained.
        EXPECT_EQ(m[3].matched, !c.drawn);
        ASSERT_TRUE(std::regex_match(lines[at + 4], m, memory)) << r.out;
        EXPECT_GT(std::stod(m[1]), 1);
    }
}

TEST_F(CommandLineTest, SameRideTwiceGivesTheSameOutput) {
    // Changing steering input on both an axis and the tilt gives the two rides something to differ
    // in if the simulation depended on real time or on chance.
    fs::path script = WriteScript("at 0.5 tilt 0.8\nat 1.2 tilt -0.4\nat 2 axis Horizontal 0.5\n");
    std::vector<std::string> args{"--headless", "--scene", "Game", "--level", "2", "--seconds", "3",
                                  "--script", script.string()};
    Result first = RunIn(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // Progress and settings of the first ride would otherwise be the starting state of the second,
    // and a difference could then come from them.
    fs::remove_all(dataDir);
    Result second = RunIn(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    // Two runs that stopped early would also be equal, so the last report has to be there for the
    // comparison to cover the whole ride.
    EXPECT_NE(first.out.find("t=3 "), std::string::npos) << first.out;
}

}  // namespace
