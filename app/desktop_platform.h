#pragma once
// The platform of a desktop run in a window: web links open in the desktop's
// browser through xdg-open, store links (market:) show as a notice because a
// desktop has no store app to hand them to, and every other kind of link is
// refused. A link that cannot be opened (refused, no xdg-open, or xdg-open
// finding no browser) is a notice too, with the address where it is safe to
// show. Every URL asked for is still recorded in OpenedURLs(). The clipboard
// is the desktop's, through the open window.

#include <engine/platform.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace app {

class DesktopPlatform : public engine::Platform {
public:
    /// Program that opens web links, looked up in PATH when a link is opened.
    static constexpr const char* kOpener = "xdg-open";

    DesktopPlatform() = default;
    /// Reaps the openers that have ended; one still running is left to finish on its own.
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    /// http and https: runs xdg-open with `url` as its one argument, without a
    /// shell and without waiting for it; when it cannot be run, the notice
    /// says so. market: keeps `url` as the notice. Anything else: refused with
    /// a log line and a notice.
    void OpenURL(const std::string& url) override;

    /// Records `text`, then puts it on the desktop's clipboard; false (with a
    /// log line) when there is no window or the desktop refuses.
    bool SetClipboardText(const std::string& text) override;

    /// Collects the openers that have ended, without blocking; one that failed
    /// becomes the notice. Returns how many still run.
    int ReapOpeners();

    /// The last notice for the player (a store link, a link that could not be
    /// opened); empty before the first.
    const std::string& NoticeText() const { return noticeText_; }
    /// Counts notices asked for, so a caller sees a new one even when its text repeats.
    int NoticeCount() const { return noticeCount_; }

private:
    struct Opener {
        pid_t pid;
        std::string url;
    };

    void SpawnOpener(const std::string& url);
    void Notify(std::string text);
    void NotifyNoBrowser(const std::string& url);

    std::vector<Opener> openers_;
    std::string noticeText_;
    int noticeCount_ = 0;
};

}  // namespace app
