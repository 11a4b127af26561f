// The desktop's link opener: web links reach a real xdg-open (a stand-in
// script found first in PATH) as one argument and through no shell, store
// links become the notice, everything else is refused; a link that cannot be
// opened is told to the player; every link is recorded.

#include "desktop_platform.h"

#include <engine/log.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty text instead of throwing, so a test whose opener
// never ran fails on the comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class DesktopPlatformTest : public ::testing::Test {
protected:
    DesktopPlatformTest() {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/motobrawl_open_XXXXXX";
        root = mkdtemp(pattern);
        calls = root / "calls.txt";
        // The stand-in writes its argument count, then each argument between brackets.
        fs::path opener = root / "xdg-open";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before anything runs it; Linux refuses to execute a file still open for writing. The
        // script appends, so several calls in one test line up in the order they were made.
        std::ofstream(opener) << "#!/bin/sh\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> '"
                              << calls.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (root.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~DesktopPlatformTest() override {
        setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(root);
    }

    /// Waits (boundedly) until every opener `platform` started has ended.
    static void WaitForOpeners(app::DesktopPlatform& platform) {
        // At most 500 sleeps of 10 ms, about five seconds. ReapOpeners returns how many openers
        // are still running.
        for (int i = 0; i < 500 && platform.ReapOpeners() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_EQ(platform.ReapOpeners(), 0) << "xdg-open did not end";
    }

    fs::path root;
    fs::path calls;
    std::string savedPath;
};

TEST_F(DesktopPlatformTest, WebLinksReachTheOpenerAsOneArgumentWithoutAShell) {
    const fs::path pwned = root / "pwned";
    // A semicolon, $(), backticks and a redirection each try to create the file `pwned`, so a
    // shell reading any of them would leave a trace. The spaces and quotes would also split the
    // link into several arguments, and the count would no longer be 1.
    const std::string tricky = "https://x.test/a;touch " + pwned.string() + " $(touch " + pwned.string() +
                               ") `touch " + pwned.string() + "` && echo 'quoted' \"twice\" | cat > " +
                               pwned.string();
    app::DesktopPlatform platform;
    platform.OpenURL("http://example.test/privacy");
    // Waiting here keeps the two calls in order: both openers append to the same file and could
    // otherwise finish either way round.
    WaitForOpeners(platform);
    platform.OpenURL(tricky);
    WaitForOpeners(platform);

    EXPECT_EQ(ReadFile(calls), "1\n[http://example.test/privacy]\n1\n[" + tricky + "]\n");
    EXPECT_FALSE(fs::exists(pwned)) << "something read the link as shell text";
    EXPECT_EQ(platform.OpenedURLs(), (std::vector<std::string>{"http://example.test/privacy", tricky}));
    EXPECT_EQ(platform.NoticeCount(), 0);
}

TEST_F(DesktopPlatformTest, StoreLinksBecomeTheNotice) {
    app::DesktopPlatform platform;
    platform.OpenURL("market://search?q=pub:Quorvel");
    EXPECT_EQ(platform.NoticeCount(), 1);
    EXPECT_EQ(platform.NoticeText(), "Store link: market://search?q=pub:Quorvel");
    // The same link again is a new notice.
    platform.OpenURL("market://search?q=pub:Quorvel");
    EXPECT_EQ(platform.NoticeCount(), 2);
    // Checked without waiting: a store link starts no process at all.
    EXPECT_EQ(platform.ReapOpeners(), 0);
    EXPECT_FALSE(fs::exists(calls));
}

TEST_F(DesktopPlatformTest, OtherLinksAreRefusedAndNothingRuns) {
    const std::vector<std::string> refused = {
        "ftp://files.test/bike.zip",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JavaScript:alert(1)",
        "mailto:rider@example.test",
        "/usr/bin/xterm",
        "-e xterm",
        "www.example.test",
        "",
        // Web links that no real link looks like.
        "https://x.test/a\nb",
        "http://x.test/\x1b[2J",
    };
    app::DesktopPlatform platform;
    engine::LogCapture log;
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        // One platform serves the whole list, so each link is measured against the count just
        // before it.
        const int notices = platform.NoticeCount();
        platform.OpenURL(url);
        // The player is told; a control character never reaches the notice's line.
        EXPECT_EQ(platform.NoticeCount(), notices + 1);
        const std::string& notice = platform.NoticeText();
        // rfind with position 0 matches only at the very start, which makes this a prefix check.
        EXPECT_EQ(notice.rfind("This link cannot be opened", 0), 0u) << notice;
        // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
        // would make them count as control characters.
        EXPECT_TRUE(std::none_of(notice.begin(), notice.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            << notice;
    }
    EXPECT_EQ(platform.ReapOpeners(), 0);
    EXPECT_FALSE(fs::exists(calls));
    EXPECT_EQ(log.Count("refused"), static_cast<int>(refused.size()));
    // The record keeps each link exactly as given, the empty one and those with control characters
    // included, although the notice shows no such character.
    EXPECT_EQ(platform.OpenedURLs(), refused);
    platform.OpenURL("mailto:rider@example.test");
    EXPECT_EQ(platform.NoticeText(), "This link cannot be opened: mailto:rider@example.test");
}

TEST_F(DesktopPlatformTest, SchemesAreReadWithoutLetterCase) {
    app::DesktopPlatform platform;
    platform.OpenURL("HTTPS://x.test/");
    WaitForOpeners(platform);
    platform.OpenURL("Market://details?id=x");
    // Only the scheme check ignores case; the opener receives the link with its capitals intact.
    EXPECT_EQ(ReadFile(calls), "1\n[HTTPS://x.test/]\n");
    // The one notice is the store link's: a web link that opens gives none.
    EXPECT_EQ(platform.NoticeCount(), 1);
}

TEST_F(DesktopPlatformTest, MissingOpenerIsLoggedAndToldWithTheAddress) {
    // This folder is never created, so the search through PATH finds no opener.
    setenv("PATH", (root / "empty").c_str(), 1);
    app::DesktopPlatform platform;
    engine::LogCapture log;
    platform.OpenURL("https://x.test/privacy");
    EXPECT_EQ(platform.ReapOpeners(), 0);
    // back() on an empty list is undefined, so the failure message tests for that first.
    EXPECT_TRUE(log.Contains("cannot run xdg-open")) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_EQ(platform.OpenedURLs().size(), 1u);
    EXPECT_EQ(platform.NoticeCount(), 1);
    EXPECT_EQ(platform.NoticeText(), "No browser could be opened; the page is at https://x.test/privacy");
}

TEST_F(DesktopPlatformTest, AnOpenerThatFindsNoBrowserIsToldWithTheAddress) {
    // As xdg-open ends when no browser is set up: with a failure status of its own.
    const fs::path failing = root / "failing";
    fs::create_directory(failing);
    std::ofstream(failing / "xdg-open") << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (failing.string() + ":/usr/bin:/bin").c_str(), 1);
    app::DesktopPlatform platform;
    platform.OpenURL("https://x.test/privacy");
    // This opener does start, so its failure is known only from its exit status once it has ended.
    WaitForOpeners(platform);
    EXPECT_EQ(platform.NoticeCount(), 1);
    EXPECT_EQ(platform.NoticeText(), "No browser could be opened; the page is at https://x.test/privacy");
}

}  // namespace
