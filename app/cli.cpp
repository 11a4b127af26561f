#include "cli.h"

#include "data_dir.h"

#include <game/scenes/data.h>

#include <CLI/CLI.hpp>

#include <limits>
#include <ostream>
#include <vector>

namespace app {

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    RunOptions& run = result.run;
    std::string logLevel = "info";
    StoreCommand store;

    CLI::App cli{
        "Moto Brawl, a motorbike combat racer.\n"
        "Headless runs go at a fixed frame time with no window or audio and end when\n"
        "--seconds or --frames are used up, a script's quit runs or the game quits;\n"
        "without any of these a headless run goes on until the game quits.",
        "motobrawl"};
    cli.failure_message(CLI::FailureMessage::help);

    // Run options; the store subcommand takes none of them but --data-dir.
    std::vector<CLI::Option*> runOnly;
    cli.add_option("--data-dir", run.dataDir,
                   "Folder of the progress store, settings.json and game.log (default $XDG_DATA_HOME/motobrawl "
                   "or ~/.local/share/motobrawl)");
    runOnly.push_back(cli.add_flag("--headless", run.headless, "Run without a window or audio"));
    runOnly.push_back(cli.add_option("--asset-dir", run.assetDir, "Folder of the scene data files")
                          ->check(CLI::ExistingDirectory));
    runOnly.push_back(cli.add_option("--scene", run.scene, "Scene to load first (default: the boot scene)"));
    runOnly.push_back(cli.add_option("--level", run.level, "Store this level as the selected one first")
                          ->check(CLI::Range(1, std::numeric_limits<int>::max())));
    CLI::Option* seconds = cli.add_option("--seconds", run.seconds, "End the run after S real seconds")
                               ->check(CLI::NonNegativeNumber);
    CLI::Option* frames =
        cli.add_option("--frames", run.frames, "End the run after N frames")->check(CLI::NonNegativeNumber);
    seconds->excludes(frames);
    runOnly.push_back(seconds);
    runOnly.push_back(frames);
    runOnly.push_back(cli.add_option("--dt", run.frameTime, "Seconds per headless frame (default 1/60)")
                          ->check(CLI::PositiveNumber));
    runOnly.push_back(cli.add_option("--script", run.scriptPath, "Play the timed actions of FILE")
                          ->check(CLI::ExistingFile));
    runOnly.push_back(cli.add_flag("--autoplay", run.autoplay, "Let the riding bot play the levels"));
    runOnly.push_back(cli.add_flag("--no-vsync", run.noVsync, "Do not wait for the display's refresh"));
    runOnly.push_back(cli.add_option("--max-fps", run.maxFps,
                                     "Frames per second at most (default 0: the display's refresh, with vsync)")
                          ->check(CLI::NonNegativeNumber));
    runOnly.push_back(cli.add_flag("--fullscreen", run.fullscreen, "Start in full screen"));
    runOnly.push_back(cli.add_option("--screenshot", run.screenshotPath,
                                     "Write the last rendered frame to FILE (PNG) when the run ends by "
                                     "--seconds, --frames or a script's quit"));
    runOnly.push_back(cli.add_option("--log-level", logLevel, "debug, info, warn, error or off (default info)")
                          ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"})));

    CLI::App* storeCli = cli.add_subcommand("store", "Read or change the progress store");
    storeCli->require_subcommand(1);
    storeCli->fallthrough();
    for (CLI::Option* option : runOnly) storeCli->excludes(option);
    CLI::App* list = storeCli->add_subcommand("list", "Print every key: key<TAB>int|text<TAB>value, sorted");
    CLI::App* get = storeCli->add_subcommand("get", "Print the value under KEY");
    get->add_option("KEY", store.key, "Key, letter case included")->required();
    CLI::App* set = storeCli->add_subcommand("set", "Store VALUE under KEY as an int or a text");
    set->add_option("KEY", store.key, "Key, letter case included")->required();
    set->add_option("TYPE", store.type, "int (32-bit) or text")->required()->check(CLI::IsMember({"int", "text"}));
    set->add_option("VALUE", store.value, "The value")->required();
    for (CLI::App* sub : {list, get, set}) sub->fallthrough();

    CLI::App* eventsCli = cli.add_subcommand("events", "Print the analytics events: time<TAB>session<TAB>name");
    eventsCli->fallthrough();
    for (CLI::Option* option : runOnly) eventsCli->excludes(option);
    std::string session = "latest";
    eventsCli->add_option("--session", session, "latest (default) or all")->check(CLI::IsMember({"latest", "all"}));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = cli.exit(e, out, err);
        // Help is a success; every parse problem is a usage error whatever CLI11's own code.
        result.exitStatus = status == static_cast<int>(CLI::ExitCodes::Success) ? kExitOk : kExitUsage;
        return result;
    }

    if (run.dataDir.empty()) run.dataDir = DefaultDataDir();
    if (storeCli->parsed()) {
        store.action = list->parsed() ? StoreAction::List : get->parsed() ? StoreAction::Get : StoreAction::Set;
        store.dataDir = run.dataDir;
        result.store = store;
        return result;
    }
    if (eventsCli->parsed()) {
        result.events = EventsCommand{run.dataDir, session == "all"};
        return result;
    }
    if (run.headless && !run.screenshotPath.empty()) {
        // A headless run renders nothing, so there is no frame to write.
        err << "motobrawl: --screenshot needs a window; it cannot be used with --headless\n";
        result.exitStatus = kExitUsage;
        return result;
    }
    if (run.assetDir.empty()) run.assetDir = game::DefaultAssetDir();
    engine::ParseLogLevel(logLevel, run.logLevel);
    return result;
}

}  // namespace app
