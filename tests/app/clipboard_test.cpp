// The desktop's clipboard: without a window it refuses and says so; with one
// on an X display (a virtual one of the test's own when there is none) the
// text is put there and another program pastes it.

#include "desktop_platform.h"

#include <engine/store.h>
#include <engine/window.h>
#include <engine/world.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(Clipboard, WithoutAWindowTheDesktopRefusesTheTextButKeepsIt) {
    app::DesktopPlatform platform;
    EXPECT_FALSE(platform.SetClipboardText("https://quorvel.example/motobrawl"));
    EXPECT_EQ(platform.ClipboardTexts(), std::vector<std::string>{"https://quorvel.example/motobrawl"});
}

TEST(Clipboard, TheBaseClassRecordsForHeadlessRuns) {
    engine::Platform platform;
    EXPECT_TRUE(platform.SetClipboardText("a"));
    EXPECT_TRUE(platform.SetClipboardText("b"));
    EXPECT_EQ(platform.ClipboardTexts(), (std::vector<std::string>{"a", "b"}));
}

/// What another X client pastes from the clipboard, while `window` answers the
/// desktop's requests for it; empty when the paster fails.
std::string PasteElsewhere(engine::Window& window, engine::World& world, const fs::path& scratch) {
    const fs::path out = scratch / "pasted.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string python = "python3", flag = "-c",
                code = "import tkinter\nr = tkinter.Tk()\nr.withdraw()\nprint(r.clipboard_get(), end='')\n";
    char* argv[] = {python.data(), flag.data(), code.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "python3", &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed) return {};
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        window.PollInput(world);
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A virtual X display of the test's own, on a number the server picks free.
class OwnDisplay {
public:
    OwnDisplay() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&files, pipeFds[0]);
        std::string program = "Xvfb", fdFlag = "-displayfd", fd = std::to_string(pipeFds[1]), screen = "-screen",
                    number = "0", size = "1280x720x24";
        char* argv[] = {program.data(), fdFlag.data(), fd.data(), screen.data(), number.data(), size.data(), nullptr};
        const int failed = posix_spawnp(&pid_, "Xvfb", &files, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        close(pipeFds[1]);
        if (failed) {
            pid_ = 0;
            close(pipeFds[0]);
            return;
        }
        // The server writes its display number once it takes clients.
        std::string digits;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') digits += c;
        close(pipeFds[0]);
        if (!digits.empty()) name_ = ":" + digits;
    }
    ~OwnDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    /// ":N", or empty when no server could be started.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

TEST(Clipboard, WithAWindowTheLinkReachesTheDesktopsClipboard) {
    std::unique_ptr<OwnDisplay> own;
    if (!std::getenv("DISPLAY")) {
        own = std::make_unique<OwnDisplay>();
        ASSERT_FALSE(own->Name().empty()) << "no X display, and Xvfb could not start one";
        setenv("DISPLAY", own->Name().c_str(), 1);
    }
    unsetenv("SDL_VIDEODRIVER");
    engine::WindowConfig config;
    config.audio = false;
    config.vsync = false;
    std::string error;
    auto window = engine::Window::Open(config, error);
    ASSERT_TRUE(window) << error;

    app::DesktopPlatform platform;
    const std::string link = "https://quorvel.example/motobrawl?from=share";
    EXPECT_TRUE(platform.SetClipboardText(link));
    EXPECT_FALSE(platform.SetClipboardText(std::string("cut\0short", 9))) << "SDL would drop the tail";

    char pattern[] = "/tmp/motobrawl_clipboard_XXXXXX";
    const fs::path scratch = mkdtemp(pattern);
    engine::Store store;
    engine::World world(store, platform);
    EXPECT_EQ(PasteElsewhere(*window, world, scratch), link);
    fs::remove_all(scratch);
    window.reset();
}

}  // namespace
