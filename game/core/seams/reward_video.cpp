#include <game/core/seams/reward_video.h>

#include <game/core/widgets.h>

#include <engine/audio.h>
#include <engine/log.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace game {

namespace {

// Above everything a scene or the shell draws: the video is a screen of its own.
constexpr int kVideoDrawOrder = 1000;

bool& Showing() {
    static bool showing = false;
    return showing;
}

// The stand-in's screen for the length of one video. It lives in the scene
// of the pop-up that asked, so a scene left mid-video takes the screen and
// the answer with it instead of calling into a pop-up that is gone.
class SimulatedVideoScreen : public engine::ComponentOf<SimulatedVideoScreen> {
public:
    static constexpr const char* kTypeName = "SimulatedRewardVideo";

    /// Puts the video on screen: the game is silenced and suspended until it ends.
    void Begin(RewardVideoCallback answer, engine::Text* seconds, engine::Image* bar) {
        callback_ = std::move(answer);
        secondsLeft_ = seconds;
        progress_ = bar;
        engine::Audio& audio = GetWorld().GetAudio();
        audioWasPaused_ = audio.pause;
        audio.pause = true;
        SetRewardVideoShowing(true);
        ShowRemaining();
    }

    void OnFrameStep(float) override {
        if (closed_) return;
        // Real time: the game's own clock is stopped under the pop-up that asked.
        remaining_ -= GetWorld().GetTime().unscaledDeltaTime;
        ShowRemaining();
        if (remaining_ > 0) return;
        Close();
        GetWorld().Destroy(GetObject());
        RewardVideoCallback answer = std::move(callback_);
        if (answer) answer(true);
    }

    void OnDestroy() override { Close(); }

private:
    void Close() {
        if (closed_) return;
        closed_ = true;
        SetRewardVideoShowing(false);
        GetWorld().GetAudio().pause = audioWasPaused_;
    }

    void ShowRemaining() {
        if (progress_) progress_->fillAmount = 1 - std::max(remaining_, 0.0f) / kSimulatedRewardVideoSeconds;
        if (!secondsLeft_) return;
        char buffer[48];
        const int seconds = static_cast<int>(std::ceil(std::max(remaining_, 0.0f)));
        *fmt::format_to_n(buffer, sizeof buffer - 1, "Reward in {}", seconds).out = '\0';
        // Assign only on change: the same text every frame would still copy.
        if (secondsLeft_->text != buffer) secondsLeft_->text.assign(buffer);
    }

    RewardVideoCallback callback_;
    engine::Text* secondsLeft_ = nullptr;
    engine::Image* progress_ = nullptr;
    float remaining_ = kSimulatedRewardVideoSeconds;
    bool audioWasPaused_ = false;
    bool closed_ = false;
};

void ShowSimulatedVideo(engine::Object& requester, RewardVideoCallback callback) {
    if (IsRewardVideoShowing()) {
        engine::LogDebug("rewarded video: one is on screen already, request refused");
        return;
    }
    engine::World& world = requester.GetWorld();
    engine::Object& screen = world.CreateObject("RewardVideoScreen");
    auto& rect = screen.Add<engine::RectTransform>();
    rect.anchor = {0, 0};
    rect.pivot = {0, 0};
    rect.size = engine::kReferenceResolution;
    rect.drawOrder = kVideoDrawOrder;
    // Opaque and full-screen: nothing of the game shows or takes a press behind it.
    CreateImage(world, &screen, "Backdrop", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution,
                engine::Color{0.02f, 0.02f, 0.04f, 1});
    CreateText(world, &screen, "Title", {0.5f, 0.5f}, {0, 90}, {900, 70}, "REWARDED VIDEO", 56);
    CreateText(world, &screen, "Note", {0.5f, 0.5f}, {0, 20}, {900, 40}, "Your ride goes on when the video ends", 28,
               engine::Color{0.75f, 0.75f, 0.8f, 1});
    engine::Text& left = CreateText(world, &screen, "SecondsLeft", {0.5f, 0.5f}, {0, -60}, {600, 60}, "", 44,
                                    engine::Color{1, 0.8f, 0.2f, 1});
    engine::Image& track = CreateImage(world, &screen, "ProgressTrack", {0.5f, 0}, {0, 60}, {900, 16},
                                       engine::Color{1, 1, 1, 0.15f});
    engine::Image& bar = CreateImage(world, &track.GetObject(), "Progress", {0.5f, 0.5f}, {0, 0}, {900, 16},
                                     engine::Color{1, 0.8f, 0.2f, 1});
    bar.fillMethod = engine::FillMethod::Horizontal;
    bar.fillAmount = 0;

    screen.Add<SimulatedVideoScreen>().Begin(std::move(callback), &left, &bar);
}

RewardVideoProvider& Provider() {
    static RewardVideoProvider provider = ShowSimulatedVideo;
    return provider;
}

}  // namespace

void ShowRewardVideoWithCallback(engine::Object& requester, RewardVideoCallback callback) {
    Provider()(requester, std::move(callback));
}

void SetRewardVideoProvider(RewardVideoProvider provider) {
    Provider() = provider ? std::move(provider) : RewardVideoProvider(ShowSimulatedVideo);
    Showing() = false;
}

bool IsRewardVideoShowing() { return Showing(); }

void SetRewardVideoShowing(bool showing) { Showing() = showing; }

}  // namespace game
