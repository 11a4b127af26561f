// Uploading analytics events to an HTTP server on 127.0.0.1 in this process:
// each batch arrives once, a failing server loses nothing, and a hanging
// server neither holds up frames nor the quit.

#include "services_fixture.h"

#include <engine/log.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using game::services::FirebaseManager;
using game::services::StoredEvent;
using game::services::UploadConfig;

// A server of our own on a free port; `answer` decides each request's status.
class EventServer {
public:
    explicit EventServer(std::function<int(int request)> answer) : answer_(std::move(answer)) {
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            const int n = requests_++;
            const int status = answer_(n);
            if (status >= 200 && status <= 299) {
                std::lock_guard lock(mutex_);
                batches_.push_back(req.body);
            }
            res.status = status;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop has started is lost, and the loop would
        // then run for ever: let it start before anything can stop it.
        while (port_ > 0 && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Bound and listening already: connections wait in the backlog until the loop accepts them.
    }
    ~EventServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    int Requests() const { return requests_; }
    /// Bodies of the requests answered with a 2xx, in order.
    std::vector<std::string> Batches() {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    /// The sequence numbers of every accepted event, in order.
    std::vector<int> AcceptedSeqs() {
        std::vector<int> seqs;
        for (const std::string& body : Batches()) {
            std::istringstream lines(body);
            for (std::string line; std::getline(lines, line);)
                seqs.push_back(nlohmann::json::parse(line).at("seq").get<int>());
        }
        return seqs;
    }

private:
    std::function<int(int)> answer_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::vector<std::string> batches_;
};

UploadConfig Upload(const std::string& url, int batchSize) {
    UploadConfig config;
    config.endpoint = url;
    config.batchSize = batchSize;
    config.retryFirstSeconds = 0.02;
    config.retryMaxSeconds = 0.1;
    return config;
}

class UploadTest : public test::ServicesFixture {
protected:
    void LogLevels(int count) {
        for (int level = 1; level <= count; ++level) FirebaseManager::instance->Levelstart(level);
        Settle();
    }
    int UnsentInFile() {
        std::vector<StoredEvent> events;
        std::string error;
        EXPECT_TRUE(game::services::ReadEvents(AnalyticsPath(), "", events, error)) << error;
        int unsent = 0;
        for (const auto& e : events) unsent += !e.sent;
        return unsent;
    }
};

TEST_F(UploadTest, BatchesArriveOnceEachAndAreMarkedSent) {
    EventServer server([](int) { return 200; });
    Launch(Upload(server.Url(), 2));
    Settle();
    // Written in one go before the uploader first looks: batches of 2, 2 and 1.
    LogLevels(5);
    ASSERT_TRUE(WaitFor([&] { return UnsentInFile() == 0; }));
    EXPECT_EQ(server.AcceptedSeqs(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(server.Batches().size(), 3u);
    const nlohmann::json first = nlohmann::json::parse(server.Batches()[0].substr(0, server.Batches()[0].find('\n')));
    EXPECT_EQ(first.at("name"), "Levelstart_1");
    EXPECT_EQ(first.at("session"), analytics->SessionId());
    EXPECT_TRUE(first.at("time_ms").is_number_integer());
    EXPECT_TRUE(first.at("game_time").is_number());
    // Game time to the millisecond, as the file keeps it.
    const double gameTime = first.at("game_time").get<double>();
    EXPECT_EQ(gameTime, std::round(gameTime * 1000) / 1000) << first.dump();
}

TEST_F(UploadTest, AServerThatFailsFirstLosesNothing) {
    engine::LogCapture log;
    EventServer server([](int request) { return request == 0 ? 500 : 200; });
    Launch(Upload(server.Url(), 10));
    Settle();
    LogLevels(3);
    ASSERT_TRUE(WaitFor([&] { return UnsentInFile() == 0; }));
    EXPECT_GE(server.Requests(), 2);
    EXPECT_EQ(server.AcceptedSeqs(), (std::vector<int>{1, 2, 3}));
    // The failure reached the main thread's log once.
    EXPECT_EQ(log.Count("answered 500"), 1);
}

TEST_F(UploadTest, AnUnreachableEndpointKeepsTheEventsUnsent) {
    // A port that was just free: nothing listens there, so connections are refused.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    const int port = ntohs(address.sin_port);
    engine::LogCapture log;
    Launch(Upload("http://127.0.0.1:" + std::to_string(port) + "/events", 10));
    Settle();
    LogLevels(2);
    ASSERT_TRUE(WaitFor([&] { return log.Count("analytics upload:") >= 1; }));
    EXPECT_EQ(UnsentInFile(), 2);
}

TEST_F(UploadTest, AHangingServerHoldsUpNeitherFramesNorTheQuit) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> hanging{false};
    EventServer server([&](int) {
        hanging = true;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return 200;
    });
    // Timeouts far beyond the test's: a frame or a quit that waited for the
    // request would hang here instead of passing late.
    UploadConfig config = Upload(server.Url(), 10);
    config.connectTimeoutSeconds = config.requestTimeoutSeconds = 24 * 3600;
    Launch(config);
    Settle();
    LogLevels(2);
    ASSERT_TRUE(WaitFor([&] { return hanging.load(); }));
    // The request hangs, and the game goes on: frames, new events, a level.
    const uint64_t before = world->GetTime().frameCount;
    RideLevel(3);
    FirebaseManager::instance->Levelfail(3);
    Step(120);
    EXPECT_EQ(world->GetTime().frameCount, before + 121);
    // The quit: the world and the client go while the server still hangs.
    world.reset();
    analytics.reset();
    EXPECT_TRUE(hanging.load());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // Nothing was answered before the quit, so nothing counts as sent.
    std::vector<StoredEvent> events;
    std::string error;
    ASSERT_TRUE(game::services::ReadEvents(AnalyticsPath(), "", events, error)) << error;
    ASSERT_EQ(events.size(), 4u);
    for (const auto& e : events) EXPECT_FALSE(e.sent) << e.name;

    // The next start sends them, before it logs anything of its own.
    EventServer answering([](int) { return 200; });
    Launch(Upload(answering.Url(), 10));
    ASSERT_TRUE(WaitFor([&] { return UnsentInFile() == 0; }));
    std::vector<std::string> names;
    for (const std::string& body : answering.Batches()) {
        std::istringstream lines(body);
        for (std::string line; std::getline(lines, line);) names.push_back(nlohmann::json::parse(line).at("name"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Levelstart_1", "Levelstart_2", "Levelstart_3", "LevelFailed_3"}));
    EXPECT_TRUE(EventNames().empty()) << "this run logged nothing";
}

}  // namespace
