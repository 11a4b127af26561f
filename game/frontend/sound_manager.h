#pragma once
// Music and interface sounds, each on its own audio player, started by name
// from buttons; and the settings page's two buttons, which both switch the
// master volume between full and silent. The volume is not stored. In a level
// the sound manager also voices what happens, read from the level's state:
// the clock's last seconds, a checkpoint passed, the bike reversing; on the
// results page, the run's outcome.

#include <engine/audio.h>
#include <engine/object.h>
#include <engine/ui.h>

#include <array>
#include <string>

namespace game {
class GameManager;
class TimerScript;
}  // namespace game

namespace game::frontend {

class SoundManager : public engine::ComponentOf<SoundManager> {
public:
    static constexpr const char* kTypeName = "SoundManager";
    static void RegisterOperations(engine::ComponentType& type);

    /// The live sound manager: claimed by the first one to become active,
    /// cleared when any sound manager becomes inactive.
    static inline SoundManager* staticscript = nullptr;

    /// The clock ticks once a second over its last this many seconds.
    static constexpr int kTickSeconds = 5;
    /// The bike counts as reversing above this speed backward, world units
    /// per second: standing still in reverse gear is silent.
    static constexpr float kReverseSpeed = 0.5f;
    /// Seconds between reverse warnings while the bike keeps reversing.
    static constexpr float kReverseRepeat = 1;

    /// One player per sound; each plays its own clip.
    engine::AudioSource* audio_menu = nullptr;
    engine::AudioSource* audio_inGame = nullptr;
    engine::AudioSource* audio_ambience = nullptr;
    engine::AudioSource* audio_btn = nullptr;
    engine::AudioSource* audio_levelSelection = nullptr;
    engine::AudioSource* audio_carSelection = nullptr;
    engine::AudioSource* audio_levelWin = nullptr;
    engine::AudioSource* audio_levelFail = nullptr;
    engine::AudioSource* audio_park = nullptr;
    engine::AudioSource* audio_timer = nullptr;
    engine::AudioSource* audio_reverse = nullptr;

    /// Each plays its player from the start of its clip.
    void MenuMusic();
    void InGameMusic();
    void Ambience();
    void ButtonSound();
    void LevelSelectionPage();
    void CarSelectionPage();
    void LevelWin();
    void LevelFail();
    void parkComplete();
    void TimerSound();
    void ReverseSound();

    void OnEnable() override;
    void OnDisable() override;
    /// Menu music in the menu scene, level music and ambience in the game
    /// scene, the win or fail jingle on the results page.
    void OnStart() override;
    /// In a level: the clock's tick, the checkpoint jingle, the reverse
    /// warning while the bike drives backward in reverse gear.
    void OnFrameStep(float dt) override;

private:
    // The level's state this reads, found once when the sound manager starts.
    const GameManager* level_ = nullptr;
    const TimerScript* clock_ = nullptr;
    int lastTick_ = 0;
    float lastSavePos_ = 0;
    /// Seconds since the last reverse warning; negative while not reversing.
    float reverseFor_ = -1;

    bool Reversing() const;
};

/// The settings page's sound and music buttons.
class Settings : public engine::ComponentOf<Settings> {
public:
    static constexpr const char* kTypeName = "Settings";
    static void RegisterOperations(engine::ComponentType& type);

    /// Button icons; sprite entry 0 is silent, entry 1 on.
    engine::Image* SoundButn = nullptr;
    std::array<std::string, 2> SoundSprites;
    engine::Image* MusicButn = nullptr;
    std::array<std::string, 2> MusicSprites;

    /// Sound button: toggles the master volume, updates its own icon.
    void Mute();
    /// Music button: toggles the same master volume, updates its own icon.
    void Mute1();

    void OnStart() override;

private:
    void Toggle(engine::Image* icon, const std::array<std::string, 2>& sprites);
};

}  // namespace game::frontend
