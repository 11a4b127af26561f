#pragma once
// A short line over the whole interface for a few seconds: how the desktop
// shows what only a phone could do (a store link it cannot open). The line
// counts real time, so it goes away on a paused level too.

#include <engine/ui.h>
#include <engine/world.h>

#include <string>

namespace game::frontend {

/// Name of the text object that shows the line.
inline constexpr const char* kNoticeTextName = "PlatformNotice";
/// Draw order of the notice's canvas: over every page of the game and the
/// shell's web views (1500), under the shell's toasts (2000).
inline constexpr int kNoticeDrawOrder = 1900;
/// Real seconds a notice stays up unless a later one replaces it.
inline constexpr float kNoticeSeconds = 4;

/// Lives on the notice's canvas; hides the panel once its time is up.
class Notice : public engine::ComponentOf<Notice> {
public:
    static constexpr const char* kTypeName = "Notice";

    /// The panel switched on and off; its child `text` holds the line.
    engine::Object* panel = nullptr;
    engine::Text* text = nullptr;
    /// Real seconds left before the panel goes; 0 while hidden.
    float remaining = 0;

    /// Shows `line` for `seconds` of real time, replacing what was shown.
    void Show(std::string line, float seconds);
    bool IsShowing() const { return panel && panel->ActiveSelf(); }

    void OnFrameStep(float dt) override;
};

/// Shows `line` in the active scene's notice, building its canvas (at
/// kNoticeDrawOrder) the first time in that scene. The notice goes with the scene.
Notice& ShowNotice(engine::World& world, std::string line, float seconds = kNoticeSeconds);

}  // namespace game::frontend
