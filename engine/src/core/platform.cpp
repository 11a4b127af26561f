#include <engine/log.h>
#include <engine/platform.h>

namespace engine {

void Platform::OpenURL(const std::string& url) {
    LogDebug("open url {}", url);
    openedUrls_.push_back(url);
}

void Platform::Quit() {
    LogDebug("quit requested");
    quitRequested_ = true;
}

}  // namespace engine
