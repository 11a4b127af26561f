#include "audio_output.h"

#include <engine/log.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace engine::gfx {

namespace {

#if defined(__linux__) && !defined(__ANDROID__)
// ALSA prints its own lines to stderr when there is no sound card; while the
// device is probed its messages are dropped (the outcome gets one log line).
void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

class QuietAlsa {
public:
    QuietAlsa() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!library_) library_ = dlopen("libasound.so.2", RTLD_LAZY);
        if (library_) set_ = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_) set_(&QuietAlsaHandler);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);
        if (library_) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    void* library_ = nullptr;
    int (*set_)(AlsaErrorHandler) = nullptr;
};
#else
struct QuietAlsa {};
#endif

bool OpenMixer() {
    // Stereo 16-bit is what the effect writes; SDL converts if the device differs.
    return Mix_OpenAudioDevice(kSoundRate, AUDIO_S16SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0;
}

// Starts SDL's audio subsystem with the drivers named by `drivers` (a comma
// list as SDL_AUDIODRIVER takes it; empty: SDL's own choice). The drivers are
// chosen through the environment, which is put back after.
bool StartAudioWith(const std::string& drivers) {
    if (drivers.empty()) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    const std::string previous = asked ? asked : "";
    SDL_setenv("SDL_AUDIODRIVER", drivers.c_str(), 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (asked) SDL_setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    return started;
}

#if defined(__linux__) && !defined(__ANDROID__)
bool HasAlsaCard() {
    std::FILE* cards = std::fopen("/proc/asound/cards", "r");
    if (!cards) return false;
    char line[128] = {};
    const bool listed = std::fgets(line, sizeof line, cards) && !std::strstr(line, "no soundcards");
    std::fclose(cards);
    return listed;
}
#endif

}  // namespace

// The drivers SDL_AUDIODRIVER names; else the drivers SDL would try by itself,
// then the dummy one; empty when SDL's own choice stands. On a machine
// without a sound card the drivers that play through one (ALSA, and sndio,
// which plays through ALSA here) are left out: they start but cannot open a
// device, sndio says so on stderr, and leaving ALSA for the dummy driver
// waits a tenth of a second for its device watcher to stop. Sound servers
// stay in.
void AudioOutput::ChooseDrivers() {
    withoutCard_ = false;
    drivers_.clear();
    if (const char* asked = SDL_getenv("SDL_AUDIODRIVER")) {
        drivers_ = asked;
        return;
    }
#if defined(__linux__) && !defined(__ANDROID__)
    if (HasAlsaCard()) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string_view name = SDL_GetAudioDriver(i);
        // The disk and dummy drivers are never SDL's own choice.
        if (name == "alsa" || name == "sndio" || name == "disk" || name == "dummy") continue;
        drivers.append(name).append(",");
    }
    drivers_ = drivers + "dummy";
    withoutCard_ = true;
#endif
}

