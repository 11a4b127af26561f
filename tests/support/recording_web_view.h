#pragma once
// A web-view plug-in for tests: every call is recorded as one line, the
// method's name and its arguments separated by '|', e.g.
// "showExitView|https://x/exit|com.example". Callbacks are the test's to make.

#include <game/promo/web_view_plugin.h>

#include <string>
#include <vector>

namespace test {

class RecordingWebView : public game::promo::WebViewPlugin {
public:
    std::vector<std::string> calls;
    /// The messages of ShowToastMessage, oldest first.
    std::vector<std::string> toasts;

    void SetToastObj() override { calls.push_back("SetToastObj"); }
    void LoadDummyExitView(const std::string& link) override { calls.push_back("LoadDummyExitView|" + link); }
    void LoadDummyMoreGamesView(const std::string& link) override { calls.push_back("LoadDummyMoreGamesView|" + link); }
    void ShowToastMessage(const std::string& message) override {
        calls.push_back("ShowToastMessage|" + message);
        toasts.push_back(message);
    }
    void showMoreGamesView(const std::string& link, const std::string& id) override {
        calls.push_back("showMoreGamesView|" + link + "|" + id);
    }
    void showExitView(const std::string& link, const std::string& id) override {
        calls.push_back("showExitView|" + link + "|" + id);
    }
    void hideWebView() override { calls.push_back("hideWebView"); }
    void FBShare(const std::string& link) override { calls.push_back("FBShare|" + link); }
    void shareIt(int kind) override { calls.push_back("shareIt|" + std::to_string(kind)); }
};

}  // namespace test
