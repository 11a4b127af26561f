#pragma once
// Audio as data: clips by name, sources with volume, pitch and loop, and the
// master volume. An output (the window's mixer) observes the sources; headless
// runs keep the same state with no sound.

#include <engine/object.h>

#include <memory>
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

    /// The clip named `name`, created (with `length`) on first use; valid as long as the world.
    const AudioClip& Clip(const std::string& name, float length = 0);
    const AudioClip* FindClip(const std::string& name) const;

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

}  // namespace engine
