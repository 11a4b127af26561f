// Downloads against an HTTP server of our own on 127.0.0.1: what each kind
// of answer (or silence) gives, which requests are refused before any
// connection, when results reach the main thread, cancelling, and quitting
// with downloads under way.

#include <engine/http.h>
#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using engine::DownloadError;
using engine::DownloadId;
using engine::DownloadRequest;
using engine::DownloadResult;
using engine::Downloads;
using engine::DownloadState;
using Clock = std::chrono::steady_clock;

std::string Text(const DownloadResult& r) { return std::string(r.body.begin(), r.body.end()); }

// A 2×1 PNG: one opaque red pixel, one half-transparent blue one.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03,
    0x7e, 0x6a, 0x81, 0x31, 0xe1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Serves the answers the tests need on a free port of `host`. Handlers that
// hang or trickle stop as soon as the server is released, so it always ends.
class TestServer {
public:
    // Every route is in place before the accept thread starts, so no request can arrive ahead of
    // its handler. If the bind fails, port_ is not positive, the wait at the end is skipped, and
    // Bound() tells the test.
    explicit TestServer(const std::string& host = "127.0.0.1") : host_(host) {
        server_.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<doc>hello</doc>", "text/xml");
        });
        server_.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            // The picture holds zero bytes, so its length has to be given; read as a C string it
            // would end early.
            res.set_content(reinterpret_cast<const char*>(kPng), sizeof kPng, "image/png");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test that sees Hangs() go up knows its request is
            // being handled at that moment.
            ++hangs_;
            // The 30 seconds bound the handler even when no test releases it.
            WaitForRelease(std::chrono::seconds(30));
            res.set_content("late", "text/plain");
        });
        server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(engine::kDocumentSizeLimit, 'x'), "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One byte past the cap, with the length announced in the headers, so the client can
            // refuse it before reading the body.
            res.set_content(std::string(engine::kDocumentSizeLimit + 1, 'x'), "text/plain");
        });
        // No length announced: the cap has to catch the body as it streams in.
        server_.Get("/big-stream", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called again and again, with `offset` the number of body bytes sent
            // so far. It stops at four times the cap, so the answer ends even for a client that
            // goes on reading.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 4 * engine::kDocumentSizeLimit) {
                    sink.done();
                    return true;
                }
                const std::string chunk(64 * 1024, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // One byte every 200 ms, for ten seconds at most.
        server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                // The wait is also the pacing: it returns false after 200 ms and a byte goes out,
                // or true at a release and the body ends at once. Fifty bytes at 200 ms make the
                // ten seconds.
                if (offset >= 50 || WaitForRelease(std::chrono::milliseconds(200))) {
                    sink.done();
                    return true;
                }
                return sink.write("z", 1);
            });
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // The number is how many redirects are still to come: /hop/5 leads through 4, 3, 2 and 1
        // to 0, which is five redirects before "arrived".
        server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(left - 1));
        });
        // Sends the client wherever the query says, so a test can aim a redirect at another host
        // or at a file URL.
        server_.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("target"));
        });
        port_ = server_.bind_to_any_port(host_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop has started is lost, and the loop would
        // then run for ever: let it start before anything can stop it.
        while (port_ > 0 && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters. Handlers still waiting are let go first, because the server thread cannot
    // finish while they run; then the accept loop is stopped, and only then can the join return.
    ~TestServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    bool Bound() const { return port_ > 0; }
    std::string Url(const std::string& path) const {
        // An IPv6 address has colons of its own and needs brackets to set it apart from the port.
        const bool v6 = host_.find(':') != std::string::npos;
        return "http://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + path;
    }
    /// Lets every hanging or trickling handler finish.
    void Release() {
        // The flag changes under the lock, so a handler cannot test it, miss the notification and
        // then sleep on. It is never reset: after one release, later requests to /hang are
        // answered at once.
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    int Hangs() const { return hangs_; }

private:
    // True when released within `time`.
    bool WaitForRelease(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        // With a predicate, wait_for ignores spurious wake-ups and returns the flag's value when
        // the time is up.
        return cv_.wait_for(lock, time, [this] { return released_; });
    }

    std::string host_;
    httplib::Server server_;
    int port_ = 0;
    // Joined in the destructor's body, before the members below, which the handlers use, are
    // destroyed.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_.
    bool released_ = false;
    // Raised on the server's threads and read on the test's, hence atomic.
    std::atomic<int> hangs_{0};
};

// A port on 127.0.0.1 that nothing listens on: bound, then closed.
int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, which lets the system pick a free one; getsockname then
    // tells which. Without a call to listen, a connection to it is refused.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// An IPv4 address of this machine that is not loopback, if it has one.
std::optional<std::string> OwnOutsideAddress() {
    // Gives the first IPv4 address of an interface that is up and not loopback. An interface with
    // only IPv6 addresses is passed over.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // An interface can be listed without any address, so the null check has to come before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK) ||
            !(i->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        // Copied into a string here, since the list the address sits in is freed below.
        found = text;
    }
    freeifaddrs(list);
    return found;
}

DownloadRequest Request(std::string url) {
    DownloadRequest r;
    r.url = std::move(url);
    // Short enough that a test waiting on a failure ends soon, long enough for a loaded machine.
    r.connectTimeout = 5;
    r.totalTimeout = 10;
    return r;
}

// Runs one download from start to finish on the calling thread. Take removes the result as it
// returns it, so the id is of no use afterwards.
DownloadResult Fetch(Downloads& downloads, DownloadRequest request) {
    const DownloadId id = downloads.Start(std::move(request));
    downloads.Wait(id);
    EXPECT_EQ(downloads.State(id), DownloadState::Finished);
    return downloads.Take(id);
}

// The server is declared first and so destroyed last: the downloads end while there is still a
// server at the other end.
class DownloadsTest : public ::testing::Test {
protected:
    TestServer server;
    Downloads downloads;
};

// --- What each answer gives ---------------------------------------------------

struct AnswerCase {
    const char* name;
    std::string path;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*adjust)(DownloadRequest&);
    DownloadError error;
    long status;
    std::size_t bodySize;
};

// For rows that need no change to the request.
void Keep(DownloadRequest&) {}

// One Downloads object serves all the rows in turn, so a failure must not spoil the next download.
// The error alone does not settle the status: an oversized body still reports 200 because its
// headers came through, and a sixth redirect reports the 302 that was not followed.
TEST_F(DownloadsTest, EachAnswerGivesItsResult) {
    const AnswerCase cases[] = {
        {"document", "/doc", Keep, DownloadError::None, 200, 16},
        {"not found", "/missing", Keep, DownloadError::HttpStatus, 404, 0},
        {"server error", "/broken", Keep, DownloadError::HttpStatus, 500, 0},
        {"hanging server", "/hang", [](DownloadRequest& r) { r.totalTimeout = 0.3f; }, DownloadError::TimedOut, 0, 0},
        {"body exactly at the cap", "/exact", Keep, DownloadError::None, 200, engine::kDocumentSizeLimit},
        {"announced body over the cap", "/big", Keep, DownloadError::TooLarge, 200, 0},
        {"streamed body over the cap", "/big-stream", Keep, DownloadError::TooLarge, 200, 0},
        {"body over a tighter cap", "/doc", [](DownloadRequest& r) { r.maxBytes = 8; }, DownloadError::TooLarge, 200, 0},
        // Past the document cap, yet refused only as no picture.
        {"picture cap is larger", "/big", [](DownloadRequest& r) { r.kind = engine::DownloadKind::Picture; },
         DownloadError::NotAPicture, 200, 0},
        {"picture that is none", "/doc", [](DownloadRequest& r) { r.kind = engine::DownloadKind::Picture; },
         DownloadError::NotAPicture, 200, 0},
        {"slow trickle", "/trickle",
         [](DownloadRequest& r) {
             // The trickle brings about 5 bytes a second, far below 100, so the low-speed rule
             // ends it well before the 10-second total time-out would.
             r.lowSpeedBytes = 100;
             r.lowSpeedSeconds = 1;
         },
         DownloadError::TooSlow, 200, 0},
        {"five redirects", "/hop/5", Keep, DownloadError::None, 200, 7},
        {"six redirects", "/hop/6", Keep, DownloadError::TooManyRedirects, 302, 0},
        {"redirect loop", "/loop", Keep, DownloadError::TooManyRedirects, 302, 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRequest request = Request(server.Url(c.path));
        c.adjust(request);
        const DownloadResult r = Fetch(downloads, request);
        EXPECT_EQ(r.error, c.error) << engine::ToString(r.error) << ": " << r.message;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body.size(), c.bodySize);
        // A success carries no message. A failure names the path that was asked for, so six
        // redirects are reported under /hop/6 and not under the hop where they ended.
        if (c.error == DownloadError::None)
            EXPECT_TRUE(r.message.empty());
        else
            EXPECT_NE(r.message.find(c.path), std::string::npos) << r.message;
    }
    // The table checks sizes alone; this checks that the bytes are the right ones.
    EXPECT_EQ(Text(Fetch(downloads, Request(server.Url("/doc")))), "<doc>hello</doc>");
}

TEST_F(DownloadsTest, APictureArrivesDecoded) {
    DownloadRequest request = Request(server.Url("/picture"));
    request.kind = engine::DownloadKind::Picture;
    const DownloadResult r = Fetch(downloads, request);
    ASSERT_TRUE(r.Ok()) << r.message;
    // A picture's result holds the pixels and not the file they came from.
    EXPECT_TRUE(r.body.empty());
    ASSERT_EQ(r.picture.width, 2);
    ASSERT_EQ(r.picture.height, 1);
    // Four bytes a pixel, left to right. The blue stays 255 beside an alpha of 128, so colours are
    // not multiplied by their alpha.
    EXPECT_EQ(r.picture.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    // As a document, the same bytes stay bytes.
    EXPECT_EQ(Fetch(downloads, Request(server.Url("/picture"))).body.size(), sizeof kPng);
}

TEST_F(DownloadsTest, NobodyListeningIsUnreachable) {
    const DownloadResult r = Fetch(downloads, Request("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/doc"));
    EXPECT_EQ(r.error, DownloadError::Unreachable) << r.message;
    // No server answered, so there is no status to report.
    EXPECT_EQ(r.status, 0);
}

TEST_F(DownloadsTest, FailuresAreLoggedWithTheirReason) {
    // Has to exist before the download starts, to catch the line its failure logs.
    engine::LogCapture log;
    Fetch(downloads, Request(server.Url("/missing")));
    EXPECT_TRUE(log.Contains("failed (HttpStatus)")) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_TRUE(log.Contains("HTTP status 404"));
}

// --- Requests refused before any connection ------------------------------------

class DownloadRefusalTest : public ::testing::Test {
protected:
    // The process id in the name keeps test runs at the same time out of each other's folder. Only
    // promo is ever allowed; around it lie the ways out of it: a file next to it, a folder whose
    // name merely starts the same, and a link inside that points outside.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("downloads-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "promo");
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // test reads it.
        std::ofstream(folder / "promo" / "common.xml") << "<common/>";
        std::ofstream(folder / "secret.txt") << "not for downloads";
        std::filesystem::create_directories(folder / "promo-old");
        std::ofstream(folder / "promo-old" / "common.xml") << "<old/>";
        std::filesystem::create_symlink(folder / "secret.txt", folder / "promo" / "link.txt");
    }
    // remove_all deletes the link itself and does not follow it.
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The path is absolute and brings its own slash, which gives the three slashes of a file URL
    // with no host.
    std::string FileUrl(const std::filesystem::path& p) const { return "file://" + p.string(); }

    std::filesystem::path folder;
    Downloads downloads;
};

// Each row breaks one rule and expects part of the message that explains it. Several rows are near
// misses: 127.0.0.1.example.com starts like the loopback address, and promo-old starts like promo,
// so comparing the beginnings of the text is not enough. The climbing path and the link show that
// paths must be resolved before they are compared.
TEST_F(DownloadRefusalTest, BadRequestsAreRefusedAtTheNextHandOver) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string promo = (folder / "promo").string();
    struct Case {
        const char* name;
        DownloadRequest request;
        const char* reason;
    };
    // Starts from an ordinary request and applies one change, so a refusal can be put down to that
    // change.
    auto with = [](std::string url, auto change) {
        DownloadRequest r = Request(std::move(url));
        change(r);
        return r;
    };
    auto none = [](DownloadRequest&) {};
    const Case cases[] = {
        {"empty URL", with("", none), "is not a URL"},
        {"no scheme", with("example.com/common.xml", none), "is not a URL"},
        {"spaces", with("https://example.com/a b", none), "is not a URL"},
        {"ftp", with("ftp://127.0.0.1/common.xml", none), "scheme \"ftp\" is not allowed"},
        {"plain http elsewhere", with("http://example.com/common.xml", none), "plain http only reaches this machine"},
        {"plain http to a lookalike", with("http://127.0.0.1.example.com/x", none), "plain http only reaches"},
        {"file without a folder", with(FileUrl(folder / "promo" / "common.xml"), none), "file URLs are not allowed"},
        {"file outside the folder",
         with(FileUrl(folder / "secret.txt"), [&](DownloadRequest& r) { r.allowFilesUnder = promo; }),
         "lies outside the allowed folder"},
        {"file in a folder of a longer name",
         with(FileUrl(folder / "promo-old" / "common.xml"), [&](DownloadRequest& r) { r.allowFilesUnder = promo; }),
         "lies outside the allowed folder"},
        {"file climbing out",
         with("file://" + promo + "/../secret.txt", [&](DownloadRequest& r) { r.allowFilesUnder = promo; }),
         "lies outside the allowed folder"},
        {"file through a link out",
         with(FileUrl(folder / "promo" / "link.txt"), [&](DownloadRequest& r) { r.allowFilesUnder = promo; }),
         "lies outside the allowed folder"},
        {"file on another host",
         with("file://server" + promo + "/common.xml", [&](DownloadRequest& r) { r.allowFilesUnder = promo; }),
         "is not a URL"},
        {"folder that does not exist",
         with(FileUrl(folder / "promo" / "common.xml"),
              [&](DownloadRequest& r) { r.allowFilesUnder = (folder / "nowhere").string(); }),
         "cannot be resolved"},
        {"cap above the kind's", with("https://example.com/x", [](DownloadRequest& r) { r.maxBytes = engine::kDocumentSizeLimit + 1; }),
         "size cap"},
        {"no time at all", with("https://example.com/x", [](DownloadRequest& r) { r.totalTimeout = 0; }), "time-outs"},
        {"negative connect time", with("https://example.com/x", [](DownloadRequest& r) { r.connectTimeout = -1; }),
         "time-outs"},
        {"NaN time-out", with("https://example.com/x", [&](DownloadRequest& r) { r.totalTimeout = nan; }), "time-outs"},
        {"endless time-out", with("https://example.com/x", [&](DownloadRequest& r) { r.connectTimeout = inf; }),
         "time-outs"},
        {"time-out too long", with("https://example.com/x", [](DownloadRequest& r) { r.totalTimeout = 601; }),
         "time-outs"},
        {"no low-speed bytes", with("https://example.com/x", [](DownloadRequest& r) { r.lowSpeedBytes = 0; }),
         "low-speed"},
        {"no low-speed seconds", with("https://example.com/x", [](DownloadRequest& r) { r.lowSpeedSeconds = 0; }),
         "low-speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadId id = downloads.Start(c.request);
        // Start does not report the refusal itself: a bad request looks like any other until the
        // hand-over.
        EXPECT_EQ(downloads.State(id), DownloadState::Pending);
        // False means do not wait, so the refusal has to be ready by now without any work in the
        // background.
        downloads.Deliver(false);
        ASSERT_EQ(downloads.State(id), DownloadState::Finished);
        const DownloadResult r = downloads.Take(id);
        EXPECT_EQ(r.error, DownloadError::Refused) << engine::ToString(r.error) << ": " << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_TRUE(r.body.empty());
    }
    // Refusals never needed the worker.
    EXPECT_FALSE(downloads.WorkerRunning());
}

TEST_F(DownloadRefusalTest, FilesInsideTheFolderAreRead) {
    DownloadRequest r = Request(FileUrl(folder / "promo" / "common.xml"));
    // The slash at the end is deliberate: the folder must match with or without it.
    r.allowFilesUnder = (folder / "promo").string() + "/";
    const DownloadResult inside = Fetch(downloads, r);
    ASSERT_TRUE(inside.Ok()) << inside.message;
    EXPECT_EQ(Text(inside), "<common/>");
    // A file has no HTTP status, so a success leaves it at 0.
    EXPECT_EQ(inside.status, 0);

    // The allowed folder is still set from above. A missing file inside it is Failed and not
    // Refused, because the request itself was in order.
    r.url = FileUrl(folder / "promo" / "absent.xml");
    const DownloadResult absent = Fetch(downloads, r);
    EXPECT_EQ(absent.error, DownloadError::Failed) << absent.message;
    EXPECT_NE(absent.message.find("absent.xml"), std::string::npos);
}

TEST_F(DownloadsTest, RedirectsNeverReachLocalFiles) {
    // The first URL is plain http to loopback and passes the check, so it is the redirect that has
    // to be stopped. The kind of error is left open; what counts is that no bytes come back.
    const DownloadResult r = Fetch(downloads, Request(server.Url("/to?target=file:///etc/hostname")));
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.body.empty());
}

