#pragma once
// Music and interface sounds, each on its own audio player, started by name
// from buttons; and the settings page's two buttons, which both switch the
// master volume between full and silent. The volume is not stored.

#include <engine/audio.h>
#include <engine/object.h>
#include <engine/ui.h>

#include <array>
#include <string>

namespace game::frontend {

class SoundManager : public engine::ComponentOf<SoundManager> {
public:
    static constexpr const char* kTypeName = "SoundManager";
    static void RegisterOperations(engine::ComponentType& type);

    /// The live sound manager: claimed by the first one to become active,
    /// cleared when any sound manager becomes inactive.
    static inline SoundManager* staticscript = nullptr;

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
    /// Menu music in the menu scene, level music in the game scene.
    void OnStart() override;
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
