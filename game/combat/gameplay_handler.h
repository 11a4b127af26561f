#pragma once
// The traffic package's gameplay holder: one per level scene. It starts the
// level's soundtrack, reads the package's stored choices, and brings the
// master volume up from silence shortly after the level opens.

#include <engine/object.h>

namespace game {

/// Traffic modes of the package. The game stores no mode, so every level
/// rides OneWay, and the traffic drives one way whatever the holder reads.
enum class Mode { OneWay = 0, TwoWay = 1, TimeAttack = 2, Bomb = 3 };

/// One per level scene.
class VX_GamePlayHandler : public engine::ComponentOf<VX_GamePlayHandler> {
public:
    static constexpr const char* kTypeName = "VX_GamePlayHandler";
    static void RegisterOperations(engine::ComponentType& type);

    /// Volume of the level soundtrack.
    static constexpr float kSoundtrackVolume = 0.35f;
    /// Seconds of game time after the scene loaded before the volume comes up.
    static constexpr float kSilentSeconds = 0.5f;

    /// The holder of the running level, null when its scene is gone.
    static inline VX_GamePlayHandler* _instance = nullptr;

    /// From "SelectedModeIndex" when that holds 0 … 3, else the scene's value.
    Mode mode = Mode::OneWay;
    /// Switched on / off when the holder starts; may be null.
    engine::Object* gameplayCanvas = nullptr;
    engine::Object* gameoverCanvas = nullptr;
    /// "SelectedPlayerCarIndex", "SelectedModeIndex" and "TotalPlayedCount" at creation (0 when absent).
    int selectedCarIndex = 0;
    int selectedModeIndex = 0;
    int totalPlayedCount = 0;
    /// Set 4 s after the holder starts.
    bool gameStarted = false;
    /// While true the volume stays where it is.
    bool paused = false;

    /// Sets gameStarted (delayed call).
    void StartGame();
    /// When a scene has finished loading: game time runs at scale 1 and the
    /// audio pause is lifted.
    void OnSceneLoaded();

    void OnCreate() override;
    void OnStart() override;
    void OnFrameStep(float dt) override;
    void OnDestroy() override;
};

}  // namespace game
