#pragma once
// Plays the world's audio through SDL2_mixer. Every voice is a mixer channel
// looping a silent chunk with an effect that adds the clip's samples,
// resampled at the source's pitch, to a floating-point mix bus, so pitch,
// volume and loop follow the AudioSource each frame. Spatial sources are heard
// from the camera: the mix plan (engine/audio.h) gives each its distance gain
// and side and keeps only the nearest within the voice budget. The mixer's own
// sum of channels would clip at full scale, so the channels give it silence
// and the post-mix step writes the bus through a peak limiter instead.
// The effect and the post-mix step run on the audio thread; they share only
// atomics with the main thread.

#include "name_cache.h"
#include "scene_view.h"

#include <engine/audio.h>
#include <engine/content.h>

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::gfx {

class AudioOutput {
public:
    /// Picks the drivers Open tries, from the environment as it is now
    /// (SDL_AUDIODRIVER, whether there is a sound card): the output opens
    /// later than the window, with the drivers the window was opened with.
    void ChooseDrivers();
    /// Opens the sound device with the chosen drivers, or SDL's dummy driver
    /// when there is none (one log line).
    void Open(const ContentLibrary& content);
    void Close();
    /// Starts, updates and stops voices to match the playing sources and the pending one-shots.
    void Update(const SceneView& view, Audio& audio, const ContentLibrary& content);
    /// Synthesises the library sounds of the clips `audio` gained since the
    /// last call (a new scene's), so that no sound is first made when it
    /// first plays: the memory a level needs is all taken while it loads.
    void PrepareSounds(const Audio& audio, const ContentLibrary& content);
    bool IsOpen() const { return open_; }
    /// True when a real device plays the sound.
    bool Audible() const { return audible_; }

private:
    struct Voice {
        // Main thread only.
        const AudioSource* source = nullptr;  // null for a one-shot
        unsigned playCount = 0;
        int sound = -1;
        bool busy = false;
        float volume = 1;  // before the master volume (one-shots)
        float gain = 0;    // this frame's
        float pan = 0;
        uint64_t seen = 0, started = 0;
        AudioOutput* output = nullptr;
        // Read by the audio thread while the channel plays.
        const float* samples = nullptr;
        double length = 0;
        // The audio thread's own once started.
        double position = 0;
        uint64_t mixPass = 0;  // the mix pass that busFrame counts in
        int busFrame = 0;      // where this voice's next sample goes on the bus
        std::atomic<float> left{0}, right{0};
        std::atomic<float> step{1};
        std::atomic<bool> loop{false};
        std::atomic<bool> finished{false};
    };
    static constexpr int kVoices = 32;
    /// Spatial sources heard at once: the nearest engines play.
    static constexpr int kSpatialVoices = 6;
    /// Every voice's share of full scale at gain 1: a scene's usual sum (music,
    /// ambience, the bike, a few engines) stays under the limiter's ceiling,
    /// which then only catches the loud moments.
    static constexpr float kMixLevel = 0.5f;
    /// The loudest the mix may be, as a share of full scale, and how fast the
    /// limiter lets it come back up after a loud moment.
    static constexpr float kLimiterCeiling = 0.9f;
    static constexpr float kLimiterReleaseSeconds = 0.3f;
    /// Frames the bus holds: more than any device buffer the mixer asks for.
    static constexpr int kBusFrames = 16384;

    static void Effect(int channel, void* stream, int bytes, void* user);
    static void PostMix(void* user, Uint8* stream, int bytes);
    Voice* Allocate();
    void Start(Voice& v, const ContentLibrary& content, int sound, double offset, bool loop, float step);
    void Stop(Voice& v);
    /// Gives every busy voice its gain, side and share of the mix for the audio thread.
    void StoreGains();

    std::array<Voice, kVoices> voices_;
    std::vector<uint8_t> silence_;
    Mix_Chunk silentChunk_{};
    NameCache clips_;
    std::vector<HeardSource> heard_;
    // The audio thread's own: the bus of the pass being mixed, its number and the limiter.
    std::vector<float> bus_ = std::vector<float>(2 * kBusFrames, 0.0f);
    uint64_t mixPass_ = 1;
    PeakLimiter limiter_{kLimiterCeiling, kLimiterReleaseSeconds, kSoundRate};
    int deviceRate_ = kSoundRate;
    uint64_t frame_ = 0;
    // The clips whose sounds PrepareSounds made, of which world's audio.
    const Audio* preparedFor_ = nullptr;
    size_t preparedClips_ = 0;
    /// A comma list as SDL_AUDIODRIVER takes it; empty: SDL's own choice.
    std::string drivers_;
    /// The machine was found to have no sound card.
    bool withoutCard_ = false;
    bool open_ = false, audible_ = false, paused_ = false;
};

}  // namespace engine::gfx
