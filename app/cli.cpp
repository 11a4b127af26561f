/*
 * Turns argv into a CommandLine that holds a game run, a store request, an events request, or just
 * an exit status. The option definitions bind references to variables in ParseCommandLine, so they
 * come before the parse, and those variables must live until it ends. Numeric options are bound as
 * text, checked by validators during the parse and converted afterwards by the same two parse
 * functions. Defaults for folders go in last, once it is known that the parse succeeded.
 */
#include "cli.h"

#include "data_dir.h"

#include <game/core/game_data.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <ostream>
#include <string_view>
#include <vector>

namespace app {
namespace {

// Limits far past any real run, so that a typing slip is caught rather than
// turned into a run that never ends.
constexpr long long kMaxFrames = 1'000'000'000'000;
constexpr double kMaxSeconds = 1e9;
// The lower bound is above zero, so "--dt 0" is refused and a frame given this way always has a
// length.
constexpr double kMinFrameTime = 1e-4, kMaxFrameTime = 1;
// Only the upper end is set here; --max-fps also takes 0, which stands for the display's refresh.
constexpr long long kMaxFps = 10'000;

// Digits only, read as decimal whatever leading zeros they have; no sign, no blanks.
bool ParseDecimal(std::string_view text, long long min, long long max, long long& out) {
    // std::from_chars takes a leading minus for signed types, so "-0" would pass as 0 without this
    // test. It also keeps front() away from empty text.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // "12x" stops at the x with 12 read, so the end has to be compared too. A number too long for
    // long long comes back in ec. On false, `out` may already have been written, for example with
    // a value outside min..max, so callers use it only on true.
    return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// Digits, and for a fraction a point with digits after it ("0.25", "2"), read
// as decimal; no sign, exponent, "nan", "inf", hex or blanks.
bool ParseDecimalFraction(std::string_view text, double min, double max, double& out) {
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
    for (std::string_view digits : {whole, fraction})
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // Converts the whole text rather than the two parts. std::from_chars ignores the locale, so
    // the point is the decimal sign on every machine.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
    return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// CLI11 takes an empty string from the check as a pass and anything else as the error message. The
// bounds are captured by value because the validator is used after this function has returned.
CLI::Validator WholeNumber(long long min, long long max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            // Only the verdict counts here; the value is dropped and read again by ReadRunNumbers.
            long long value = 0;
            if (ParseDecimal(text, min, max, value)) return {};
            return fmt::format("\"{}\" is not a whole decimal number from {} to {}", text, min, max);
        },
        fmt::format("INT in {}..{}", min, max));
}

// The counterpart of WholeNumber for fractions: with the bounds of --dt, "0.02" passes, while
// "1/60" and "2e-2" are refused for their characters and "0.00001" for being too small.
CLI::Validator DecimalNumber(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double value = 0;
            if (ParseDecimalFraction(text, min, max, value)) return {};
            return fmt::format("\"{}\" is not a decimal number from {} to {}", text, min, max);
        },
        fmt::format("NUMBER in {}..{}", min, max));
}

// An empty name would quietly mean the default (the boot scene, the default
// data folder) or nothing at all (no screenshot), so it is refused.
CLI::Validator NonEmpty() {
    return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; },
                          "");
}

// The run's numbers as typed; they are read once each has passed its check.
struct RunNumbers {
    // An empty field means the option was not given. Typed text cannot be mistaken for that,
    // because the number checks refuse empty text.
    std::string level, seconds, frames, frameTime, maxFps;
};

