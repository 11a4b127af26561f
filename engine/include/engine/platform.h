#pragma once
// Platform services: URL opener, clipboard, quit, application identifier,
// keep-awake, full-screen flag and internet reachability. The base class records what
// was asked (headless runs and tests); a desktop or phone layer overrides it.

#include <engine/reachability.h>

#include <string>
#include <vector>

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;

    /// Opens `url` with the platform's opener. The base class only records and logs it.
    virtual void OpenURL(const std::string& url);
    /// Puts `text` on the system clipboard; false when it could not be put
    /// there. The base class only records it (and succeeds).
    virtual bool SetClipboardText(const std::string& text);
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
    /// How the internet can be reached. Asked when something needs the
    /// network, not every frame: under ReachabilitySetting::Detect each call
    /// lists the machine's interfaces. The base class answers as the setting
    /// or SetInternetReachability says, so it serves tests as a fake.
    virtual NetworkReachability InternetReachability() const;
    /// Whether InternetReachability() is anything but NotReachable.
    bool InternetReachable() const { return InternetReachability() != NetworkReachability::NotReachable; }
    /// Off by default, so headless runs and tests never depend on the machine's network.
    void SetReachability(ReachabilitySetting s);
    ReachabilitySetting GetReachability() const;
    /// Answers exactly `r` from now on (a test's carrier data network, say).
    void SetInternetReachability(NetworkReachability r);
    /// ReachabilitySetting::On or Off.
    void SetInternetReachable(bool on) { SetReachability(on ? ReachabilitySetting::On : ReachabilitySetting::Off); }

    /// URLs passed to OpenURL, oldest first.
    const std::vector<std::string>& OpenedURLs() const { return openedUrls_; }
    /// Texts passed to SetClipboardText, oldest first.
    const std::vector<std::string>& ClipboardTexts() const { return clipboardTexts_; }

protected:
    std::vector<std::string> openedUrls_;
    std::vector<std::string> clipboardTexts_;

private:
    std::string applicationId_ = "com.motobrawl.game";
    bool quitRequested_ = false;
    bool keepAwake_ = false;
    bool fullScreen_ = false;
    bool detectReachability_ = false;
    NetworkReachability reachability_ = NetworkReachability::NotReachable;
};

}  // namespace engine