// Plain http leaves this machine only when allowed: checked on the URL and
// again on the address a redirect connects to.
TEST(PlainHttpTest, OnlyReachesThisMachineUnlessAllowed) {
    const auto outside = OwnOutsideAddress();
    if (!outside) GTEST_SKIP() << "this machine has no address outside loopback";
    TestServer local;
    // This server runs on the same machine, but its address is not a loopback one, so it stands in
    // for a host elsewhere.
    TestServer remote(*outside);
    ASSERT_TRUE(remote.Bound());
    Downloads downloads;

    const DownloadResult direct = Fetch(downloads, Request(remote.Url("/doc")));
    EXPECT_EQ(direct.error, DownloadError::Refused) << direct.message;

    // The URL asked for is on loopback, so the refusal can come only from the redirect's target;
    // the message has to name that address.
    const DownloadResult redirected = Fetch(downloads, Request(local.Url("/to?target=" + remote.Url("/doc"))));
    EXPECT_EQ(redirected.error, DownloadError::Refused) << engine::ToString(redirected.error) << redirected.message;
    EXPECT_NE(redirected.message.find(*outside), std::string::npos) << redirected.message;
    EXPECT_TRUE(redirected.body.empty());

    // The permission belongs to the Downloads object and not to one request. The same redirect now
    // goes through.
    downloads.SetPlainHttpAnywhere(true);
    const DownloadResult allowed = Fetch(downloads, Request(local.Url("/to?target=" + remote.Url("/doc"))));
    EXPECT_TRUE(allowed.Ok()) << allowed.message;
    EXPECT_EQ(Text(allowed), "<doc>hello</doc>");
}

