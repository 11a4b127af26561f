#pragma once
// The level clock: counts the level's time down on its display, standing
// still while a story board holds the rider, and, when it runs out, fails the
// level or offers the life pop-up.

#include <game/combat/ride_level.h>

#include <engine/object.h>
#include <engine/ui.h>

namespace game {

class StoryBoardActions;

class TimerScript : public engine::ComponentOf<TimerScript>, public LevelUser {
public:
    static constexpr const char* kTypeName = "TimerScript";
    static void RegisterOperations(engine::ComponentType& type);

    /// Remaining time, seconds of game time; counts down.
    float TimerTimeInSec = 0;
    /// Minutes and seconds shown (the remaining time rounded up).
    int min = 0, sec = 0;
    /// The clock display; may be null for a clock with no display.
    engine::Text* Text_Time = nullptr;
    /// While true the clock does nothing at all (set with the scene only).
    bool Is_Stop = false;
    /// The level's story boards: while one is up the clock stands still. Set
    /// by the level controller as it sets the level up; may be null.
    const StoryBoardActions* storyBoards = nullptr;

    /// Gives the clock `seconds` more; a clock brought back above zero will
    /// decide again when it next runs out.
    void AddTime(float seconds);
    /// True once the clock has run out and taken its expiry decision.
    bool HasExpired() const { return expired_; }

    void OnFrameStep(float dt) override;

private:
    void ShowTime();
    void DecideExpiry();

    // The decision is taken once per run-out: taken every frame, it would
    // stack a failure per frame behind a pop-up the player may still win.
    bool expired_ = false;
};

}  // namespace game
