/*
 * Judges from the operating system's interface list alone, without sending anything, whether this
 * machine has a network, and converts that answer and a three-way setting to text.
 * DetectNetworkReachability filters interfaces by their flags and hands each remaining address to
 * RoutableAddress; one match settles the answer. The setting's ToString and
 * ParseReachabilitySetting use the same three words, so a value survives the round trip.
 */
#include <engine/log.h>
#include <engine/reachability.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// An address that can carry traffic beyond this machine. Loopback never
// does, and a link-local address alone is what an interface gets when no
// network handed it one.
bool RoutableAddress(const sockaddr* a) {
    // getifaddrs may list an interface that has no address at all.
    if (!a) return false;
    if (a->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a);
        const std::uint32_t host = ntohl(in->sin_addr.s_addr);
        const bool loopback = (host >> 24) == 127;
        const bool linkLocal = (host >> 16) == 0xa9fe;  // 169.254/16
        return !loopback && !linkLocal && host != 0;
    }
    if (a->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        return !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) && !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) &&
               std::memcmp(&in6->sin6_addr, &in6addr_any, sizeof in6addr_any) != 0;
    }
    return false;  // the interface's own link-layer entry, say
}

}  // namespace

const char* ToString(NetworkReachability r) {
    switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

NetworkReachability DetectNetworkReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        LogLine(LogLevel::Warn,
                fmt::format("network interfaces cannot be listed ({}); the internet counts as not reachable",
                            std::strerror(errno)));
        return NetworkReachability::NotReachable;
    }
    bool up = false;
    // An interface has one entry per address, so its link-layer entry may fail while its IPv4
    // entry passes. The walk stops at the first match.
    for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && RoutableAddress(i->ifa_addr);
    }
    freeifaddrs(list);
    // A desktop has no carrier data network; every working interface is a local one.
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

// Matches exactly, case included: "On" or empty text gives nullopt, which a caller can tell apart
// from "off".
std::optional<ReachabilitySetting> ParseReachabilitySetting(std::string_view text) {
    if (text == "detect") return ReachabilitySetting::Detect;
    if (text == "on") return ReachabilitySetting::On;
    if (text == "off") return ReachabilitySetting::Off;
    return std::nullopt;
}

const char* ToString(ReachabilitySetting s) {
    switch (s) {
    case ReachabilitySetting::Detect: return "detect";
    case ReachabilitySetting::On: return "on";
    case ReachabilitySetting::Off: return "off";
    }
    return "off";
}

}  // namespace engine