TEST(PlainHttpTest, LocalhostByNameIsThisMachine) {
    TestServer local;
    Downloads downloads;
    std::string url = local.Url("/doc");
    url.replace(url.find("127.0.0.1"), 9, "localhost");
    const DownloadResult r = Fetch(downloads, Request(url));
    EXPECT_TRUE(r.Ok()) << r.message;
}

// --- When results reach the main thread -------------------------------------------

TEST_F(DownloadsTest, ResultsAppearOnlyAtAHandOver) {
    const DownloadId id = downloads.Start(Request(server.Url("/doc")));
    // However long the worker has had, nothing shows before a hand-over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(downloads.State(id), DownloadState::Pending);
    EXPECT_EQ(downloads.Result(id), nullptr);
    // True waits for what is pending before handing over, so the state below is certain and not a
    // matter of timing.
    downloads.Deliver(true);
    ASSERT_EQ(downloads.State(id), DownloadState::Finished);
    // Result leaves the download where it is, and Take below removes it.
    EXPECT_EQ(Text(*downloads.Result(id)), "<doc>hello</doc>");
    EXPECT_EQ(downloads.PendingCount(), 0);
    downloads.Take(id);
    EXPECT_EQ(downloads.State(id), DownloadState::Unknown);
    // Taking an id a second time gives a Failed result instead of anything left over from the
    // first.
    EXPECT_EQ(downloads.Take(id).error, DownloadError::Failed);
}

