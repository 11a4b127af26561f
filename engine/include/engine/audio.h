#pragma once
// Audio as data: clips by name, sources with volume, pitch and loop, and the
// master volume. An output (the window's mixer) observes the sources; headless
// runs keep the same state with no sound. The mix plan below decides, with no
// device, what a listener hears of the sources: distance, side and the voice
// budget of spatial sources; the limiter keeps their sum unclipped.

#include <engine/object.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A sound by name; the output finds its samples by that name.
struct AudioClip {
    std::string name;
    /// Length in seconds (0 when unknown).
    float length = 0;
};

/// Plays one clip at a time, plus one-shots.
class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr const char* kTypeName = "AudioSource";
    const AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    /// A spatial source is heard from its object's position: full volume up to
    /// `minDistance` from the listener, falling linearly to silence at
    /// `maxDistance` (world units), and panned to the listener's side of it.
    /// Other sources (music, interface) are heard everywhere, centred.
    bool spatial = false;
    float minDistance = 1;
    float maxDistance = 500;

    void Play();
    void Stop();
    /// Plays `clip` once over whatever this source plays.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    bool IsPlaying() const;
    /// Seconds into the current clip (looping clips wrap).
    float PlaybackTime() const { return playTime_; }
    /// Counts Play() calls, so an output can restart a clip that was played again.
    unsigned PlayCount() const { return playCount_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnFrameStep(float dt) override;

private:
    bool playing_ = false;
    float playTime_ = 0;
    unsigned playCount_ = 0;
};

/// The world's audio: master volume, clip table and one-shots at a point.
class Audio {
public:
    /// Master volume 0 … 1 applied to every source.
    float masterVolume = 1;
    /// While true the output holds every voice where it is (nothing is heard);
    /// lifting it lets them go on.
    bool pause = false;

    /// The clip named `name`, created (with `length`) on first use; valid as long as the world.
    const AudioClip& Clip(const std::string& name, float length = 0);
    const AudioClip* FindClip(const std::string& name) const;
    /// Every clip made so far, in the order first asked for (a scene asks for
    /// its clips as it is built); each valid as long as the world.
    const std::vector<std::unique_ptr<AudioClip>>& Clips() const { return clips_; }

    struct OneShot { const AudioClip* clip; Vec3 position; float volume; };
    /// Plays `clip` once at a world point.
    void PlayClipAtPoint(const AudioClip& clip, Vec3 position, float volume = 1);
    /// One-shots requested since the output last took them.
    std::vector<OneShot>& PendingOneShots() { return oneShots_; }
    /// Total of one-shots requested, for tests.
    int OneShotCount() const { return oneShotCount_; }

private:
    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::vector<OneShot> oneShots_;
    int oneShotCount_ = 0;
};

/// Where the sound is heard from: the camera's position and its right-hand direction.
struct AudioListenerPose {
    Vec3 position{};
    /// Unit vector to the listener's right (world space).
    Vec3 right{1, 0, 0};
};

/// Gain of a spatial source `distance` world units from the listener: 1 up to
/// `minDistance`, linearly down to 0 at `maxDistance`, 0 beyond. Distances that
/// are not finite, and ranges that are not (min ≥ 0, max ≥ min, finite), give 0.
float DistanceGain(float distance, float minDistance, float maxDistance);

/// Side of a point for a listener: -1 fully left … +1 fully right, 0 ahead,
/// behind or on the listener.
float PanOf(const AudioListenerPose& listener, Vec3 point);

/// Left and right channel factors of a pan: the near side stays at 1, the far
/// side falls to 0 at a full pan, so centred sounds keep their level.
struct StereoGain { float left = 1, right = 1; };
StereoGain PanGains(float pan);

/// What the listener hears of one playing source this frame.
struct HeardSource {
    AudioSource* source = nullptr;
    /// Volume × master × distance gain, 0 … 1.
    float gain = 0;
    float pan = 0;
    /// Index of the source in the list it was planned from.
    int index = 0;
};

/// Fills `out` with the playing sources of `sources` the listener hears:
/// silent ones (no clip, not playing, zero gain) are left out, and of the
/// spatial ones only the `spatialVoices` loudest (the nearest) are kept; other
/// sources all stay. `out` keeps its capacity, so a frame allocates nothing
/// once it has grown to the scene's size.
void PlanHeardSources(std::span<AudioSource* const> sources, const AudioListenerPose& listener, float masterVolume,
                      int spatialVoices, std::vector<HeardSource>& out);

/// Keeps the sum of every voice out of clipping without turning the whole mix
/// down for a sum that is loud only now and then: a stereo frame above
/// `ceiling` is brought down to it at once (nothing gets through above it),
/// and the gain climbs back to 1 over about `releaseSeconds` once the mix is
/// quieter. Samples that are not finite are silenced.
class PeakLimiter {
public:
    PeakLimiter(float ceiling, float releaseSeconds, int sampleRate);
    /// Limits `frames` interleaved stereo frames in place.
    void Process(float* samples, int frames);
    /// The gain applied to the last frame, 0 … 1.
    float Gain() const { return gain_; }

private:
    float ceiling_;
    float release_;  // share of the way back to 1 per frame
    float gain_ = 1;
};

}  // namespace engine
