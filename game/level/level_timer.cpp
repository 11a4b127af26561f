#include <game/level/level_timer.h>

#include <game/level/story_board_actions.h>

#include <fmt/format.h>

#include <cmath>

namespace game {

namespace {
constexpr double kMostAddedSeconds = 3600;
}  // namespace

void TimerScript::RegisterOperations(engine::ComponentType& type) {
    // A bonus of time: never a cut, and not so much that the clock stops mattering.
    type.Add("AddTime", &TimerScript::AddTime).Range(0, kMostAddedSeconds);
}

void TimerScript::OnFrameStep(float dt) {
    if (Is_Stop) return;
    // A board runs game time, so the traffic moves on behind it, but the
    // rider is held: reading it must not cost the player the level's time.
    if (storyBoards && storyBoards->IsAnyUp()) return;
    if (TimerTimeInSec > 0) {
        TimerTimeInSec -= dt;
        ShowTime();
    } else if (!expired_) {
        DecideExpiry();
    }
}

void TimerScript::ShowTime() {
    const int c = static_cast<int>(std::ceil(TimerTimeInSec));
    min = c / 60;
    sec = c % 60;
    if (!Text_Time) return;
    char buffer[32];
    *fmt::format_to_n(buffer, sizeof buffer - 1, "{:02}:{:02}", min, sec).out = '\0';
    // Assign only on change: the same text every frame would still copy.
    if (Text_Time->text != buffer) Text_Time->text.assign(buffer);
    Text_Time->color = TimerTimeInSec < 5 ? engine::Color::Red() : engine::Color::White();
}

void TimerScript::DecideExpiry() {
    expired_ = true;
    if (level) level->Post({RideEventKind::ClockRanOut});
}

void TimerScript::AddTime(float seconds) {
    TimerTimeInSec += seconds;
    if (TimerTimeInSec > 0) expired_ = false;
}

}  // namespace game
