#include "net/request_check.h"

#include <engine/http.h>
#include <engine/log.h>
#include <engine/picture.h>

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// How long Shutdown waits for the worker before leaving it to end on its own.
constexpr auto kShutdownWait = std::chrono::milliseconds(900);
// Longest sleep of the worker between two looks at its queue; a new
// download, a cancel or the shutdown wakes it at once.
constexpr int kWorkerPollMs = 250;

DownloadResult Failure(DownloadError error, std::string message, long status = 0) {
    DownloadResult r;
    r.error = error;
    r.message = std::move(message);
    r.status = status;
    return r;
}

}  // namespace

struct Downloads::Shared {
    struct Job {
        DownloadId id;
        CheckedRequest request;
    };
    struct Done {
        DownloadId id;
        DownloadResult result;
    };

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by `mutex`.
    std::vector<Job> incoming;
    std::vector<DownloadId> cancelled;
    std::vector<Done> done;
    bool stop = false;
    bool exited = false;
    // Set before the worker starts, cleaned up by the worker as it ends.
    CURLM* multi = nullptr;
    std::thread thread;

    void Finish(DownloadId id, DownloadResult result) {
        std::lock_guard lock(mutex);
        done.push_back({id, std::move(result)});
        changed.notify_all();
    }
    // Called with `mutex` held, so the worker cannot clean `multi` up meanwhile.
    void Wake() {
        if (multi) curl_multi_wakeup(multi);
    }
};

namespace {

struct Transfer {
    DownloadId id;
    CheckedRequest request;
    CURL* easy = nullptr;
    std::vector<std::uint8_t> body;
    bool overCap = false;
    // Why a connection was refused by CheckConnection, if it was.
    std::string refused;
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t->request.cap - t->body.size()) {
        t->overCap = true;
        return 0;  // curl aborts the transfer with a write error
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

// Runs before every request of a transfer, redirects included, once the
// connection stands: plain http must have reached this machine, by name and
// by the address actually connected to.
int CheckConnection(void* user, char* primaryIp, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->request.httpOnlyToLoopback) return CURL_PREREQFUNC_OK;
    const char* scheme = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_SCHEME, &scheme);
    if (!scheme || strcasecmp(scheme, "http") != 0) return CURL_PREREQFUNC_OK;
    char* url = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
    if (UrlHostIsLoopback(url) && primaryIp && IsLoopbackHost(primaryIp)) return CURL_PREREQFUNC_OK;
    t->refused = fmt::format("{}: plain http to {} only reaches this machine; use https",
                             url ? url : t->request.url.c_str(), primaryIp ? primaryIp : "an unknown address");
    return CURL_PREREQFUNC_ABORT;
}

long Milliseconds(float seconds) { return static_cast<long>(seconds * 1000.0f + 0.5f); }

CURL* CreateEasy(Transfer& t) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    const CheckedRequest& r = t.request;
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CheckConnection);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);
    // Signals would reach the game's other threads; time-outs come from the multi loop instead.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, r.isFile ? "file" : "http,https");
    // A server can never send us to a local file, whatever the request allows.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    // This machine is never reached through a proxy of the environment, so
    // the loopback check above sees the real address.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(r.totalTimeout));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(r.lowSpeedBytes));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.lowSpeedSeconds));
    // Refuses at once when the server announces the length; WriteBody catches the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.cap));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "motobrawl");
    return easy;
}

DownloadResult Outcome(Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    const std::string& url = t.request.url;
    const std::string detail = url + ": " + (t.errorText[0] ? t.errorText : curl_easy_strerror(code));
    switch (code) {
    case CURLE_OK:
        break;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        if (t.overCap || code == CURLE_FILESIZE_EXCEEDED)
            return Failure(DownloadError::TooLarge, fmt::format("{}: body larger than {} bytes", url, t.request.cap),
                           status);
        return Failure(DownloadError::Failed, detail, status);
    case CURLE_ABORTED_BY_CALLBACK:
        if (!t.refused.empty()) return Failure(DownloadError::Refused, t.refused, status);
        return Failure(DownloadError::Failed, detail, status);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Failure(DownloadError::Unreachable, detail, status);
    case CURLE_OPERATION_TIMEDOUT:
        // curl reports its low-speed abort with the time-out code; only its text tells them apart.
        if (std::strstr(t.errorText, "too slow")) return Failure(DownloadError::TooSlow, detail, status);
        return Failure(DownloadError::TimedOut, detail, status);
    case CURLE_TOO_MANY_REDIRECTS:
        return Failure(DownloadError::TooManyRedirects, detail, status);
    default:
        return Failure(DownloadError::Failed, detail, status);
    }
    if (!t.request.isFile && (status < 200 || status > 299))
        return Failure(DownloadError::HttpStatus, fmt::format("{}: HTTP status {}", url, status), status);
    DownloadResult r;
    r.status = status;
    if (!t.request.decodePicture) {
        r.body = std::move(t.body);
        return r;
    }
    std::string reason;
    r.picture = DecodePicture(t.body, {}, &reason);
    if (!r.picture.IsValid()) return Failure(DownloadError::NotAPicture, url + ": " + reason, status);
    return r;
}

}  // namespace

