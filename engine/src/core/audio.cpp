#include <engine/audio.h>
#include <engine/world.h>

#include <cmath>

namespace engine {

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    playTime_ = 0;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    playTime_ = 0;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    GetWorld().GetAudio().PlayClipAtPoint(oneShot, GetObject().Position(), volume * volumeScale);
}

bool AudioSource::IsPlaying() const { return playing_; }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnFrameStep(float dt) {
    if (!playing_) return;
    playTime_ += dt * pitch;
    // Without a known length a clip plays until stopped, as a loop would.
    if (clip && clip->length > 0 && playTime_ >= clip->length) {
        if (loop) playTime_ = std::fmod(playTime_, clip->length);
        else Stop();
    }
}

const AudioClip& Audio::Clip(const std::string& name, float length) {
    for (auto& c : clips_)
        if (c->name == name) return *c;
    clips_.push_back(std::make_unique<AudioClip>(AudioClip{name, length}));
    return *clips_.back();
}

const AudioClip* Audio::FindClip(const std::string& name) const {
    for (auto& c : clips_)
        if (c->name == name) return c.get();
    return nullptr;
}

void Audio::PlayClipAtPoint(const AudioClip& clip, Vec3 position, float volume) {
    oneShots_.push_back({&clip, position, volume});
    ++oneShotCount_;
    // Nobody takes them when headless: keep only the recent ones.
    if (oneShots_.size() > 64) oneShots_.erase(oneShots_.begin(), oneShots_.begin() + 32);
}

}  // namespace engine
