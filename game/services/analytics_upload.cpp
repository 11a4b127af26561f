/*
 * Sends stored events from an SQLite database to an HTTP endpoint on a worker thread. Run reads
 * the oldest unsent rows, Post sends them as one body with a JSON object per line, and MarkSent
 * flags them only after a 2xx answer. A batch that was delivered but could not be flagged is
 * therefore sent again: events may arrive twice but are not dropped. The stop flag, the notify
 * flag and one condition variable link the worker to the other threads, and its log lines go
 * through the main-thread queue.
 */
#include <game/services/analytics_upload.h>

#include <engine/log.h>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace game::services {

namespace {

// While a request runs, the worker looks at the stop flag this often.
constexpr int kPollMilliseconds = 50;
// With nothing to send the worker still looks again now and then, in case
// an event was written by another run of the game.
constexpr double kIdleSeconds = 30;

// Global curl setup belongs to the process, so it runs once however many uploaders are created.
std::once_flag curlInit;

// Returning the full byte count tells libcurl the data was taken; a smaller number would abort the
// transfer.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

struct Row {
    int64_t id;
    std::string line;
};

// Reads the oldest unsent events, each as one JSON line.
bool ReadBatch(sqlite3* db, int limit, std::vector<Row>& rows) {
    rows.clear();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, session, seq, wall_ms, game_time, name FROM events WHERE sent = 0 "
                           "ORDER BY id LIMIT ?1",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int(stmt, 1, limit);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Column 0, the row id, stays out of the JSON and is kept in Row for MarkSent. SQLite's
        // text pointers last only until the next step, so the values are copied into the object
        // here.
        nlohmann::json event = {
            {"session", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))},
            {"seq", sqlite3_column_int64(stmt, 2)},
            {"time_ms", sqlite3_column_int64(stmt, 3)},
            {"game_time", sqlite3_column_double(stmt, 4)},
            {"name", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 5))},
        };
        rows.push_back({sqlite3_column_int64(stmt, 0), event.dump()});
    }
    sqlite3_finalize(stmt);
    // Anything but SQLITE_DONE means the read broke off, for example on a locked database; the
    // caller then leaves the partial rows unused.
    return rc == SQLITE_DONE;
}

bool MarkSent(sqlite3* db, const std::vector<Row>& rows) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE events SET sent = 1 WHERE id = ?1", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // Takes the write lock up front, so the batch is flagged as a whole or not at all.
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Row& row : rows) {
        if (!ok) break;
        sqlite3_bind_int64(stmt, 1, row.id);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // A stepped statement has to be reset before the next id can be bound.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(std::string dbPath, UploadConfig config, MainThreadQueue& log)
    : dbPath_(std::move(dbPath)), config_(std::move(config)), log_(log) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Started in the constructor's body, when every member the worker uses has been constructed.
    worker_ = std::thread([this] { Run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep. The join then waits for the worker to leave
        // its loop, so the log queue must outlive this object.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void AnalyticsUploader::Notify() {
    {
        std::lock_guard lock(mutex_);
        notified_ = true;
    }
    wake_.notify_all();
}

// Returns false once stopping. With `wakeOnNotify` false, new events do not cut a retry delay
// short, and the notify flag stays set for the next idle wait.
bool AnalyticsUploader::WaitFor(double seconds, bool wakeOnNotify) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::duration<double>(seconds),
                   [&] { return stop_.load() || (wakeOnNotify && notified_); });
    if (wakeOnNotify) notified_ = false;
    return !stop_;
}

void AnalyticsUploader::Run() {
    sqlite3* db = nullptr;
    // Opened without the create flag, so a missing database is an error and not a new empty file.
    if (sqlite3_open_v2(dbPath_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is copied before the close, because its memory belongs to the handle, which
        // SQLite usually supplies even when opening fails.
        std::string error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        log_.Push([error, path = dbPath_] { engine::LogError("analytics upload: {}: {}; nothing is sent", path, error); });
        return;
    }
    sqlite3_busy_timeout(db, 200);
    std::vector<Row> rows;
    std::string body;
    double backoff = config_.retryFirstSeconds;
    bool failing = false;
    while (!stop_) {
        if (!ReadBatch(db, config_.batchSize, rows)) {
            if (!WaitFor(backoff, false)) break;
            continue;
        }
        if (rows.empty()) {
            if (!WaitFor(kIdleSeconds, true)) break;
            continue;
        }
        body.clear();
        for (const Row& row : rows) body.append(row.line).push_back('\n');
        std::string error;
        // Sending comes before flagging; the other way round, a failed request would lose the
        // batch.
        if (Post(body, error) && MarkSent(db, rows)) {
            ++batchesSent_;
            if (failing)
                log_.Push([count = rows.size()] { engine::LogInfo("analytics upload: sent again ({} events)", count); });
            failing = false;
            backoff = config_.retryFirstSeconds;
            continue;
        }
        if (stop_) break;
        // One line when the uploads start failing, not one per retry.
        if (!failing)
            log_.Push([error, backoff] {
                engine::LogError("analytics upload: {}; the events stay unsent, retry in {} s", error, backoff);
            });
        failing = true;
        if (!WaitFor(backoff, false)) break;
        // Doubles up to the limit: a first delay of 5 and a maximum of 60 would give waits of 5,
        // 10, 20, 40, 60, 60. A successful batch sets it back to the first value.
        backoff = std::min(backoff * 2, config_.retryMaxSeconds);
    }
    sqlite3_close(db);
}

// Drives a single request through curl's multi interface, so the stop flag is looked at between
// short polls and closing the game need not wait for the request timeout.
bool AnalyticsUploader::Post(const std::string& body, std::string& error) {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        error = "the HTTP client could not start";
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    curl_easy_setopt(easy, CURLOPT_URL, config_.endpoint.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the data, so `body` must stay unchanged until the
    // transfer is over.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connectTimeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(config_.requestTimeoutSeconds * 1000));
    // Keeps libcurl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_multi_add_handle(multi, easy);

    int running = 1;
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!stop_) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                finished = true;
            }
        }
        if (finished || !running) break;
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    long status = 0;
    if (finished && result == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The easy handle leaves the multi handle before either is freed, and the header list goes
    // last because the request refers to it.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    if (!finished) {
        error = stop_ ? "stopped" : "the request did not finish";
        return false;
    }
    if (result != CURLE_OK) {
        error = curl_easy_strerror(result);
        return false;
    }
    // Redirects are not followed, so a 301 counts as a failure as well.
    if (status < 200 || status > 299) {
        error = "the endpoint answered " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace game::services
