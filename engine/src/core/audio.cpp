/*
 * Tracks which sources are playing, queues one-shot sounds and does the arithmetic for a stereo
 * mix; it opens no sound device. A source's state changes through Play and Stop, and its frame
 * step advances the time and ends or wraps the clip. PlanHeardSources reads that state and turns
 * it into a list of gains and pans, using DistanceGain and PanOf. PanGains splits a pan into
 * channel gains, and PeakLimiter works on the finished samples, carrying its gain from one call to
 * the next.
 */
#include <engine/audio.h>
#include <engine/world.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Calling this while already playing restarts the clip from zero and counts as another play.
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

// Position and volume are taken at the moment of the call, so the sound does not follow the
// object, and Stop does not touch it.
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
    // Pitch scales the clock: at pitch 2 a clip of 3 seconds ends after 1.5.
    playTime_ += dt * pitch;
    // Without a known length a clip plays until stopped, as a loop would.
    if (clip && clip->length > 0 && playTime_ >= clip->length) {
        // The remainder is kept so that a loop does not drift: at length 2, a time of 2.1 becomes
        // 0.1.
        if (loop) playTime_ = std::fmod(playTime_, clip->length);
        else Stop();
    }
}

// The first call for a name fixes its length; later calls ignore theirs. Clips are held by
// pointer, so a returned reference survives growth of the list.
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

// Only the clip's address is queued, so the clip must outlive the entry. The 65th waiting entry
// drops the oldest 32 and leaves 33, while oneShotCount_ still counts them all.
void Audio::PlayClipAtPoint(const AudioClip& clip, Vec3 position, float volume) {
    oneShots_.push_back({&clip, position, volume});
    ++oneShotCount_;
    // Nobody takes them when headless: keep only the recent ones.
    if (oneShots_.size() > 64) oneShots_.erase(oneShots_.begin(), oneShots_.begin() + 32);
}

// ---- the mix plan --------------------------------------------------------------------

float DistanceGain(float distance, float minDistance, float maxDistance) {
    if (!std::isfinite(distance) || !std::isfinite(minDistance) || !std::isfinite(maxDistance)) return 0;
    if (minDistance < 0 || maxDistance < minDistance) return 0;
    // Tested before the far limit, so equal limits never reach the division: with both at 5,
    // distance 5 gives 1 and 5.1 gives 0. With limits 2 and 10, distance 4 gives 6/8 = 0.75.
    if (distance <= minDistance) return 1;
    if (distance >= maxDistance) return 0;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

float PanOf(const AudioListenerPose& listener, Vec3 point) {
    const Vec3 toPoint = point - listener.position;
    const float length = Length(toPoint);
    // Written as a negated comparison so that NaN is caught too; a point at the listener has no
    // direction and stays centred.
    if (!(length > 1e-4f) || !std::isfinite(length)) return 0;
    const float side = Dot(toPoint, listener.right) / length;
    return std::isfinite(side) ? Clamp(side, -1.0f, 1.0f) : 0.0f;
}

// The near side stays at full gain and only the far side drops: pan 0.25 gives left 0.75 and right
// 1.
StereoGain PanGains(float pan) {
    if (!std::isfinite(pan)) return {};
    pan = Clamp(pan, -1.0f, 1.0f);
    return {std::min(1.0f, 1 - pan), std::min(1.0f, 1 + pan)};
}

void PlanHeardSources(std::span<AudioSource* const> sources, const AudioListenerPose& listener, float masterVolume,
                      int spatialVoices, std::vector<HeardSource>& out) {
    out.clear();
    const float master = std::isfinite(masterVolume) ? Clamp01(masterVolume) : 0.0f;
    // Sources heard everywhere first, then the spatial ones, so the budget sorts only those.
    for (bool spatial : {false, true}) {
        for (size_t i = 0; i < sources.size(); ++i) {
            AudioSource* source = sources[i];
            if (!source || source->spatial != spatial || !source->clip || !source->IsPlaying()) continue;
            const float volume = std::isfinite(source->volume) ? Clamp01(source->volume) : 0.0f;
            HeardSource heard{source, volume * master, 0, static_cast<int>(i)};
            if (spatial) {
                const Vec3 at = source->GetObject().Position();
                heard.gain *= DistanceGain(Length(at - listener.position), source->minDistance, source->maxDistance);
                heard.pan = PanOf(listener, at);
            }
            // Silent sources are dropped here, before the budget is applied, so they cannot use up
            // a voice.
            if (heard.gain > 0) out.push_back(heard);
        }
    }
    const auto firstSpatial = std::find_if(out.begin(), out.end(), [](const HeardSource& h) { return h.source->spatial; });
    const size_t budget = static_cast<size_t>(std::max(spatialVoices, 0));
    // Within the budget the list keeps the order of `sources`; it is not sorted by loudness.
    if (static_cast<size_t>(out.end() - firstSpatial) <= budget) return;
    // Loudest first; ties keep the order of `sources`. Sorting in place allocates nothing.
    std::partial_sort(firstSpatial, firstSpatial + static_cast<std::ptrdiff_t>(budget), out.end(),
                      [](const HeardSource& a, const HeardSource& b) {
                          return a.gain != b.gain ? a.gain > b.gain : a.index < b.index;
                      });
    // The budget limits spatial sources only: 3 sources heard everywhere and 5 spatial ones with a
    // budget of 2 leave 5 entries.
    out.resize(static_cast<size_t>(firstSpatial - out.begin()) + budget);
}

// The release is the share of the missing gain won back per frame; after releaseSeconds about 37%
// of the gap is left. An unusable release becomes 1, which recovers at once.
PeakLimiter::PeakLimiter(float ceiling, float releaseSeconds, int sampleRate)
    : ceiling_(std::isfinite(ceiling) && ceiling > 0 ? std::min(ceiling, 1.0f) : 1.0f),
      release_(std::isfinite(releaseSeconds) && releaseSeconds > 0 && sampleRate > 0
                   ? 1 - std::exp(-1 / (releaseSeconds * static_cast<float>(sampleRate)))
                   : 1.0f) {}

// Samples are interleaved left and right, so the buffer holds 2 * frames floats.
void PeakLimiter::Process(float* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        float& left = samples[2 * i];
        float& right = samples[2 * i + 1];
        // An infinite sample would drive the gain to 0 and come out as NaN, so bad samples are
        // silenced first.
        if (!std::isfinite(left)) left = 0;
        if (!std::isfinite(right)) right = 0;
        gain_ += (1 - gain_) * release_;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // Recovery comes first and this cut second, so the current frame already fits: ceiling 0.9
        // and peak 1.5 give gain 0.6. Both channels share it, which keeps the balance.
        if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
        left *= gain_;
        right *= gain_;
    }
}

}  // namespace engine