void AudioOutput::Open(const ContentLibrary&) {
    QuietAlsa quiet;
    // With the dummy driver when none of the chosen ones starts.
    if (!StartAudioWith(drivers_) && !StartAudioWith("dummy")) {
        LogInfo("no sound ({}); the game runs silent", SDL_GetError());
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    audible_ = driver && std::string_view(driver) != "dummy";
    if (withoutCard_ && !audible_) LogInfo("no sound card; the game runs silent on the dummy driver");
    if (!OpenMixer()) {
        const std::string reason = SDL_GetError();
        // Switching drivers in place: shutting the audio subsystem down after
        // a failed open costs a tenth of a second.
        if (SDL_AudioInit("dummy") != 0 || !OpenMixer()) {
            LogInfo("no sound device ({}); the game runs silent", reason);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        audible_ = false;
        LogInfo("no sound device ({}); the game runs silent on the dummy driver", reason);
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    deviceRate_ = frequency > 0 ? frequency : kSoundRate;
    Mix_AllocateChannels(kVoices);
    silence_.assign(4096, 0);
    silentChunk_.allocated = 0;
    silentChunk_.abuf = silence_.data();
    silentChunk_.alen = static_cast<Uint32>(silence_.size());
    silentChunk_.volume = MIX_MAX_VOLUME;
    heard_.reserve(64);
    for (Voice& v : voices_) v.output = this;
    limiter_ = PeakLimiter(kLimiterCeiling, kLimiterReleaseSeconds, deviceRate_);
    Mix_SetPostMix(&AudioOutput::PostMix, this);
    open_ = true;
}

void AudioOutput::PrepareSounds(const Audio& audio, const ContentLibrary& content) {
    // Silent, nothing is ever played.
    if (!open_) return;
    if (preparedFor_ != &audio) preparedFor_ = &audio, preparedClips_ = 0;
    const auto& clips = audio.Clips();
    for (; preparedClips_ < clips.size(); ++preparedClips_) {
        const int sound = content.FindSound(clips[preparedClips_]->name);
        if (sound >= 0) content.Sound(sound);
    }
}

void AudioOutput::Close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    paused_ = false;
    for (Voice& v : voices_) v.busy = false, v.source = nullptr;
}

void AudioOutput::Effect(int, void* stream, int bytes, void* user) {
    Voice& v = *static_cast<Voice*>(user);
    AudioOutput& output = *v.output;
    const int frames = bytes / 4;
    // The mixer hands a channel its share of a pass in consecutive pieces;
    // the first piece of a pass starts at the top of the bus.
    if (v.mixPass != output.mixPass_) v.mixPass = output.mixPass_, v.busFrame = 0;
    float* bus = output.bus_.data() + 2 * static_cast<size_t>(v.busFrame);
    const int room = std::clamp(kBusFrames - v.busFrame, 0, frames);
    v.busFrame += room;
    // The mixer's own sum gets silence from every channel.
    std::fill_n(static_cast<uint8_t*>(stream), bytes, uint8_t{0});

    const float left = v.left.load(std::memory_order_relaxed);
    const float right = v.right.load(std::memory_order_relaxed);
    const double step = v.step.load(std::memory_order_relaxed);
    const bool loop = v.loop.load(std::memory_order_relaxed);
    const size_t count = static_cast<size_t>(v.length);
    double pos = v.position;
    for (int i = 0; i < room; ++i) {
        if (pos >= v.length) {
            if (!loop || count == 0) break;
            pos = std::fmod(pos, v.length);
        }
        size_t a = static_cast<size_t>(pos);
        size_t b = a + 1 < count ? a + 1 : (loop ? 0 : a);
        float f = static_cast<float>(pos - a);
        const float s = v.samples[a] + (v.samples[b] - v.samples[a]) * f;
        bus[2 * i] += s * left;
        bus[2 * i + 1] += s * right;
        pos += step;
    }
    if (pos >= v.length && !loop) v.finished.store(true, std::memory_order_relaxed);
    v.position = pos;
}

void AudioOutput::PostMix(void* user, Uint8* stream, int bytes) {
    AudioOutput& output = *static_cast<AudioOutput*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int frames = bytes / 4;
    const int mixed = std::min(frames, kBusFrames);
    float* bus = output.bus_.data();
    output.limiter_.Process(bus, mixed);
    for (int i = 0; i < 2 * mixed; ++i) out[i] = static_cast<int16_t>(std::lround(Clamp(bus[i], -1.0f, 1.0f) * 32767));
    std::fill_n(out + 2 * mixed, 2 * (frames - mixed), int16_t{0});
    std::fill_n(bus, 2 * mixed, 0.0f);
    ++output.mixPass_;
}

AudioOutput::Voice* AudioOutput::Allocate() {
    for (Voice& v : voices_)
        if (!v.busy) return &v;
    // Full: a voice that has played its clip out gives way, else the oldest one-shot.
    Voice* given = nullptr;
    for (Voice& v : voices_)
        if (v.finished.load(std::memory_order_relaxed)) given = &v;
    if (!given)
        for (Voice& v : voices_)
            if (!v.source && (!given || v.started < given->started)) given = &v;
    if (given) Stop(*given);
    return given;
}

void AudioOutput::Start(Voice& v, const ContentLibrary& content, int sound, double offset, bool loop, float step) {
    const SoundData& data = content.Sound(sound);
    const int channel = static_cast<int>(&v - voices_.data());
    v.busy = true;
    v.sound = sound;
    v.started = frame_;
    v.samples = data.samples.data();
    v.length = static_cast<double>(data.samples.size());
    v.position = offset * kSoundRate;
    v.loop.store(loop);
    // Silent until StoreGains gives it its share of the mix.
    v.left.store(0);
    v.right.store(0);
    v.gain = 0;
    v.pan = 0;
    v.step.store(step);
    v.finished.store(data.samples.empty());
    Mix_RegisterEffect(channel, &AudioOutput::Effect, nullptr, &v);
    Mix_PlayChannel(channel, &silentChunk_, -1);
}

void AudioOutput::Stop(Voice& v) {
    // Halting waits for the audio thread and drops the channel's effect with it.
    Mix_HaltChannel(static_cast<int>(&v - voices_.data()));
    v.busy = false;
    v.source = nullptr;
    v.sound = -1;
}

void AudioOutput::StoreGains() {
    for (Voice& v : voices_) {
        if (!v.busy) continue;
        const StereoGain pan = PanGains(v.pan);
        v.left.store(kMixLevel * v.gain * pan.left, std::memory_order_relaxed);
        v.right.store(kMixLevel * v.gain * pan.right, std::memory_order_relaxed);
    }
}

void AudioOutput::Update(const SceneView& view, Audio& audio, const ContentLibrary& content) {
    std::vector<Audio::OneShot>& oneShots = audio.PendingOneShots();
    if (!open_) {
        oneShots.clear();
        return;
    }
    if (audio.pause != paused_) {
        paused_ = audio.pause;
        if (paused_) Mix_Pause(-1);
        else Mix_Resume(-1);
    }
    if (paused_) {
        oneShots.clear();
        return;
    }
    ++frame_;
    const float master = Clamp01(audio.masterVolume);
    const double rateRatio = static_cast<double>(kSoundRate) / deviceRate_;
    auto soundOf = [&](const AudioClip* clip) {
        return clips_.Resolve(clip, clip->name, "sound", [&](const std::string& n) { return content.FindSound(n); });
    };

    // Heard from the camera; with none, from the world's origin facing +z.
    AudioListenerPose listener;
    if (view.camera) {
        const Object& eye = view.camera->GetObject();
        listener.position = eye.Position();
        listener.right = eye.Right();
    }
    PlanHeardSources(view.sources, listener, master, kSpatialVoices, heard_);

    for (const HeardSource& heard : heard_) {
        AudioSource* source = heard.source;
        const int sound = soundOf(source->clip);
        if (sound < 0) continue;
        Voice* v = nullptr;
        for (Voice& candidate : voices_)
            if (candidate.busy && candidate.source == source) v = &candidate;
        if (v && (v->playCount != source->PlayCount() || v->sound != sound)) Stop(*v), v = nullptr;
        if (!v) {
            // A source already playing when first seen (a scene's music, an
            // engine coming into earshot) joins at its place in the clip; one
            // started this frame starts at the top.
            const double length = content.Sound(sound).Length();
            double offset = source->PlaybackTime();
            if (offset < 0.1) offset = 0;
            if (source->loop && length > 0) offset = std::fmod(offset, length);
            if (offset >= length && !source->loop) continue;
            v = Allocate();
            if (!v) continue;
            Start(*v, content, sound, offset, source->loop,
                  static_cast<float>(Clamp(source->pitch, 0.05f, 4.0f) * rateRatio));
            v->source = source;
            v->playCount = source->PlayCount();
        }
        v->seen = frame_;
        v->gain = heard.gain;
        v->pan = heard.pan;
        v->step.store(static_cast<float>(Clamp(source->pitch, 0.05f, 4.0f) * rateRatio), std::memory_order_relaxed);
        v->loop.store(source->loop, std::memory_order_relaxed);
    }
    clips_.Trim(view.sources.size() + 64);

    // Voices of sources no longer heard (stopped, switched off, destroyed, out
    // of earshot or past the budget) and finished one-shots give their channel back.
    for (Voice& v : voices_) {
        if (!v.busy) continue;
        if (v.source ? v.seen != frame_ : v.finished.load(std::memory_order_relaxed)) Stop(v);
    }

    for (const Audio::OneShot& shot : oneShots) {
        if (!shot.clip) continue;
        const int sound = soundOf(shot.clip);
        if (sound < 0) continue;
        Voice* v = Allocate();
        if (!v) continue;
        v->volume = Clamp01(shot.volume);
        Start(*v, content, sound, 0, false, static_cast<float>(rateRatio));
    }
    oneShots.clear();

    for (Voice& v : voices_)
        if (v.busy && !v.source) v.gain = v.volume * master;
    StoreGains();
}

}  // namespace engine::gfx
