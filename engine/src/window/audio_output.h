#pragma once
// Plays the world's audio through SDL2_mixer. Every voice is a mixer channel
// looping a silent chunk with an effect that writes the clip's samples
// resampled at the source's pitch, so pitch, volume and loop follow the
// AudioSource each frame. Spatial sources are heard from the camera: the mix
// plan (engine/audio.h) gives each its distance gain and side, keeps only the
// nearest within the voice budget, and every voice's gain is scaled so the sum
// of the voices' peaks stays below full scale, which the mixer would clip.
// The effect runs on the audio thread; it shares only atomics with the main
// thread.

#include "name_cache.h"
#include "scene_view.h"

#include <engine/audio.h>
#include <engine/content.h>

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace engine::gfx {

class AudioOutput {
public:
    /// Opens the sound device, or SDL's dummy driver when there is none (one log line).
    void Open(const ContentLibrary& content);
    void Close();
    /// Starts, updates and stops voices to match the playing sources and the pending one-shots.
    void Update(const SceneView& view, Audio& audio, const ContentLibrary& content);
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
        float gain = 0;    // this frame's, before headroom
        float pan = 0;
        uint64_t seen = 0, started = 0;
        // Read by the audio thread while the channel plays.
        const float* samples = nullptr;
        double length = 0;
        double position = 0;  // the audio thread's own once started
        std::atomic<float> left{0}, right{0};
        std::atomic<float> step{1};
        std::atomic<bool> loop{false};
        std::atomic<bool> finished{false};
    };
    static constexpr int kVoices = 32;
    /// Spatial sources heard at once: the nearest engines play.
    static constexpr int kSpatialVoices = 6;
    /// The loudest the voices' peaks may add up to, as a share of full scale.
    static constexpr float kHeadroomCeiling = 0.9f;

    static void Effect(int channel, void* stream, int bytes, void* user);
    Voice* Allocate();
    void Start(Voice& v, const ContentLibrary& content, int sound, double offset, bool loop, float step);
    void Stop(Voice& v);
    /// Largest sample magnitude of `sound`, found once per sound.
    float PeakOf(const ContentLibrary& content, int sound);
    /// Gives every busy voice its gain × `scale`, lowered ones first, so that
    /// the audio thread never sees more than the old or the new sum.
    void StoreGains(float scale);

    std::array<Voice, kVoices> voices_;
    std::vector<uint8_t> silence_;
    Mix_Chunk silentChunk_{};
    NameCache clips_;
    std::vector<HeardSource> heard_;
    std::vector<float> peaks_;       // by sound id; negative until found
    std::vector<float> voicePeaks_;  // this frame's, one per busy voice
    int deviceRate_ = kSoundRate;
    uint64_t frame_ = 0;
    bool open_ = false, audible_ = false, paused_ = false;
};

}  // namespace engine::gfx
