/*
 * Starts the sounds that suit the current scene and, inside a level, turns changes in the level's
 * state into sounds. OnStart looks for a menu, a level controller and a results page, in that
 * order; only the level branch sets level_, without which OnFrameStep does nothing. Each frame is
 * compared with what earlier frames left in lastTick_, lastSavePos_ and reverseFor_. Settings
 * works apart from this and flips the one master volume from both of its buttons.
 */
#include <game/frontend/sound_manager.h>

#include <game/combat/bike_control.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/results.h>
#include <game/level/game_manager.h>
#include <game/level/level_timer.h>

#include <engine/world.h>

#include <cmath>

namespace game::frontend {

namespace {
// A sound whose player is not assigned is skipped, so a scene may leave some of them out.
void PlayFromStart(engine::AudioSource* player) {
    if (player) player->Play();
}
}  // namespace

void SoundManager::RegisterOperations(engine::ComponentType& type) {
    type.Add("MenuMusic", &SoundManager::MenuMusic);
    type.Add("InGameMusic", &SoundManager::InGameMusic);
    type.Add("Ambience", &SoundManager::Ambience);
    type.Add("ButtonSound", &SoundManager::ButtonSound);
    type.Add("LevelSelectionPage", &SoundManager::LevelSelectionPage);
    type.Add("CarSelectionPage", &SoundManager::CarSelectionPage);
    type.Add("LevelWin", &SoundManager::LevelWin);
    type.Add("LevelFail", &SoundManager::LevelFail);
    type.Add("parkComplete", &SoundManager::parkComplete);
    type.Add("TimerSound", &SoundManager::TimerSound);
    type.Add("ReverseSound", &SoundManager::ReverseSound);
}

void SoundManager::OnEnable() {
    if (!staticscript) staticscript = this;
}

void SoundManager::OnDisable() { staticscript = nullptr; }

void SoundManager::OnStart() {
    // Only a controller alive in this scene counts: the level controller's
    // shared instance outlives its scene.
    engine::World& world = GetWorld();
    if (world.FindComponent<MenuManager>()) {
        MenuMusic();
    } else if (const GameManager* level = world.FindComponent<GameManager>()) {
        InGameMusic();
        Ambience();
        level_ = level;
        clock_ = world.FindComponent<TimerScript>();
        // Starting from the current position keeps a checkpoint saved before this moment from
        // sounding in the first frame.
        lastSavePos_ = level->prevSavePos;
    } else if (world.FindComponent<Results>()) {
        // The game scene is gone; its controller left the run's outcome behind.
        if (GameManager::lastRun.LevelCompleted) LevelWin();
        else LevelFail();
    }
}

void SoundManager::OnFrameStep(float dt) {
    if (!level_) return;
    if (clock_ && !clock_->Is_Stop) {
        // The whole seconds left, as the clock shows them (rounded up).
        const float left = clock_->TimerTimeInSec;
        // Zero, negative and non-finite times all count as 0, because converting NaN or infinity
        // to int is undefined. With 4.2 seconds left the result is 5.
        const int shown = left > 0 && std::isfinite(left) ? static_cast<int>(std::ceil(left)) : 0;
        // The tick comes when the whole second changes: 5.3 left shows 6 and is silent, 4.9 shows
        // 5 and ticks, 4.6 still shows 5 and stays silent.
        if (shown > 0 && shown <= kTickSeconds && shown != lastTick_) TimerSound();
        lastTick_ = shown;
    }
    if (level_->prevSavePos > lastSavePos_) parkComplete();
    lastSavePos_ = level_->prevSavePos;
    // The warning sounds as the bike starts backward and again every
    // kReverseRepeat seconds for as long as it goes on.
    if (!Reversing()) {
        // A negative value marks that the bike is not reversing, so the next start warns at once.
        // The time step is added only while a count is running: at 0.25 seconds a frame, the
        // warning returns on the fourth frame after the last one.
        reverseFor_ = -1;
    } else if (reverseFor_ < 0 || (reverseFor_ += dt) >= kReverseRepeat) {
        ReverseSound();
        reverseFor_ = 0;
    }
}

// Reads level_ without a check, so it may be called only once that is set, as OnFrameStep makes
// sure.
bool SoundManager::Reversing() const {
    const BikeControl* bike = level_->Bike_Control;
    if (!bike || bike->currentGear != 0 || bike->NeutralGear || !bike->Body()) return false;
    // The dot product gives the speed along the bike's forward direction, negative when it rolls
    // back: -0.3 is silent, -0.8 counts as reversing.
    return engine::Dot(bike->Body()->Velocity(), bike->GetObject().Forward()) < -kReverseSpeed;
}

void SoundManager::MenuMusic() { PlayFromStart(audio_menu); }
void SoundManager::InGameMusic() { PlayFromStart(audio_inGame); }
void SoundManager::Ambience() { PlayFromStart(audio_ambience); }
void SoundManager::ButtonSound() { PlayFromStart(audio_btn); }
void SoundManager::LevelSelectionPage() { PlayFromStart(audio_levelSelection); }
void SoundManager::CarSelectionPage() { PlayFromStart(audio_carSelection); }
void SoundManager::LevelWin() { PlayFromStart(audio_levelWin); }
void SoundManager::LevelFail() { PlayFromStart(audio_levelFail); }
void SoundManager::parkComplete() { PlayFromStart(audio_park); }
void SoundManager::TimerSound() { PlayFromStart(audio_timer); }
void SoundManager::ReverseSound() { PlayFromStart(audio_reverse); }

void Settings::RegisterOperations(engine::ComponentType& type) {
    type.Add("Mute", &Settings::Mute);
    type.Add("Mute1", &Settings::Mute1);
}

void Settings::OnStart() {
    if (SoundButn) SoundButn->sprite = SoundSprites[GetWorld().GetAudio().masterVolume != 0 ? 1 : 0];
}

void Settings::Mute() { Toggle(SoundButn, SoundSprites); }

void Settings::Mute1() { Toggle(MusicButn, MusicSprites); }

void Settings::Toggle(engine::Image* icon, const std::array<std::string, 2>& sprites) {
    float& volume = GetWorld().GetAudio().masterVolume;
    // Any volume other than 0 counts as on, so 0.4 goes to 0 and the next press gives 1, not 0.4
    // again.
    volume = volume != 0 ? 0.0f : 1.0f;
    if (icon) icon->sprite = sprites[volume != 0 ? 1 : 0];
}

}  // namespace game::frontend