TEST_F(DownloadsTest, ASlowDownloadHoldsUpNoOther) {
    DownloadRequest slow = Request(server.Url("/hang"));
    // Longer than the 30 seconds the handler can hang, so the client does not give up first.
    slow.totalTimeout = 60;
    const DownloadId hanging = downloads.Start(slow);
    const DownloadId quick = downloads.Start(Request(server.Url("/doc")));
    // Waits for this one id; if it waited for all of them, the hanging download would finish too
    // and the check on it would fail.
    downloads.Wait(quick);
    EXPECT_EQ(downloads.State(quick), DownloadState::Finished);
    EXPECT_EQ(downloads.State(hanging), DownloadState::Pending);
    // Without waiting, a hand-over leaves the hanging one be.
    downloads.Deliver(false);
    EXPECT_EQ(downloads.State(hanging), DownloadState::Pending);
    server.Release();
    downloads.Wait(hanging);
    EXPECT_EQ(Text(*downloads.Result(hanging)), "late");
}

// The world is built on the store and the platform, so it is declared last and destroyed before
// them.
struct FrameFixture {
    engine::Store store;
    engine::Platform platform;
    engine::World world{store, platform};
};

// With drawing off, a frame waits for the downloads under way, so a single frame is enough for
// four requests in a row: /hop/3, 2, 1 and 0. That makes headless runs independent of the
// network's speed. The world has a Downloads object of its own; the fixture's is not used here.
TEST_F(DownloadsTest, AHeadlessFrameHandsOverWhatTheLastFrameStarted) {
    FrameFixture f;
    f.world.SetDrawing(false);
    f.world.Frame(1.0f / 60);
    const DownloadId id = f.world.GetDownloads().Start(Request(server.Url("/hop/3")));
    f.world.Frame(1.0f / 60);
    ASSERT_EQ(f.world.GetDownloads().State(id), DownloadState::Finished);
    EXPECT_EQ(Text(*f.world.GetDownloads().Result(id)), "arrived");
}

