#pragma once
// Checks a download request on the main thread before the worker sees it.

#include <engine/http.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A request that passed every check, with the limits curl needs.
struct CheckedRequest {
    /// The URL handed to curl; for a file, rebuilt from the resolved path.
    std::string url;
    bool isFile = false;
    /// A picture is decoded on the worker once its bytes are in.
    bool decodePicture = false;
    /// Plain http may only reach this machine: every connection is checked.
    bool httpOnlyToLoopback = true;
    /// Size cap in bytes.
    std::size_t cap = 0;
    float connectTimeout = 0;
    float totalTimeout = 0;
    int lowSpeedBytes = 0;
    int lowSpeedSeconds = 0;
};

/// The checked request, or nothing with `reason` set (URL, field and value).
std::optional<CheckedRequest> CheckRequest(const DownloadRequest& request, bool plainHttpAnywhere,
                                           std::string& reason);

/// "localhost" in any case, or a loopback address (127.0.0.0/8, ::1, the
/// latter with or without brackets).
bool IsLoopbackHost(std::string_view host);
/// Whether a URL's host is a loopback host; false for anything unreadable.
bool UrlHostIsLoopback(const char* url);

/// Initialises libcurl once per process; every curl user calls it first.
void InitCurlOnce();

}  // namespace engine
