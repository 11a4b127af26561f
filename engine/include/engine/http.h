#pragma once
// Downloads: https URLs (plain http only to this machine unless allowed, and
// file URLs inside a folder the caller names) fetched by one worker thread;
// finished downloads are handed to the main thread at the start of a frame
// (World::Frame, stage 1), so a step sequence can wait on one with
// Until(State(id) == DownloadState::Finished).
//
// Threads: every member is called on the main thread. The worker moves the
// bytes (and decodes pictures); a result becomes visible at Deliver() or
// Wait(), never in between.

#include <engine/picture.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Largest document body, bytes (1 MiB).
inline constexpr std::size_t kDocumentSizeLimit = std::size_t{1} << 20;
/// Largest picture body, bytes (8 MiB, what DecodePicture takes).
inline constexpr std::size_t kPictureSizeLimit = kPictureByteLimit;
/// Redirects followed before a download fails.
inline constexpr int kMaxRedirects = 5;
/// Longest time-out a request may ask for, seconds.
inline constexpr float kMaxDownloadSeconds = 600;

enum class DownloadKind {
    /// The body as it came.
    Document,
    /// Decoded on the worker (DecodePicture, default limits), so a large
    /// picture costs the frame nothing; the result holds `picture`, no body.
    Picture,
};

/// What to fetch and how long to try. The defaults suit a phone on a slow network.
struct DownloadRequest {
    std::string url;
    /// Sets the size cap: kDocumentSizeLimit or kPictureSizeLimit.
    DownloadKind kind = DownloadKind::Document;
    /// A tighter cap in bytes; 0 keeps the kind's. Above the kind's cap: refused.
    std::size_t maxBytes = 0;
    /// file URLs are read only when they lie inside this folder (after
    /// symbolic links are resolved); empty refuses every file URL, as is
    /// right for a link found in a downloaded document.
    std::string allowFilesUnder;
    /// Seconds to establish the connection; finite, > 0 and ≤ kMaxDownloadSeconds.
    float connectTimeout = 10;
    /// Seconds for the whole download, redirects included; same range.
    float totalTimeout = 30;
    /// The download is aborted when fewer than lowSpeedBytes bytes per second
    /// arrive for lowSpeedSeconds seconds in a row (whole numbers ≥ 1).
    int lowSpeedBytes = 256;
    int lowSpeedSeconds = 10;
};

/// Names one download; 0 is none. Ids are never reused within one Downloads.
struct DownloadId {
    std::uint32_t value = 0;
    bool IsValid() const { return value != 0; }
    friend bool operator==(DownloadId, DownloadId) = default;
};

/// Why a download failed.
enum class DownloadError {
    None,
    /// Never started or stopped at a redirect: bad URL, scheme, host, folder,
    /// size cap or time-out (see `message`).
    Refused,
    /// Nobody answered at that address (connection refused, no route, unknown host).
    Unreachable,
    /// The connect or the total time-out ran out.
    TimedOut,
    /// The low-speed limit was undercut for too long.
    TooSlow,
    /// The body passed the size cap; nothing of it is kept.
    TooLarge,
    /// More than kMaxRedirects redirects.
    TooManyRedirects,
    /// The server answered with a status outside 200–299 (`status` holds it).
    HttpStatus,
    /// A Picture download whose body DecodePicture refused (see `message`).
    NotAPicture,
    /// The service shut down before the download finished.
    Cancelled,
    /// Anything else the transfer reported (see `message`).
    Failed,
};

/// "None", "Refused", "Unreachable", … as the enumerator is named.
const char* ToString(DownloadError e);

/// The outcome of a finished download.
struct DownloadResult {
    DownloadError error = DownloadError::None;
    /// The URL and the reason, for the log; empty on success.
    std::string message;
    /// Last HTTP status received; 0 for none (file URLs, no answer).
    long status = 0;
    /// The body of a Document on success; empty otherwise.
    std::vector<std::uint8_t> body;
    /// The decoded picture of a Picture on success; invalid otherwise.
    Picture picture;
    bool Ok() const { return error == DownloadError::None; }
};

enum class DownloadState {
    /// Never started here, cancelled, or taken.
    Unknown,
    /// Started; its result is not handed over yet.
    Pending,
    /// Handed over: Result() reads it until Take().
    Finished,
};

class Downloads {
public:
    /// Starts no thread: the worker comes with the first download that passes the checks.
    Downloads();
    /// Shuts down (see Shutdown).
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    /// Queues a download and returns its id. A refused request (see
    /// DownloadError::Refused) still gets an id and finishes at the next
    /// Deliver with the reason, so callers handle one path.
    DownloadId Start(DownloadRequest request);
    /// Stops a pending download or forgets a finished one: nothing of it is
    /// handed over afterwards and its id becomes Unknown. False for an unknown id.
    bool Cancel(DownloadId id);

    DownloadState State(DownloadId id) const;
    /// The finished result, or null when `id` is not Finished. Valid until Take, Cancel or destruction.
    const DownloadResult* Result(DownloadId id) const;
    /// Moves the finished result out and forgets `id`. Not Finished: a
    /// Failed result saying so, and `id` is left as it was.
    DownloadResult Take(DownloadId id);

    /// Hands over every download the worker has finished; World::Frame calls
    /// it first thing. With `waitForPending` (a headless run) it first waits
    /// for every download started before this call, each bounded by its own
    /// time-outs, so each one finishes at the frame after it was started
    /// whatever the network's pace; without (a window) it never waits.
    void Deliver(bool waitForPending);
    /// Blocks until `id` has finished (bounded by its own time-outs) and hands
    /// over what has finished by then. Nothing happens when `id` is not Pending.
    void Wait(DownloadId id);

    /// Downloads started and not handed over yet.
    int PendingCount() const { return static_cast<int>(pending_.size()); }

    /// Lets plain http reach any host. Off (the default), http only goes to
    /// this machine — a host named localhost or a loopback address, checked
    /// again on the address connected to, at every redirect — and anything
    /// else must be https. Applies to downloads started afterwards.
    void SetPlainHttpAnywhere(bool on) { plainHttpAnywhere_ = on; }
    bool PlainHttpAnywhere() const { return plainHttpAnywhere_; }

    /// Stops the worker within about a second, transfers running or not; the
    /// pending downloads finish as Cancelled and later Starts are refused as
    /// Cancelled. Safe to call twice.
    void Shutdown();
    /// Whether the worker thread is running (it starts with the first download).
    bool WorkerRunning() const;

    struct Shared;

private:
    struct Entry {
        DownloadId id;
        DownloadResult result;
    };

    void TakeFinished(bool waitForAll, DownloadId waitFor);
    bool IsPending(DownloadId id) const;

    std::shared_ptr<Shared> shared_;
    std::vector<DownloadId> pending_;
    std::vector<Entry> finished_;
    std::uint32_t nextId_ = 1;
    bool plainHttpAnywhere_ = false;
    bool shutDown_ = false;
};

}  // namespace engine