/// Defines --data-dir and every option of a run into `run` and `numbers`;
/// returns the options the subcommands refuse (all but --data-dir).
std::vector<CLI::Option*> DefineRunOptions(CLI::App& cli, RunOptions& run, RunNumbers& numbers, std::string& logLevel,
                                          std::string& reachability) {
    std::vector<CLI::Option*> runOnly;
    cli.add_option("--data-dir", run.dataDir,
                   "Folder of the progress store, settings.json and game.log (default $XDG_DATA_HOME/motobrawl "
                   "or ~/.local/share/motobrawl)")
        ->type_name("DIR")
        ->check(NonEmpty());
    runOnly.push_back(cli.add_flag("--headless", run.headless, "Run without a window or audio"));
    // The check applies to a typed folder only; the default is filled in after the parse.
    runOnly.push_back(cli.add_option("--asset-dir", run.assetDir, "Folder of the scene data files")
                          ->check(CLI::ExistingDirectory));
    runOnly.push_back(
        cli.add_option("--scene", run.scene, "Scene to load first (default: the boot scene)")->check(NonEmpty()));
    // Numbers are taken as texts and read here, so that each is decimal,
    // finite and in range, whatever the option parser would make of it.
    runOnly.push_back(cli.add_option("--level", numbers.level, "Store this level as the selected one first")
                          ->type_name("N")
                          ->check(WholeNumber(1, game::FrontendData::kLevelCount)));
    // Zero is a valid limit here and for --frames. "No limit" is the negative default in
    // RunOptions, which cannot be typed because a sign is refused.
    CLI::Option* seconds = cli.add_option("--seconds", numbers.seconds, "End the run after S real seconds")
                               ->type_name("S")
                               ->check(DecimalNumber(0, kMaxSeconds));
    CLI::Option* frames = cli.add_option("--frames", numbers.frames, "End the run after N frames")
                              ->type_name("N")
                              ->check(WholeNumber(0, kMaxFrames));
    // One call is enough for both directions: CLI11 refuses the pair in whichever order they are
    // typed.
    seconds->excludes(frames);
    runOnly.push_back(seconds);
    runOnly.push_back(frames);
    runOnly.push_back(cli.add_option("--dt", numbers.frameTime, "Seconds per headless frame (default 1/60)")
                          ->type_name("SECONDS")
                          ->check(DecimalNumber(kMinFrameTime, kMaxFrameTime)));
    runOnly.push_back(cli.add_option("--script", run.scriptPath, "Play the timed actions of FILE")
                          ->check(CLI::ExistingFile));
    runOnly.push_back(cli.add_flag("--autoplay", run.autoplay, "Let the riding bot play the levels"));
    runOnly.push_back(cli.add_flag("--no-vsync", run.noVsync, "Do not wait for the display's refresh"));
    runOnly.push_back(cli.add_option("--max-fps", numbers.maxFps,
                                     "Frames per second at most (default 0: the display's refresh, with vsync)")
                          ->type_name("N")
                          ->check(WholeNumber(0, kMaxFps)));
    runOnly.push_back(cli.add_flag("--fullscreen", run.fullscreen, "Start in full screen"));
    runOnly.push_back(cli.add_flag("--gles", run.gles, "Draw through OpenGL ES 3.0, as on a phone"));
    runOnly.push_back(cli.add_flag("--stats", run.stats, "Print frame times, draw calls and peak memory at the end"));
    runOnly.push_back(cli.add_option("--screenshot", run.screenshotPath,
                                     "Write the last rendered frame to FILE (PNG) when the run ends by "
                                     "--seconds, --frames or a script's quit")
                          ->check(NonEmpty()));
    // Bound to a text that starts empty, so that "not given" stays distinct from "detect" and the
    // settings file keeps its say.
    runOnly.push_back(cli.add_option("--reachability", reachability,
                                     "Whether the network counts as reachable: detect (the machine's interfaces), "
                                     "on, or off to play offline (default: settings.json, else detect)")
                          ->type_name("MODE")
                          ->check(CLI::IsMember({"detect", "on", "off"})));
    runOnly.push_back(cli.add_option("--log-level", logLevel, "debug, info, warn, error or off (default info)")
                          ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"})));
    return runOnly;
}

// Plain pointers into the CLI::App that created the subcommands; they are valid only while that
// object lives.
struct StoreCli {
    CLI::App* store = nullptr;
    CLI::App *list = nullptr, *get = nullptr, *set = nullptr;
};

/// "store list | get KEY | set KEY TYPE VALUE", which takes no run option.
StoreCli DefineStoreCommands(CLI::App& cli, const std::vector<CLI::Option*>& runOnly, StoreCommand& store) {
    StoreCli sub;
    sub.store = cli.add_subcommand("store", "Read or change the progress store");
    // "store" alone is a usage error. ParseCommandLine relies on this when it takes Set for
    // granted after ruling out List and Get.
    sub.store->require_subcommand(1);
    // Hands options that "store" does not know up to the main command, so --data-dir may also
    // follow the subcommand's name.
    sub.store->fallthrough();
    // Refuses run options wherever they stand: both "--headless store list" and "store list
    // --headless" are usage errors.
    for (CLI::Option* option : runOnly) sub.store->excludes(option);
    sub.list = sub.store->add_subcommand("list", "Print every key: key<TAB>int|text<TAB>value, sorted");
    sub.get = sub.store->add_subcommand("get", "Print the value under KEY");
    // "get" and "set" share store.key, which works because one request runs just one of them.
    sub.get->add_option("KEY", store.key, "Key, letter case included")->required();
    sub.set = sub.store->add_subcommand("set", "Store VALUE under KEY as an int or a text");
    sub.set->add_option("KEY", store.key, "Key, letter case included")->required();
    sub.set->add_option("TYPE", store.type, "int (32-bit) or text")->required()->check(CLI::IsMember({"int", "text"}));
    sub.set->add_option("VALUE", store.value, "The value")->required();
    // Each level passes an unknown option up by one step, so "store get KEY --data-dir DIR" needs
    // this as well as the fallthrough on "store".
    for (CLI::App* command : {sub.list, sub.get, sub.set}) command->fallthrough();
    return sub;
}

/// "events [--session latest|all]", which takes no run option.
CLI::App* DefineEventsCommand(CLI::App& cli, const std::vector<CLI::Option*>& runOnly, std::string& session) {
    CLI::App* events = cli.add_subcommand("events", "Print the analytics events: time<TAB>session<TAB>name");
    events->fallthrough();
    for (CLI::Option* option : runOnly) events->excludes(option);
    events->add_option("--session", session, "latest (default) or all")->check(CLI::IsMember({"latest", "all"}));
    return events;
}

/// Reads the numbers that were given into `run`; every one passed its check,
/// so reading it again cannot fail.
void ReadRunNumbers(const RunNumbers& numbers, RunOptions& run) {
    // The bounds below must match those in DefineRunOptions. If they drift apart, a number that
    // passed its check can fail here, and the run silently keeps its default.
    long long whole = 0;
    double number = 0;
    if (!numbers.level.empty() && ParseDecimal(numbers.level, 1, game::FrontendData::kLevelCount, whole))
        run.level = static_cast<int>(whole);
    if (!numbers.seconds.empty() && ParseDecimalFraction(numbers.seconds, 0, kMaxSeconds, number)) run.seconds = number;
    if (!numbers.frames.empty() && ParseDecimal(numbers.frames, 0, kMaxFrames, whole)) run.frames = whole;
    // The range is tested in double, before the value is narrowed to float.
    if (!numbers.frameTime.empty() && ParseDecimalFraction(numbers.frameTime, kMinFrameTime, kMaxFrameTime, number))
        run.frameTime = static_cast<float>(number);
    if (!numbers.maxFps.empty() && ParseDecimal(numbers.maxFps, 0, kMaxFps, whole)) run.maxFps = static_cast<int>(whole);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    // A reference into `result`, so the parser writes straight into what is returned.
    RunOptions& run = result.run;
    // A default does not pass through the option's check, so it has to be one of the words that
    // --log-level accepts.
    std::string logLevel = "info";
    std::string reachability;
    StoreCommand store;
    std::string session = "latest";

    CLI::App cli{
        "Moto Brawl, a motorbike combat racer.\n"
        "Headless runs go at a fixed frame time with no window or audio and end when\n"
        "--seconds or --frames are used up, a script's quit runs or the game quits;\n"
        "without any of these a headless run goes on until the game quits.",
        "motobrawl"};
    // A usage error prints its message followed by the full help, not just a hint to ask for it.
    cli.failure_message(CLI::FailureMessage::help);
    RunNumbers numbers;
    const std::vector<CLI::Option*> runOnly = DefineRunOptions(cli, run, numbers, logLevel, reachability);
    const StoreCli storeCli = DefineStoreCommands(cli, runOnly, store);
    const CLI::App* eventsCli = DefineEventsCommand(cli, runOnly, session);

    try {
        // Asking for help also arrives as an exception. When one is thrown, `run` may be partly
        // filled, so a caller has to look at exitStatus first.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = cli.exit(e, out, err);
        // Help is a success; every parse problem is a usage error whatever CLI11's own code.
        result.exitStatus = status == static_cast<int>(CLI::ExitCodes::Success) ? kExitOk : kExitUsage;
        return result;
    }
    ReadRunNumbers(numbers, run);

    // Done before the subcommands are told apart, because store and events requests need the
    // folder too.
    if (run.dataDir.empty()) run.dataDir = DefaultDataDir();
    if (storeCli.store->parsed()) {
        store.action = storeCli.list->parsed() ? StoreAction::List
                       : storeCli.get->parsed() ? StoreAction::Get
                                                : StoreAction::Set;
        store.dataDir = run.dataDir;
        result.store = store;
        return result;
    }
    if (eventsCli->parsed()) {
        // The option's check lets through only "latest" and "all", so anything but "all" means the
        // latest session.
        result.events = EventsCommand{run.dataDir, session == "all"};
        return result;
    }
    // Tested by hand after the subcommands have returned, so it concerns game runs only.
    if (run.headless && !run.screenshotPath.empty()) {
        // A headless run renders nothing, so there is no frame to write.
        err << "motobrawl: --screenshot needs a window; it cannot be used with --headless\n";
        result.exitStatus = kExitUsage;
        return result;
    }
    if (run.assetDir.empty()) run.assetDir = game::DefaultAssetDir();
    engine::ParseLogLevel(logLevel, run.logLevel);
    // Left unset when the option was not given, which leaves the choice to settings.json.
    if (!reachability.empty()) run.reachability = engine::ParseReachabilitySetting(reachability);
    return result;
}

}  // namespace app
