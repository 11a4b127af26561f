/*
 * Turns host requests into plain state: URLs and clipboard texts are appended to lists and a quit
 * request sets a flag, with nothing opened or closed here. Reachability is either detected on
 * every query or held at a fixed value.
 */
#include <engine/log.h>
#include <engine/platform.h>

namespace engine {

void Platform::OpenURL(const std::string& url) {
    LogDebug("open url {}", url);
    openedUrls_.push_back(url);
}

bool Platform::SetClipboardText(const std::string& text) {
    LogDebug("clipboard: {} bytes", text.size());
    clipboardTexts_.push_back(text);
    return true;
}

NetworkReachability Platform::InternetReachability() const {
    return detectReachability_ ? DetectNetworkReachability() : reachability_;
}

void Platform::SetReachability(ReachabilitySetting s) {
    detectReachability_ = s == ReachabilitySetting::Detect;
    // Detect also stores NotReachable, but the stored value is ignored while detection is on.
    reachability_ = s == ReachabilitySetting::On ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                 : NetworkReachability::NotReachable;
}

ReachabilitySetting Platform::GetReachability() const {
    if (detectReachability_) return ReachabilitySetting::Detect;
    // Anything but NotReachable reads back as On, so the exact kind is lost here.
    return reachability_ == NetworkReachability::NotReachable ? ReachabilitySetting::Off : ReachabilitySetting::On;
}

void Platform::SetInternetReachability(NetworkReachability r) {
    detectReachability_ = false;
    reachability_ = r;
}

void Platform::Quit() {
    LogDebug("quit requested");
    quitRequested_ = true;
}

}  // namespace engine
