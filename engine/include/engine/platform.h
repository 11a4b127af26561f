#pragma once
// Platform services: URL opener, quit, application identifier, keep-awake,
// full-screen flag and internet reachability. The base class records what
// was asked (headless runs and tests); a desktop or phone layer overrides it.

#include <string>
#include <vector>

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;

    /// Opens `url` with the platform's opener. The base class only records and logs it.
    virtual void OpenURL(const std::string& url);
    /// Asks the application to end after the current frame.
    virtual void Quit();
    bool QuitRequested() const { return quitRequested_; }
    /// Package identifier of the application (a setting).
    const std::string& ApplicationId() const { return applicationId_; }
    void SetApplicationId(std::string id) { applicationId_ = std::move(id); }
    /// Keeps the screen from sleeping while true.
    virtual void SetKeepAwake(bool on) { keepAwake_ = on; }
    bool KeepAwake() const { return keepAwake_; }
    virtual void SetFullScreen(bool on) { fullScreen_ = on; }
    bool FullScreen() const { return fullScreen_; }
    /// Whether the internet can be reached; the base class answers with a setting.
    virtual bool InternetReachable() const { return internetReachable_; }
    void SetInternetReachable(bool on) { internetReachable_ = on; }

    /// URLs passed to OpenURL, oldest first.
    const std::vector<std::string>& OpenedURLs() const { return openedUrls_; }

protected:
    std::vector<std::string> openedUrls_;

private:
    std::string applicationId_ = "com.motobrawl.game";
    bool quitRequested_ = false;
    bool keepAwake_ = false;
    bool fullScreen_ = false;
    bool internetReachable_ = false;
};

}  // namespace engine