// The worker: owns the transfers and their curl handles; talks to the main
// thread only through `shared`, which it keeps alive even when Shutdown has
// given up waiting for it.
static void RunWorker(std::shared_ptr<Downloads::Shared> shared) {
    std::vector<std::unique_ptr<Transfer>> running;
    std::vector<Downloads::Shared::Job> jobs;
    std::vector<DownloadId> cancels;
    CURLM* multi = shared->multi;

    auto drop = [&](auto it) {
        curl_multi_remove_handle(multi, (*it)->easy);
        curl_easy_cleanup((*it)->easy);
        return running.erase(it);
    };

    for (;;) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stop) break;
            jobs.swap(shared->incoming);
            cancels.swap(shared->cancelled);
        }
        for (DownloadId id : cancels) {
            auto it = std::find_if(running.begin(), running.end(), [&](const auto& t) { return t->id == id; });
            if (it != running.end()) drop(it);
        }
        cancels.clear();
        for (auto& job : jobs) {
            auto t = std::make_unique<Transfer>();
            t->id = job.id;
            t->request = std::move(job.request);
            if (!CreateEasy(*t)) {
                shared->Finish(job.id, Failure(DownloadError::Failed, t->request.url + ": curl has no handle to spare"));
                continue;
            }
            curl_multi_add_handle(multi, t->easy);
            running.push_back(std::move(t));
        }
        jobs.clear();

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const auto& t) { return t->easy == msg->easy_handle; });
            if (it == running.end()) continue;
            const CURLcode code = msg->data.result;
            DownloadResult result = Outcome(**it, code);
            const DownloadId id = (*it)->id;
            drop(it);
            shared->Finish(id, std::move(result));
        }
        curl_multi_poll(multi, nullptr, 0, kWorkerPollMs, nullptr);
    }

    while (!running.empty()) drop(running.begin());
    std::lock_guard lock(shared->mutex);
    curl_multi_cleanup(shared->multi);
    shared->multi = nullptr;
    shared->exited = true;
    shared->changed.notify_all();
}

const char* ToString(DownloadError e) {
    switch (e) {
    case DownloadError::None: return "None";
    case DownloadError::Refused: return "Refused";
    case DownloadError::Unreachable: return "Unreachable";
    case DownloadError::TimedOut: return "TimedOut";
    case DownloadError::TooSlow: return "TooSlow";
    case DownloadError::TooLarge: return "TooLarge";
    case DownloadError::TooManyRedirects: return "TooManyRedirects";
    case DownloadError::HttpStatus: return "HttpStatus";
    case DownloadError::NotAPicture: return "NotAPicture";
    case DownloadError::Cancelled: return "Cancelled";
    case DownloadError::Failed: return "Failed";
    }
    return "Failed";
}

Downloads::Downloads() : shared_(std::make_shared<Shared>()) {}

Downloads::~Downloads() { Shutdown(); }

bool Downloads::WorkerRunning() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->thread.joinable() && !shared_->exited;
}

bool Downloads::IsPending(DownloadId id) const {
    return std::find(pending_.begin(), pending_.end(), id) != pending_.end();
}

DownloadId Downloads::Start(DownloadRequest request) {
    const DownloadId id{nextId_++};
    pending_.push_back(id);
    // A refusal is logged when it is handed over, like any other failure.
    if (shutDown_) {
        shared_->Finish(id, Failure(DownloadError::Cancelled, request.url + ": downloads have shut down"));
        return id;
    }
    std::string reason;
    auto checked = CheckRequest(request, plainHttpAnywhere_, reason);
    if (checked && !shared_->thread.joinable()) {
        shared_->multi = curl_multi_init();
        if (shared_->multi)
            shared_->thread = std::thread(RunWorker, shared_);
        else
            reason = request.url + ": curl cannot start its transfer loop";
    }
    if (!checked || !shared_->multi) {
        shared_->Finish(id, Failure(DownloadError::Refused, reason));
        return id;
    }
    LogDebug("download {} started: {}", id.value, checked->url);
    std::lock_guard lock(shared_->mutex);
    shared_->incoming.push_back({id, std::move(*checked)});
    shared_->Wake();
    return id;
}

