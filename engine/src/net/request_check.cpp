/*
 * Vets a download request and turns it into the settings a transfer may use, or into a reason for
 * refusing it. CheckRequest first checks the numeric limits, then lets curl's own parser split the
 * URL and branches on the scheme. Plain http may be held to loopback hosts, and file URLs go
 * through CheckFileUrl, which resolves them against one allowed folder. The URL handed out is read
 * back from the parser, not copied from the request.
 */
#include "net/request_check.h"

#include <fmt/format.h>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>

namespace engine {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// Owns one string that curl_url_get allocates. Use each object for a single call, since a second
// result would overwrite the first pointer and leak it, and don't copy it, since both copies would
// free the same text.
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// Zero is refused along with negative values, infinity and NaN; curl's time-out options read zero
// as their default, not as no time.
bool ValidSeconds(float s) { return std::isfinite(s) && s > 0 && s <= kMaxDownloadSeconds; }

// Whether `path` is `folder` or lies below it, both already resolved
// (canonical paths have no trailing separator and no dot elements).
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares whole path elements, not characters: for the folder /srv/data, /srv/data/x uses up
    // all the folder's elements and passes, while /srv/data2/x stops at data2 and fails.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// Resolves a file: URL to a path inside `folder` and rebuilds the URL from it,
// so that curl reads exactly the file that was checked.
std::optional<std::string> CheckFileUrl(CURLU* url, const std::string& folder, std::string& reason) {
    // curl itself refuses file URLs naming a host other than this machine.
    CurlText rawPath;
    // Decoded first, so that the check sees the name as the disk has it (%20 as a space). curl
    // fails the call if decoding yields a control byte, so an escaped zero cannot cut the path
    // short.
    if (curl_url_get(url, CURLUPART_PATH, &rawPath.text, CURLU_URLDECODE) != CURLUE_OK || !rawPath.text) {
        reason = "file URL has no readable path";
        return std::nullopt;
    }
    std::error_code ec;
    // The folder must exist, or canonical reports an error.
    const std::filesystem::path allowed = std::filesystem::canonical(folder, ec);
    if (ec) {
        reason = fmt::format("allowed folder \"{}\" cannot be resolved: {}", folder, ec.message());
        return std::nullopt;
    }
    // Links in the part that exists are followed before the comparison, so a link inside the
    // folder that points elsewhere counts as outside. A file that does not exist still resolves
    // and can pass this check.
    const std::filesystem::path path = std::filesystem::weakly_canonical(rawPath.text, ec);
    if (ec || !path.is_absolute()) {
        reason = fmt::format("file path \"{}\" cannot be resolved", rawPath.text);
        return std::nullopt;
    }
    if (!Inside(path, allowed)) {
        reason = fmt::format("file \"{}\" lies outside the allowed folder \"{}\"", path.string(), allowed.string());
        return std::nullopt;
    }
    Url rebuilt(curl_url());
    CurlText text;
    // Encoding keeps characters of the file name from being read as URL syntax: a "?" in it
    // becomes %3F instead of starting a query.
    if (!rebuilt || curl_url_set(rebuilt.get(), CURLUPART_SCHEME, "file", 0) != CURLUE_OK ||
        curl_url_set(rebuilt.get(), CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK ||
        curl_url_get(rebuilt.get(), CURLUPART_URL, &text.text, 0) != CURLUE_OK) {
        reason = fmt::format("file path \"{}\" cannot be made a URL", path.string());
        return std::nullopt;
    }
    return std::string(text.text);
}

}  // namespace

// Decides from the text alone, with no name lookup: a name other than localhost gives false, even
// if it would resolve to this machine.
bool IsLoopbackHost(std::string_view host) {
    if (host.size() == 9 && strncasecmp(host.data(), "localhost", 9) == 0) return true;
    // An IPv6 host in a URL stands in brackets, which inet_pton does not accept: "[::1]" becomes
    // "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Gives false for null, for text curl cannot parse and for a URL without a scheme, so failure
// counts as not loopback.
bool UrlHostIsLoopback(const char* text) {
    Url url(curl_url());
    CurlText host;
    return text && url && curl_url_set(url.get(), CURLUPART_URL, text, 0) == CURLUE_OK &&
           curl_url_get(url.get(), CURLUPART_HOST, &host.text, 0) == CURLUE_OK && host.text &&
           IsLoopbackHost(host.text);
}

// Threads arriving together wait here until the one initialisation has finished.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<CheckedRequest> CheckRequest(const DownloadRequest& request, bool plainHttpAnywhere,
                                           std::string& reason) {
    InitCurlOnce();
    // Serves twice: as the ceiling for the requested cap, and as the cap itself when the request
    // leaves maxBytes at zero.
    const std::size_t kindCap = request.kind == DownloadKind::Picture ? kPictureSizeLimit : kDocumentSizeLimit;
    if (request.maxBytes > kindCap) {
        reason = fmt::format("{}: size cap {} bytes is above the limit of {}", request.url, request.maxBytes, kindCap);
        return std::nullopt;
    }
    if (!ValidSeconds(request.connectTimeout) || !ValidSeconds(request.totalTimeout)) {
        reason = fmt::format("{}: time-outs {} s and {} s must lie in (0, {}]", request.url, request.connectTimeout,
                             request.totalTimeout, kMaxDownloadSeconds);
        return std::nullopt;
    }
    if (request.lowSpeedBytes < 1 || request.lowSpeedSeconds < 1 ||
        request.lowSpeedSeconds > static_cast<int>(kMaxDownloadSeconds)) {
        reason = fmt::format("{}: low-speed limit {} bytes per second for {} s is out of range", request.url,
                             request.lowSpeedBytes, request.lowSpeedSeconds);
        return std::nullopt;
    }

    Url url(curl_url());
    if (!url || request.url.empty() || curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK) {
        reason = fmt::format("\"{}\" is not a URL", request.url);
        return std::nullopt;
    }
    CurlText scheme;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK || !scheme.text) {
        reason = fmt::format("\"{}\" has no scheme", request.url);
        return std::nullopt;
    }
    // Views the text that `scheme` owns, which lives until the function returns. curl gives the
    // scheme in lower case, so exact comparisons are enough.
    const std::string_view s = scheme.text;

