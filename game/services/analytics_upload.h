#pragma once
// Sends the unsent events of analytics.db to an endpoint in batches, on a
// worker thread of its own: one HTTP(S) POST of JSON lines per batch, an
// event marked sent only after a 2xx answer, exponential back-off after a
// failure. Nothing the frame waits for: a hanging or unreachable endpoint
// only delays the uploads, and stopping aborts a request in flight.

#include <game/services/main_thread_queue.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace game::services {

struct UploadConfig {
    /// "https://…" (or "http://" for a server on this machine); never empty here.
    std::string endpoint;
    /// Events per request.
    int batchSize = 500;
    /// Seconds before the first retry after a failure; doubled per failure up to retryMaxSeconds.
    double retryFirstSeconds = 2;
    double retryMaxSeconds = 300;
    /// Seconds a connection and a whole request may take.
    double connectTimeoutSeconds = 5;
    double requestTimeoutSeconds = 20;
};

class AnalyticsUploader {
public:
    /// Starts the worker on the events file at `dbPath` (already created).
    /// Its log lines reach the main thread through `log`, which outlives this.
    AnalyticsUploader(std::string dbPath, UploadConfig config, MainThreadQueue& log);
    /// Stops the worker; a request in flight is aborted within a tenth of a second.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    /// New events were written: wakes the worker (any thread).
    void Notify();
    /// Requests answered with a 2xx so far.
    int BatchesSent() const { return batchesSent_.load(); }

private:
    void Run();
    bool Post(const std::string& body, std::string& error);
    /// Sleeps `seconds` or until notified or stopped; false once stopped.
    bool WaitFor(double seconds, bool wakeOnNotify);

    const std::string dbPath_;
    const UploadConfig config_;
    MainThreadQueue& log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool notified_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> batchesSent_{0};
    std::thread worker_;
};

}  // namespace game::services
