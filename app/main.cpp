// motobrawl: a game run, headless or in a window, a progress-store command or the analytics events.

#include "cli.h"
#include "events_command.h"
#include "runner.h"
#include "store_command.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    app::CommandLine commandLine = app::ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.exitStatus) return *commandLine.exitStatus;
    try {
        if (commandLine.store) return app::RunStoreCommand(*commandLine.store, std::cout, std::cerr);
        if (commandLine.events) return app::RunEventsCommand(*commandLine.events, std::cout, std::cerr);
        return app::RunGame(commandLine.run);
    } catch (const std::exception& e) {
        // Start-up failed in a way nobody foresaw; a running level never gets here.
        std::cerr << "motobrawl: " << e.what() << "\n";
        return app::kExitFailure;
    }
}