    CheckedRequest out;
    out.cap = request.maxBytes ? request.maxBytes : kindCap;
    out.decodePicture = request.kind == DownloadKind::Picture;
    out.connectTimeout = request.connectTimeout;
    out.totalTimeout = request.totalTimeout;
    out.lowSpeedBytes = request.lowSpeedBytes;
    out.lowSpeedSeconds = request.lowSpeedSeconds;
    // Only the request's own URL is checked here; the flag passes the same rule on with the
    // result.
    out.httpOnlyToLoopback = !plainHttpAnywhere;
    if (s == "http" && !plainHttpAnywhere) {
        CurlText host;
        if (curl_url_get(url.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK || !host.text ||
            !IsLoopbackHost(host.text)) {
            reason = fmt::format("{}: plain http only reaches this machine; use https", request.url);
            return std::nullopt;
        }
    }
    if (s == "http" || s == "https") {
        CurlText full;
        if (curl_url_get(url.get(), CURLUPART_URL, &full.text, 0) != CURLUE_OK) {
            reason = fmt::format("\"{}\" is not a URL", request.url);
            return std::nullopt;
        }
        out.url = full.text;
        return out;
    }
    if (s == "file") {
        if (request.allowFilesUnder.empty()) {
            reason = fmt::format("{}: file URLs are not allowed for this download", request.url);
            return std::nullopt;
        }
        auto fileUrl = CheckFileUrl(url.get(), request.allowFilesUnder, reason);
        if (!fileUrl) {
            // CheckFileUrl's reasons do not name the request, so its URL is put in front here.
            reason = request.url + ": " + reason;
            return std::nullopt;
        }
        out.url = std::move(*fileUrl);
        out.isFile = true;
        return out;
    }
    reason = fmt::format("{}: scheme \"{}\" is not allowed (https, http, file only)", request.url, s);
    return std::nullopt;
}

}  // namespace engine
