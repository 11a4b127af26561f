#include "desktop_platform.h"

#include <engine/log.h>
#include <engine/window.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace app {
namespace {

/// The scheme of `url` in lower case ("https"), or empty when it has none.
std::string SchemeOf(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const bool allowed = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!allowed) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

bool HasControlCharacters(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace

DesktopPlatform::~DesktopPlatform() { ReapOpeners(); }

void DesktopPlatform::OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    ReapOpeners();
    const std::string scheme = SchemeOf(url);
    if (scheme == "http" || scheme == "https") {
        // No real link holds one; a line break could fool what reads the opener's arguments.
        if (HasControlCharacters(url)) {
            engine::LogInfo("open url {}: refused; the link holds control characters", url);
            Notify("This link cannot be opened");
            return;
        }
        engine::LogDebug("open url {}", url);
        SpawnOpener(url);
    } else if (scheme == "market") {
        engine::LogInfo("open url {}: a store link; shown as a notice, a desktop has no store to open it", url);
        Notify("Store link: " + url);
    } else {
        engine::LogInfo("open url {}: refused; only http, https and market links are opened", url);
        // A control character would garble the notice's line.
        Notify(HasControlCharacters(url) || url.empty() ? "This link cannot be opened"
                                                        : "This link cannot be opened: " + url);
    }
}

bool DesktopPlatform::SetClipboardText(const std::string& text) {
    clipboardTexts_.push_back(text);
    std::string error;
    if (engine::SetDesktopClipboardText(text, error)) {
        engine::LogDebug("clipboard: {} bytes", text.size());
        return true;
    }
    engine::LogError("clipboard: {}", error);
    return false;
}

void DesktopPlatform::Notify(std::string text) {
    noticeText_ = std::move(text);
    ++noticeCount_;
}

void DesktopPlatform::NotifyNoBrowser(const std::string& url) {
    // The player still gets the address, to open it some other way.
    Notify("No browser could be opened; the page is at " + url);
}

void DesktopPlatform::SpawnOpener(const std::string& url) {
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    // The browser gets no terminal input and none of the game's open files
    // (the store, the log), and runs in a session of its own so a Ctrl-C
    // meant for the game does not close it.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    // The URL is one argument of the opener itself; no shell ever reads it.
    std::string program = kOpener;
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, kOpener, &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed) {
        engine::LogError("open url {}: cannot run {}: {}", url, kOpener, std::strerror(failed));
        NotifyNoBrowser(url);
        return;
    }
    openers_.push_back({pid, url});
}

int DesktopPlatform::ReapOpeners() {
    std::erase_if(openers_, [this](const Opener& opener) {
        int status = 0;
        const pid_t done = waitpid(opener.pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) return false;
        // The opener runs, but finds nothing to open the link with (no browser set up).
        if (done == opener.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            engine::LogInfo("{} ended with status {}", kOpener, WEXITSTATUS(status));
            NotifyNoBrowser(opener.url);
        } else if (done == opener.pid && WIFSIGNALED(status)) {
            engine::LogInfo("{} ended by signal {}", kOpener, WTERMSIG(status));
            NotifyNoBrowser(opener.url);
        }
        // Ended, or no longer ours to wait for.
        return true;
    });
    return static_cast<int>(openers_.size());
}

}  // namespace app