bool Downloads::Cancel(DownloadId id) {
    if (IsPending(id)) {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), id), pending_.end());
        std::lock_guard lock(shared_->mutex);
        auto& in = shared_->incoming;
        const auto queued = std::remove_if(in.begin(), in.end(), [&](const Shared::Job& j) { return j.id == id; });
        if (queued != in.end()) {
            in.erase(queued, in.end());
        } else {
            shared_->cancelled.push_back(id);
            shared_->Wake();
        }
        // A result the worker has already posted is dropped at the next hand-over.
        LogDebug("download {} cancelled", id.value);
        return true;
    }
    auto it = std::find_if(finished_.begin(), finished_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == finished_.end()) return false;
    finished_.erase(it);
    return true;
}

DownloadState Downloads::State(DownloadId id) const {
    if (IsPending(id)) return DownloadState::Pending;
    if (Result(id)) return DownloadState::Finished;
    return DownloadState::Unknown;
}

const DownloadResult* Downloads::Result(DownloadId id) const {
    for (const Entry& e : finished_)
        if (e.id == id) return &e.result;
    return nullptr;
}

DownloadResult Downloads::Take(DownloadId id) {
    auto it = std::find_if(finished_.begin(), finished_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == finished_.end())
        return Failure(DownloadError::Failed, fmt::format("download {} has not finished", id.value));
    DownloadResult r = std::move(it->result);
    finished_.erase(it);
    return r;
}

void Downloads::Deliver(bool waitForPending) {
    if (pending_.empty()) return;
    TakeFinished(waitForPending, DownloadId{});
}

void Downloads::Wait(DownloadId id) {
    if (!IsPending(id)) return;
    TakeFinished(false, id);
}

void Downloads::TakeFinished(bool waitForAll, DownloadId waitFor) {
    std::vector<Shared::Done> done;
    {
        std::unique_lock lock(shared_->mutex);
        auto posted = [&](DownloadId id) {
            return std::any_of(shared_->done.begin(), shared_->done.end(),
                               [&](const Shared::Done& d) { return d.id == id; });
        };
        auto arrived = [&] {
            if (shared_->exited) return true;
            if (waitForAll) return std::all_of(pending_.begin(), pending_.end(), posted);
            return !waitFor.IsValid() || posted(waitFor);
        };
        shared_->changed.wait(lock, arrived);
        done.swap(shared_->done);
    }
    for (auto& d : done) {
        if (!IsPending(d.id)) continue;  // cancelled after the worker finished it
        pending_.erase(std::remove(pending_.begin(), pending_.end(), d.id), pending_.end());
        if (d.result.Ok() && d.result.picture.IsValid())
            LogDebug("download {} finished: a picture of {}x{} pixels", d.id.value, d.result.picture.width,
                     d.result.picture.height);
        else if (d.result.Ok())
            LogDebug("download {} finished: {} bytes", d.id.value, d.result.body.size());
        else
            LogLine(LogLevel::Warn, fmt::format("download {} failed ({}): {}", d.id.value, ToString(d.result.error),
                                                d.result.message));
        finished_.push_back({d.id, std::move(d.result)});
    }
}

void Downloads::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (shared_->thread.joinable()) {
        std::unique_lock lock(shared_->mutex);
        shared_->stop = true;
        shared_->Wake();
        const bool ended = shared_->changed.wait_for(lock, kShutdownWait, [&] { return shared_->exited; });
        lock.unlock();
        if (ended) {
            shared_->thread.join();
        } else {
            // A transfer stuck inside curl (a name look-up, say) must not hold
            // up quitting; the worker keeps its share of the state alive and
            // ends on its own.
            LogLine(LogLevel::Warn, "downloads: the worker is still busy at shutdown and is left to end on its own");
            shared_->thread.detach();
        }
    }
    // What the worker finished before it stopped still counts; the rest is cancelled.
    TakeFinished(false, DownloadId{});
    for (DownloadId id : pending_)
        finished_.push_back({id, Failure(DownloadError::Cancelled, "downloads shut down before it finished")});
    pending_.clear();
}

}  // namespace engine