TEST_F(DownloadsTest, AWindowFrameNeverWaits) {
    FrameFixture f;
    f.world.SetDrawing(true);
    DownloadRequest slow = Request(server.Url("/hang"));
    slow.totalTimeout = 60;
    const DownloadId id = f.world.GetDownloads().Start(slow);
    // Had one of these frames waited, it would have stayed until the handler gave up, and the
    // download would be Finished below.
    for (int i = 0; i < 5; ++i) f.world.Frame(1.0f / 60);
    EXPECT_EQ(f.world.GetDownloads().State(id), DownloadState::Pending);
    server.Release();
    // At most 600 rounds of 10 ms, so a download that never arrives fails the test after some six
    // seconds instead of hanging it.
    for (int i = 0; i < 600 && f.world.GetDownloads().State(id) == DownloadState::Pending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        f.world.Frame(1.0f / 60);
    }
    EXPECT_EQ(f.world.GetDownloads().State(id), DownloadState::Finished);
}

// --- Cancelling and quitting ---------------------------------------------------------

TEST_F(DownloadsTest, ACancelledDownloadIsNeverHandedOver) {
    DownloadRequest slow = Request(server.Url("/hang"));
    slow.totalTimeout = 60;
    // The loop below waits until the server is handling this one, so it is cancelled in
    // mid-transfer, unlike the queued one.
    const DownloadId running = downloads.Start(slow);
    while (server.Hangs() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Cancelled as soon as it was asked for, before the worker saw it.
    const DownloadId queued = downloads.Start(Request(server.Url("/doc")));
    EXPECT_TRUE(downloads.Cancel(queued));
    EXPECT_TRUE(downloads.Cancel(running));
    // The first call already forgot the download, so there is nothing left to cancel.
    EXPECT_FALSE(downloads.Cancel(running));
    EXPECT_EQ(downloads.State(running), DownloadState::Unknown);
    EXPECT_EQ(downloads.PendingCount(), 0);

    // The hanging handler can answer now. If the cancelled download were still being followed, its
    // result would turn up in the hand-overs below.
    server.Release();
    const DownloadId after = downloads.Start(Request(server.Url("/doc")));
    downloads.Wait(after);
    downloads.Deliver(true);
    EXPECT_EQ(downloads.State(running), DownloadState::Unknown);
    EXPECT_EQ(downloads.State(queued), DownloadState::Unknown);
    EXPECT_TRUE(downloads.Result(after)->Ok());

    // A finished one is forgotten.
    EXPECT_TRUE(downloads.Cancel(after));
    EXPECT_EQ(downloads.State(after), DownloadState::Unknown);
    // A default id stands for no download, and cancelling it is simply false.
    EXPECT_FALSE(downloads.Cancel(DownloadId{}));
}

// The hanging download would take a minute; quitting must not wait for it.
TEST_F(DownloadsTest, ShutdownWithDownloadsUnderWayEndsPromptly) {
    DownloadRequest slow = Request(server.Url("/hang"));
    slow.totalTimeout = 60;
    const DownloadId a = downloads.Start(slow);
    const DownloadId b = downloads.Start(slow);
    while (server.Hangs() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Both requests are in their handlers by now, so the time measured is that of breaking off
    // running transfers.
    const auto begin = Clock::now();
    downloads.Shutdown();
    // Well under the 30 seconds of the handler and the 60 of the time-out, so waiting for either
    // would fail here.
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
    EXPECT_FALSE(downloads.WorkerRunning());
    // No hand-over is needed after Shutdown: it leaves each pending download with a Cancelled
    // result that can be read directly.
    EXPECT_EQ(downloads.Result(a)->error, DownloadError::Cancelled);
    EXPECT_EQ(downloads.Result(b)->error, DownloadError::Cancelled);

    // Starting after Shutdown still gives a usable id, which ends as Cancelled at the next
    // hand-over without asking the server.
    const DownloadId late = downloads.Start(Request(server.Url("/doc")));
    downloads.Deliver(true);
    EXPECT_EQ(downloads.Result(late)->error, DownloadError::Cancelled);
    // Shutting down twice has to do no harm.
    downloads.Shutdown();
}

TEST_F(DownloadsTest, AWorldWithDownloadsUnderWayEndsPromptly) {
    DownloadRequest slow = Request(server.Url("/hang"));
    slow.totalTimeout = 60;
    // Held by pointer so that the world's destruction happens at a chosen point and can be timed.
    auto f = std::make_unique<FrameFixture>();
    f->world.GetDownloads().Start(slow);
    while (server.Hangs() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto begin = Clock::now();
    // Nothing is shut down by hand: destroying the world alone has to break off its download while
    // the server still hangs.
    f.reset();
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
}

// --- Reachability ----------------------------------------------------------------------

TEST(ReachabilityTest, TheSettingDecidesTheAnswer) {
    engine::Platform platform;
    // A new platform starts at Off and reports no network, whatever the machine has.
    EXPECT_EQ(platform.GetReachability(), engine::ReachabilitySetting::Off);
    EXPECT_FALSE(platform.InternetReachable());

    platform.SetReachability(engine::ReachabilitySetting::On);
    EXPECT_EQ(platform.InternetReachability(), engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    // Naming a kind of network directly also moves the setting, here to On, as the check two lines
    // down shows.
    platform.SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(platform.InternetReachable());
    EXPECT_EQ(platform.GetReachability(), engine::ReachabilitySetting::On);

    // Detect asks the machine and drops the carrier network set above.
    platform.SetReachability(engine::ReachabilitySetting::Detect);
    EXPECT_EQ(platform.InternetReachability(), engine::DetectNetworkReachability());
    EXPECT_EQ(platform.GetReachability(), engine::ReachabilitySetting::Detect);

    // A direct answer also overrides Detect.
    platform.SetInternetReachable(false);
    EXPECT_EQ(platform.InternetReachability(), engine::NetworkReachability::NotReachable);
}

TEST(ReachabilityTest, DetectionFollowsTheMachinesInterfaces) {
    // The same question getifaddrs answers, asked here the plain way.
    const bool outside = OwnOutsideAddress().has_value();
    const auto detected = engine::DetectNetworkReachability();
    // Checked in this direction alone. OwnOutsideAddress looks at IPv4 only, so finding nothing
    // does not prove that the machine is offline.
    if (outside) {
        EXPECT_EQ(detected, engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    EXPECT_NE(detected, engine::NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST(ReachabilityTest, SettingsAreReadLetterForLetter) {
    EXPECT_EQ(engine::ParseReachabilitySetting("detect"), engine::ReachabilitySetting::Detect);
    EXPECT_EQ(engine::ParseReachabilitySetting("on"), engine::ReachabilitySetting::On);
    EXPECT_EQ(engine::ParseReachabilitySetting("off"), engine::ReachabilitySetting::Off);
    // Capitals, synonyms and a trailing space are all turned down, not guessed at.
    for (const char* bad : {"", "On", "yes", "1", "off "}) EXPECT_FALSE(engine::ParseReachabilitySetting(bad)) << bad;
    // Each setting's printed name has to read back as the same setting, so the two functions
    // cannot drift apart.
    for (auto s : {engine::ReachabilitySetting::Detect, engine::ReachabilitySetting::On,
                   engine::ReachabilitySetting::Off})
        EXPECT_EQ(engine::ParseReachabilitySetting(engine::ToString(s)), s);
}

}  // namespace
