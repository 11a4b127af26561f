#pragma once
// Our own analytics client: every event goes to analytics.db (SQLite, WAL)
// in the data dir with the run's session id, a sequence number, the wall-clock
// time and the game time. With an endpoint set, AnalyticsUploader sends the
// unsent ones. The dependency check opens the file on a worker thread.

#include <game/services/analytics_client.h>
#include <game/services/analytics_upload.h>
#include <game/services/database.h>
#include <game/services/main_thread_queue.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace game::services {

struct AnalyticsConfig {
    /// The events file, "<data dir>/analytics.db".
    std::string path;
    /// Events kept at most, in the file and waiting for collection; the oldest go first.
    int64_t maxEvents = 100000;
    /// Set: unsent events are uploaded there.
    std::optional<UploadConfig> upload;
};

/// One event as the file keeps it.
struct StoredEvent {
    std::string session;
    int64_t seq = 0;
    /// Milliseconds since 1970-01-01 UTC.
    int64_t wallMs = 0;
    /// Seconds of game time since the world started.
    double gameTime = 0;
    std::string name;
    bool sent = false;
};

class LocalAnalytics final : public AnalyticsClient {
public:
    /// `gameClock` gives the game time in seconds at each event; main thread.
    LocalAnalytics(AnalyticsConfig config, std::function<double()> gameClock);
    /// Waits for the dependency check, writes the events still waiting (unless
    /// collection was switched off) and stops the uploader; events not yet sent
    /// stay in the file for the next run.
    ~LocalAnalytics() override;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(std::string_view name) override;
    void DispatchCompletions() override;

    /// This run's session id: 16 hex digits, new every run.
    const std::string& SessionId() const { return session_; }
    bool CollectionEnabled() const { return enabled_; }
    /// Events logged but not yet written (collection off, or the file not open yet).
    size_t WaitingCount() const { return waiting_.size(); }
    /// The uploader, while one runs.
    const AnalyticsUploader* Uploader() const { return uploader_.get(); }

private:
    /// Writes what waits once collection is on and the file open, then wakes the uploader.
    void WriteWaiting();
    /// Writes the waiting events in one transaction; false (and they wait on) when it failed.
    bool WriteEvents();
    void TrimToLimit();

    AnalyticsConfig config_;
    std::function<double()> gameClock_;
    std::string session_;
    int64_t nextSeq_ = 1;
    bool enabled_ = false;
    bool opened_ = false;
    bool trimLogged_ = false;
    bool switchedOff_ = false;
    bool closing_ = false;
    int64_t rows_ = 0;
    Database db_;
    std::deque<StoredEvent> waiting_;
    MainThreadQueue mainThread_;
    std::thread check_;
    std::unique_ptr<AnalyticsUploader> uploader_;
};

/// Every event of the file at `path`, oldest first; `session` limits them to
/// one session when not empty. False with `error` set when the file cannot be read.
bool ReadEvents(const std::string& path, const std::string& session, std::vector<StoredEvent>& events,
                std::string& error);

}  // namespace game::services
