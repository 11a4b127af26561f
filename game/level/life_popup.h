#pragma once
// The life pop-up: once a checkpoint has been passed, a failure first opens
// this panel, which offers to ride on for a rewarded video while a circle
// fills; a full circle fails the level.

#include <game/combat/ride_level.h>

#include <engine/object.h>
#include <engine/ui.h>

namespace game {

class TimerScript;

/// On the pop-up object itself, so its countdown runs only while the pop-up is shown.
class SavePopUp : public engine::ComponentOf<SavePopUp>, public LevelUser {
public:
    static constexpr const char* kTypeName = "SavePopUp";
    static void RegisterOperations(engine::ComponentType& type);

    /// Countdown progress per kFrameSeconds of real time: full after 67
    /// frames shown at 60 Hz, and after the same 1.1 s at any other frame rate.
    static constexpr float kStepPerFrame = 0.015f;
    /// Real seconds the countdown makes kStepPerFrame of progress in.
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    /// Countdown progress, 0 … 1 (past 1 on the failing frame); never reset while the scene lives.
    float Timer = 0;
    /// Circular countdown display; its fill amount is Timer. May be null.
    engine::Image* FillCircle = nullptr;
    /// Set by a granted respawn: the countdown stays stopped for the rest of the level.
    bool Stop = false;
    /// The panel a granted respawn hides (normally the pop-up object itself).
    engine::Object* Panel = nullptr;

    /// The level clock, or null when the scene has none. A respawn granted
    /// while it has run out gives it respawnTimeBonus seconds, so the ride the
    /// player paid for with a video can go on.
    TimerScript* levelTimer = nullptr;
    /// Seconds given back to a run-out clock by a granted respawn.
    float respawnTimeBonus = 30;

    /// The respawn button: asks the promotion manager for a rewarded video.
    /// The countdown is not stopped by the request; it stands still only while
    /// a video is on screen.
    void Respawn();
    /// The video's answer: true respawns (clears the checkpoint, resumes the game, hides the panel).
    void OnRewardVideo(bool rewarded);

    void OnFrameStep(float dt) override;
    /// An answer still owed to this pop-up when its scene goes is dropped.
    void OnDestroy() override;
};

}  // namespace game
