#pragma once
// Internet reachability as a phone reports it, and the desktop's way of
// finding it out. Platform::InternetReachability() is the query game code
// asks; this header holds the kinds of answer and the probe behind it.

#include <optional>
#include <string_view>

namespace engine {

/// How the device can reach the internet.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

/// "NotReachable", "ReachableViaCarrierDataNetwork" or "ReachableViaLocalAreaNetwork".
const char* ToString(NetworkReachability r);

/// The desktop's answer, asked of the machine each call: reachable via a
/// local area network when some interface other than loopback is up, running
/// and holds an address that is neither loopback nor link-local (getifaddrs);
/// NotReachable otherwise, or when the interfaces cannot be listed (logged).
NetworkReachability DetectNetworkReachability();

/// What a player's or tester's setting asks of the reachability query.
enum class ReachabilitySetting {
    /// Ask the machine (DetectNetworkReachability) at every query.
    Detect,
    /// Always reachable via a local area network (tests against 127.0.0.1).
    On,
    /// Never reachable (offline play, headless runs that must not depend on the machine).
    Off,
};

/// Parses "detect", "on" or "off" (as written, lower case); nothing for anything else.
std::optional<ReachabilitySetting> ParseReachabilitySetting(std::string_view text);
/// "detect", "on" or "off".
const char* ToString(ReachabilitySetting s);

}  // namespace engine
