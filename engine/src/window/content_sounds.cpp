// Sounds synthesised at start-up: engine loops (played at a varying pitch),
// effects and two music loops. Loops either fit a whole number of cycles or
// are written round the end of their buffer, so they repeat without a click.

#include "content_builders.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace engine::content {

namespace {

constexpr float kRate = static_cast<float>(kSoundRate);
constexpr float kTwoPi = 2 * kPi;

// Sine of `cycles` turns from a table: the music alone takes millions of them.
float Sine(float cycles) {
    // The 4097th entry repeats the start of the turn, so the interpolation below can read table[i
    // + 1] when i is 4095.
    static const std::array<float, 4097> table = [] {
        std::array<float, 4097> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(2 * 3.14159265358979 * i / 4096.0));
        return t;
    }();
    // Whole turns are dropped, negative ones too: 1.25 cycles gives x = 1024, the quarter turn,
    // where the sine is 1.
    float x = (cycles - std::floor(cycles)) * 4096;
    int i = static_cast<int>(x);
    float f = x - i;
    return table[i] + (table[i + 1] - table[i]) * f;
}

class Noise {
public:
    // The xorshift below would stay at zero for ever from a zero state, so the lowest bit is
    // forced on. Seeds 2 and 3 therefore give the same sequence.
    explicit Noise(uint32_t seed) : state_(seed | 1) {}
    float Next() {
        state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
        // The low 24 bits map to −1 up to just under 1: 0 gives −1 and 0x800000 gives 0.
        return static_cast<float>(state_ & 0xFFFFFF) / 8388608.0f - 1;
    }

private:
    uint32_t state_;
};

/// A one-pole low-pass filter; `cutoff` in Hz.
class LowPass {
public:
    explicit LowPass(float cutoff) { Set(cutoff); }
    // Changes the cutoff but keeps y_, so Strike can sweep the filter on every sample without a
    // jump in the output.
    void Set(float cutoff) { k_ = 1 - std::exp(-kTwoPi * cutoff / kRate); }
    float Step(float x) { return y_ += k_ * (x - y_); }

private:
    float k_ = 0, y_ = 0;
};

// The buffer starts silent, which the sounds that mix with += rely on. The length in samples is
// rounded down.
SoundData Make(std::string name, float seconds, bool loopable) {
    SoundData s;
    s.name = std::move(name);
    s.samples.assign(static_cast<size_t>(seconds * kRate), 0.0f);
    s.loopable = loopable;
    return s;
}

// Scales the loudest sample to `peak`, whatever the mix added up to. It comes last in each sound
// because fades, centring and crossfades all change the level. A silent buffer is left as it is,
// which avoids dividing by zero.
void Normalize(SoundData& s, float peak) {
    float top = 0;
    for (float v : s.samples) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s.samples) v *= peak / top;
}

// Removes a DC offset, which would thump when the sound starts or stops.
void Centre(SoundData& s) {
    // Summed in double, since a float would lose precision over many thousands of samples.
    double sum = 0;
    for (float v : s.samples) sum += v;
    float mean = static_cast<float>(sum / std::max<size_t>(s.samples.size(), 1));
    for (float& v : s.samples) v -= mean;
}

// Fades the first and last few milliseconds of a one-shot to silence.
void Edges(SoundData& s, float seconds = 0.004f) {
    // Capped at half the buffer so the two fades never overlap in a very short sound.
    size_t n = std::min(s.samples.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        // Starts at 0, so the very first and last samples become exactly silent.
        float k = static_cast<float>(i) / n;
        s.samples[i] *= k;
        s.samples[s.samples.size() - 1 - i] *= k;
    }
}

// Blends the end of a loop into its start so noise parts repeat without a seam.
void CrossfadeLoop(SoundData& s, float seconds) {
    // The result is `seconds` shorter than the input, so callers make the buffer that much longer:
    // Engine asks for 1.1 s and keeps 1.0 s. Out's first sample is the one that followed its last
    // sample in the input, so the wrap is continuous; from there the blend moves over to the
    // original start.
    size_t n = static_cast<size_t>(seconds * kRate), total = s.samples.size();
    // A buffer without room for two blend lengths is returned unchanged, at its full length.
    if (2 * n >= total) return;
    std::vector<float> out(s.samples.begin(), s.samples.end() - n);
    for (size_t i = 0; i < n; ++i) {
        float k = static_cast<float>(i) / n;
        out[i] = out[i] * k + s.samples[total - n + i] * (1 - k);
    }
    s.samples = std::move(out);
}

// An engine: firing pulses at `fire` Hz through a low-pass, with some roughness.
SoundData Engine(std::string name, float fire, float cutoff, float rasp, uint32_t seed) {
    const float seconds = 1.0f;
    // The extra 0.1 s is used up by the crossfade. The loop left is one second long, so a whole
    // number for `fire` fits a whole number of pulses.
    SoundData s = Make(std::move(name), seconds + 0.1f, true);
    Noise noise(seed);
    LowPass tone(cutoff), hiss(cutoff * 3);
    float phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        phase += fire / kRate;
        float f = phase - std::floor(phase);
        // Jumps to its top at each firing and dies away before the next. The mean of exp(−7f) over
        // a cycle is about 1/7, so taking off 0.14 keeps the pulse nearly centred.
        float pulse = std::exp(-7 * f) - 0.14f;
        float body = pulse + 0.35f * Sine(phase * 0.5f) + 0.2f * Sine(phase * 2);
        // The noise follows the firing: its factor is 1.4 right at a pulse and sinks towards 0.4
        // before the next.
        float grit = hiss.Step(noise.Next()) * rasp * (0.4f + std::exp(-5 * f));
        s.samples[i] = tone.Step(body) + grit;
    }
    CrossfadeLoop(s, 0.1f);
    Centre(s);
    Normalize(s, 0.8f);
    return s;
}

SoundData Nitro() {
    SoundData s = Make("nitro", 1.6f, true);
    Noise noise(7);
    LowPass low(3500), high(500);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        float n = noise.Next();
        // The difference of two low-passes leaves the band between 500 and 3500 Hz. Both must be
        // fed the same noise sample, which is why it is drawn once into n.
        float band = low.Step(n) - high.Step(n);
        s.samples[i] = band * (0.8f + 0.2f * Sine(9 * t)) + 0.15f * Sine(70 * t);
    }
    // Leaves 1.4 s, in which the 70 Hz hum makes 98 whole cycles.
    CrossfadeLoop(s, 0.2f);
    Normalize(s, 0.75f);
    return s;
}

SoundData Skid() {
    SoundData s = Make("skid", 1.1f, true);
    Noise noise(19);
    LowPass low(4000), high(1500);
    float phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // The pitch wobbles between 1580 and 1820 Hz, so the phase is summed step by step;
        // multiplying a changing frequency by t would bend the pitch wrongly. Five whole wobbles
        // fit the one second left after the crossfade.
        phase += (1700 + 120 * Sine(5 * t)) / kRate;
        float n = noise.Next();
        s.samples[i] = 0.6f * (low.Step(n) - high.Step(n)) + 0.25f * Sine(phase);
    }
    CrossfadeLoop(s, 0.1f);
    Normalize(s, 0.6f);
    return s;
}

SoundData Tyres() {
    SoundData s = Make("tyres", 1.1f, true);
    Noise noise(23);
    LowPass low(400);
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = low.Step(noise.Next());
    CrossfadeLoop(s, 0.1f);
    Normalize(s, 0.5f);
    return s;
}

SoundData SwitchGear() {
    SoundData s = Make("switchGear", 0.32f, false);
    Noise noise(3);
    LowPass low(900);
    float phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // A burst of noise fading linearly to nothing in 12 ms; the thud below waits until 20 ms,
        // so the two are heard apart.
        float click = t < 0.012f ? noise.Next() * (1 - t / 0.012f) : 0;
        // The thud falls in pitch from 130 Hz to about 72 Hz at the end of the 0.32 s.
        phase += (130 - 180 * t) / kRate;
        float drop = (std::exp(-6 * (phase - std::floor(phase))) - 0.15f) * std::exp(-9 * t) * (t > 0.02f);
        s.samples[i] = 0.8f * click + low.Step(drop);
    }
    // Centring shifts every sample, so it has to come before the fade, or the ends would no longer
    // be zero.
    Centre(s);
    Edges(s);
    Normalize(s, 0.8f);
    return s;
}

// An impact: a falling thump, a noise burst and metal partials, at `start` s.
void Impact(SoundData& s, float start, float weight, uint32_t seed) {
    Noise noise(seed);
    // Lighter hits are brighter: weight 1 gives a cutoff of 1800 Hz, weight 0.45 gives 2625 Hz.
    LowPass low(1800 + 1500 * (1 - weight));
    const float partials[] = {540, 1230, 2090, 3170};
    // The hit is added from here to the end of the buffer, over whatever is already there, so
    // several calls overlap into one crash.
    size_t first = static_cast<size_t>(start * kRate);
    float phase = 0;
    for (size_t i = first; i < s.samples.size(); ++i) {
        float t = (i - first) / kRate;
        phase += (90 * weight + 40 - 60 * t) / kRate;
        float thump = Sine(phase) * std::exp(-7 * t);
        float burst = low.Step(noise.Next()) * std::exp(-(9 - 4 * weight) * t);
        // Higher partials die sooner, at rates 10, 14, 18 and 22. The seed also shifts their
        // pitch, so successive hits ring differently: with seed 2 the 540 Hz partial becomes about
        // 616 Hz.
        float metal = 0;
        for (int k = 0; k < 4; ++k)
            metal += Sine(partials[k] * (1 + 0.07f * seed) * t) * std::exp(-(10 + 4 * k) * t) * 0.25f;
        s.samples[i] += weight * (thump + 1.4f * burst + metal);
    }
}

SoundData Crash(std::string name, float seconds, bool heavy) {
    SoundData s = Make(std::move(name), seconds, false);
    Impact(s, 0, heavy ? 1 : 0.6f, 1);
    Impact(s, heavy ? 0.13f : 0.09f, heavy ? 0.7f : 0.35f, 2);
    if (heavy) {
        Impact(s, 0.32f, 0.45f, 3);
        Noise noise(31);
        for (int k = 0; k < 14; ++k) {  // glass and small parts tinkling down
            // The jitter is at most 0.03 s, so the earliest piece starts at about 0.07 s and
            // `first` can't go negative. Pitches fall between 1000 and 4000 Hz.
            float at = 0.1f + 0.06f * k + 0.03f * noise.Next(), f = 2500 + 1500 * noise.Next();
            size_t first = static_cast<size_t>(at * kRate);
            for (size_t i = first; i < s.samples.size(); ++i) {
                float t = (i - first) / kRate;
                s.samples[i] += 0.12f * Sine(f * t) * std::exp(-30 * t);
            }
        }
    }
    Edges(s, 0.03f);
    Normalize(s, 0.9f);
    return s;
}

SoundData Punch(std::string name, float seconds, float ring) {
    SoundData s = Make(std::move(name), seconds, false);
    Noise noise(5);
    LowPass low(1200);
    float phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        phase += (120 - 140 * t) / kRate;
        float body = Sine(phase) * std::exp(-16 * t);
        float slap = low.Step(noise.Next()) * std::exp(-45 * t) * 1.5f;
        // `ring` scales the metallic part: hitSound passes 0 and has none, hitSoundBossLevel
        // passes 1.
        float metal = ring * (Sine(320 * t) + 0.6f * Sine(787 * t)) * std::exp(-8 * t) * 0.4f;
        s.samples[i] = body + slap + metal;
    }
    Edges(s);
    Normalize(s, 0.9f);
    return s;
}

SoundData Strike() {
    SoundData s = Make("strike", 0.32f, false);
    Noise noise(11);
    LowPass low(600);
    float duration = s.samples.size() / kRate;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate, x = t / duration;
        // The cutoff rises from 500 Hz to 4000 Hz halfway through and falls back, which makes the
        // swish.
        low.Set(500 + 3500 * std::sin(kPi * x));
        // The squared sine is zero at the start and almost zero at the end, so this sound needs no
        // Edges call.
        s.samples[i] = low.Step(noise.Next()) * std::sin(kPi * x) * std::sin(kPi * x);
    }
    Normalize(s, 0.8f);
    return s;
}

// A soft square-ish tone: odd harmonics rolled off.
float Tone(float phase) {
    return Sine(phase) + 0.3f * Sine(3 * phase) + 0.12f * Sine(5 * phase);
}

SoundData Coin() {
    SoundData s = Make("coin", 0.45f, false);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // The two pitches match NoteHz(83) and NoteHz(88). The first is held at full level, and
        // the second decays from the moment it takes over.
        float f = t < 0.07f ? 987.77f : 1318.51f;
        float env = t < 0.07f ? 1 : std::exp(-9 * (t - 0.07f));
        s.samples[i] = Tone(f * t) * env;
    }
    Edges(s);
    Normalize(s, 0.6f);
    return s;
}

SoundData ButtonClick() {
    SoundData s = Make("button", 0.08f, false);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // The bracket is not the pitch heard: that is the slope of the whole phase, 1500 − 8000t,
        // so it falls from 1500 Hz to 860 Hz over the 0.08 s.
        s.samples[i] = Tone((1500 - 4000 * t) * t) * std::exp(-50 * t);
    }
    Edges(s, 0.002f);
    Normalize(s, 0.6f);
    return s;
}

// A typewriter key: a short noisy tick with a body, a little different each call of the seed.
SoundData Typing() {
    SoundData s = Make("typing", 0.045f, false);
    // The seed is fixed, so every call gives identical samples.
    Noise noise(11);
    LowPass body(2400);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        s.samples[i] = (body.Step(noise.Next()) + 0.4f * Tone(1800 * t)) * std::exp(-90 * t);
    }
    Edges(s, 0.001f);
    Normalize(s, 0.35f);
    return s;
}

// The clock's tick in its last seconds: a bright wooden knock.
SoundData Timer() {
    SoundData s = Make("timer", 0.12f, false);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // The two tones stand 3 to 2, a fifth apart.
        s.samples[i] = (Tone(1760 * t) + 0.5f * Tone(2640 * t)) * std::exp(-40 * t);
    }
    Edges(s, 0.002f);
    Normalize(s, 0.5f);
    return s;
}

// The reversing warning: two beeps.
SoundData Reverse() {
    SoundData s = Make("reverse", 0.7f, false);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // Beeps run from 0 to 0.2 s and from 0.35 to 0.55 s. At 1000 Hz each of those times falls
        // on a whole cycle, where the tone is at zero, so the switching doesn't click. Edges
        // couldn't help there, as it reaches just the ends of the buffer.
        const bool on = t < 0.2f || (t >= 0.35f && t < 0.55f);
        s.samples[i] = on ? Tone(1000 * t) * 0.8f : 0;
    }
    Edges(s, 0.01f);
    Normalize(s, 0.45f);
    return s;
}

// Wind along the highway: filtered noise that breathes, looped without a seam.
SoundData Ambience() {
    SoundData s = Make("ambience", 4.2f, true);
    Noise noise(23);
    LowPass low(350);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        float t = i / kRate;
        // One breath takes 4 s, exactly what the crossfade leaves of the 4.2 s, so the swell joins
        // up at the loop point.
        s.samples[i] = low.Step(noise.Next()) * (0.7f + 0.3f * Sine(t / 4.0f));
    }
    Centre(s);
    CrossfadeLoop(s, 0.2f);
    Normalize(s, 0.3f);
    return s;
}

// Note 69 is 440 Hz and 12 steps double the pitch, so 81 is 880 Hz.
float NoteHz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

SoundData Finish() {
    SoundData s = Make("finish", 2.2f, false);
    const int notes[] = {72, 76, 79, 84};
    for (int n = 0; n < 4; ++n) {
        size_t first = static_cast<size_t>(n * 0.14f * kRate);
        float hold = n == 3 ? 1.6f : 0.3f;
        for (size_t i = first; i < s.samples.size(); ++i) {
            float t = (i - first) / kRate;
            // A 10 ms rise avoids a click at the note's start. The decay is down to e^−2, about
            // 14%, after `hold` seconds and goes on ringing to the end of the buffer.
            float env = std::min(t / 0.01f, 1.0f) * std::exp(-t / hold * 2);
            s.samples[i] += Tone(NoteHz(notes[n]) * t) * env * 0.5f;
            // Two lower notes join the last one, so the run ends on a full chord.
            if (n == 3) s.samples[i] += (Tone(NoteHz(64) * t) + Tone(NoteHz(67) * t)) * env * 0.25f;
        }
    }
    Edges(s, 0.02f);
    Normalize(s, 0.8f);
    return s;
}

// A checkpoint passed: a quick rising chime, brighter than a coin.
SoundData Checkpoint() {
    SoundData s = Make("checkpoint", 0.6f, false);
    const int notes[] = {76, 79, 84};
    for (int n = 0; n < 3; ++n) {
        size_t first = static_cast<size_t>(n * 0.07f * kRate);
        for (size_t i = first; i < s.samples.size(); ++i) {
            float t = (i - first) / kRate;
            // The last note decays at half the rate of the first two, so it rings on after them.
            float env = std::min(t / 0.004f, 1.0f) * std::exp(-t * (n == 2 ? 7.0f : 14.0f));
            s.samples[i] += (Sine(NoteHz(notes[n]) * t) + 0.25f * Sine(2 * NoteHz(notes[n]) * t)) * env;
        }
    }
    Edges(s, 0.01f);
    Normalize(s, 0.6f);
    return s;
}

// The results page after a won level: a short fanfare, a pickup of three
// quick notes into a held major chord, unlike the finish line's arpeggio.
SoundData Win() {
    SoundData s = Make("win", 2.0f, false);
    // `at` and `hold` are in seconds; `hold` sets the speed of the decay and does not cut the note
    // off. The four notes that share 0.36 s form the held chord.
    struct Note { float at, hold; int midi; float gain; };
    const Note notes[] = {{0, 0.1f, 67, 0.45f},    {0.12f, 0.1f, 67, 0.45f}, {0.24f, 0.1f, 67, 0.45f},
                          {0.36f, 1.2f, 72, 0.5f}, {0.36f, 1.2f, 76, 0.3f},  {0.36f, 1.2f, 79, 0.3f},
                          {0.36f, 1.2f, 60, 0.3f}};
    for (const Note& n : notes) {
        size_t first = static_cast<size_t>(n.at * kRate);
        for (size_t i = first; i < s.samples.size(); ++i) {
            float t = (i - first) / kRate;
            float env = std::min(t / 0.015f, 1.0f) * std::exp(-t / n.hold * 2);
            s.samples[i] += Tone(NoteHz(n.midi) * t) * env * n.gain;
        }
    }
    Edges(s, 0.02f);
    Normalize(s, 0.75f);
    return s;
}

// A loop of `bars` bars of four beats; notes are written round the end.
class Song {
public:
    Song(std::string name, float bpm, int bars) : beat_(60 / bpm) {
        // The length follows from the tempo: 4 bars at 100 bpm are 16 beats of 0.6 s, so 9.6 s.
        sound_ = Make(std::move(name), beat_ * 4 * bars, true);
    }
    float Beat() const { return beat_; }

    /// The per-sample factor of a decay exp(−rate · t).
    static float Per(float rate) { return std::exp(-rate / kRate); }

    /// Adds `voice(t)` from beat `at` for `beats` beats plus its tail; `voice` is called in time order.
    template <class Voice> void Add(float at, float beats, float tail, float gain, Voice voice) {
        std::vector<float>& out = sound_.samples;
        size_t count = static_cast<size_t>((beats * beat_ + tail) * kRate);
        // Positions wrap round the buffer. A pad on beat 12 of a 16-beat song lasting 4 beats puts
        // its 0.4 s tail over the song's opening, so the tail is heard on each repeat instead of
        // being cut.
        size_t at_ = static_cast<size_t>(at * beat_ * kRate) % out.size();
        for (size_t i = 0; i < count; ++i, ++at_) {
            if (at_ == out.size()) at_ = 0;
            out[at_] += gain * voice(i / kRate);
        }
    }
    // The voices below keep their envelopes as running products, one
    // multiply per sample: the two songs take millions of samples.
    void Kick(float at, float gain) {
        // The pitch falls from 110 Hz to 50 Hz; the phase is the integral of that.
        Add(at, 0, 0.35f, gain, [sweep = 1.0f, env = 1.0f, ks = Per(30), ke = Per(9)](float t) mutable {
            // The slope of this phase is 50 + 60·exp(−30t) Hz. The factor 2 is 60 / 30, so
            // changing the sweep's rate or range means changing it too.
            float v = Sine(50 * t + 2 * (1 - sweep)) * env;
            // Stepped after use, so the first sample gets the full value of 1. This counts on Add
            // calling the voice once per sample, in order.
            sweep *= ks, env *= ke;
            return v;
        });
    }
    void Snare(float at, float gain) {
        // The noise seed comes from the beat, so hits at different places in the bar don't sound
        // like copies, yet the song is the same each time it is made.
        Add(at, 0, 0.2f, gain, [noise = Noise(static_cast<uint32_t>(at * 100) + 1), env = 1.0f, k = Per(22)](float t) mutable {
            float v = (0.7f * noise.Next() + 0.5f * Sine(190 * t)) * env;
            env *= k;
            return v;
        });
    }
    void Hat(float at, float gain) {
        Add(at, 0, 0.05f, gain,
            [noise = Noise(static_cast<uint32_t>(at * 1000) + 7), low = LowPass(6000), env = 1.0f, k = Per(70)](float) mutable {
                float n = noise.Next();
                // Noise minus its own low-pass leaves the part above about 6000 Hz.
                float v = (n - low.Step(n)) * env;
                env *= k;
                return v;
            });
    }
    void Pluck(float at, float beats, int midi, float gain, float brightness) {
        float f = NoteHz(midi), len = beats * beat_;
        // One cycle of the note's six harmonics, so a sample is one table look-up.
        auto wave = std::make_shared<std::array<float, 1025>>();
        // The new array starts at zero, so the harmonics can be summed in place. Each is weighted
        // brightness^k / (k + 1): at 0.4 the first three get 1, 0.2 and about 0.053. Entry 1024
        // repeats entry 0 for the interpolation.
        for (size_t i = 0; i < wave->size(); ++i)
            for (int k = 0; k < 6; ++k)
                (*wave)[i] += Sine((k + 1) * static_cast<float>(i) / 1024) * std::pow(brightness, static_cast<float>(k)) / (k + 1);
        // The decay reaches e^−3, about 5%, at the note's end whatever its length; the 0.05 s
        // floor keeps a zero-length note from dividing by zero. The 0.15 s tail gives the release
        // room to die away.
        Add(at, beats, 0.15f, gain,
            [f, len, wave, decay = 1.0f, kd = Per(3 / std::max(len, 0.05f)), release = 1.0f, kr = Per(25)](float t) mutable {
                float x = f * t;
                x = (x - std::floor(x)) * 1024;
                int i = static_cast<int>(x);
                float saw = (*wave)[i] + ((*wave)[i + 1] - (*wave)[i]) * (x - i);
                float v = saw * std::min(t / 0.005f, 1.0f) * decay * release;
                decay *= kd;
                // The release begins at the written length; until then it stays at 1.
                if (t >= len) release *= kr;
                return v;
            });
    }
    void Pad(float at, float beats, int midi, float gain) {
        float f = NoteHz(midi), len = beats * beat_;
        Add(at, beats, 0.4f, gain, [f, len, release = 1.0f, kr = Per(8)](float t) mutable {
            // Two sines 0.3% above and below the note drift in and out of step, which gives a slow
            // shimmer: about 2.6 beats a second at 440 Hz.
            float detune = Sine(f * 1.003f * t) + Sine(f * 0.997f * t);
            // The slow 0.3 s rise lets a chord swell in instead of striking.
            float v = (detune + 0.3f * Sine(f * 2 * t)) * std::min(t / 0.3f, 1.0f) * release;
            if (t >= len) release *= kr;
            return v;
        });
    }
    SoundData Finish(float peak) {
        Normalize(sound_, peak);
        // Hands the buffer over, so this must be the last call on a song: Add needs a buffer that
        // isn't empty.
        return std::move(sound_);
    }

private:
    // Seconds per beat; the voices take positions and lengths in beats and convert with it.
    float beat_;
    SoundData sound_;
};

// A level failed: three falling notes.
SoundData Fail() {
    SoundData s = Make("fail", 1.6f, false);
    const int notes[] = {67, 63, 58};
    for (int n = 0; n < 3; ++n) {
        size_t first = static_cast<size_t>(n * 0.22f * kRate);
        // The last and lowest note decays more slowly, so the phrase settles on it.
        float hold = n == 2 ? 1.0f : 0.35f;
        for (size_t i = first; i < s.samples.size(); ++i) {
            float t = (i - first) / kRate;
            float env = std::min(t / 0.01f, 1.0f) * std::exp(-t / hold * 2);
            s.samples[i] += Tone(NoteHz(notes[n]) * t) * env * 0.5f;
        }
    }
    Edges(s, 0.02f);
    Normalize(s, 0.7f);
    return s;
}

SoundData MenuMusic() {
    Song song("menuMusic", 100, 4);
    // A minor, F, C, G: one chord a bar.
    const int roots[] = {57, 53, 48, 55};
    // Semitones from root to third: 3 makes the chord minor, 4 major.
    const int thirds[] = {3, 4, 4, 4};
    for (int bar = 0; bar < 4; ++bar) {
        float at = bar * 4.0f;
        int root = roots[bar];
        // Root, third and fifth, an octave up: the first bar's root 57 gives 69, 72 and 76.
        for (int n : {0, thirds[bar], 7}) song.Pad(at, 4, root + n + 12, 0.12f);
        for (int e = 0; e < 8; ++e) song.Pluck(at + e * 0.5f, 0.45f, root - 12, 0.35f, 0.4f);
        for (int s = 0; s < 8; ++s) {
            // Steps above the root, up and back down. The third is taken from the bar's chord so
            // the figure suits both minor and major: the first bar plays 0, 7, 12, 15, 19, 15, 12,
            // 7.
            const int arp[] = {0, 7, 12, thirds[bar] + 12, 19, thirds[bar] + 12, 12, 7};
            song.Pluck(at + s * 0.5f, 0.4f, root + 12 + arp[s], 0.1f, 0.6f);
        }
        song.Kick(at, 0.8f), song.Kick(at + 2, 0.8f), song.Kick(at + 2.5f, 0.4f);
        song.Snare(at + 1, 0.35f), song.Snare(at + 3, 0.35f);
        // Odd steps fall between the beats and are played softer.
        for (int h = 0; h < 8; ++h) song.Hat(at + h * 0.5f, h % 2 ? 0.12f : 0.2f);
    }
    return song.Finish(0.7f);
}

SoundData GameMusic() {
    Song song("gameMusic", 140, 4);
    // E minor, C, D, B: driving eighths, four on the floor.
    const int roots[] = {52, 48, 50, 47};
    const int thirds[] = {3, 4, 4, 4};
    const int riff[] = {0, 12, 7, 12, 10, 12, 7, 5};
    for (int bar = 0; bar < 4; ++bar) {
        float at = bar * 4.0f;
        int root = roots[bar];
        for (int e = 0; e < 8; ++e) song.Pluck(at + e * 0.5f, 0.4f, root - 12, 0.4f, 0.55f);
        for (int n : {0, thirds[bar], 7}) song.Pad(at, 4, root + n + 12, 0.08f);
        // The riff starts one step later in each bar, so bar 1 opens on riff[1], which is 12, and
        // the pattern doesn't simply repeat.
        for (int s = 0; s < 8; ++s) song.Pluck(at + s * 0.5f, 0.35f, root + 24 + riff[(s + bar) % 8], 0.09f, 0.7f);
        for (int k = 0; k < 4; ++k) song.Kick(at + k, 0.9f);
        song.Snare(at + 1, 0.45f), song.Snare(at + 3, 0.45f);
        // Two extra hits close the last bar and lead back into the start of the loop.
        if (bar % 4 == 3) song.Snare(at + 3.5f, 0.3f), song.Snare(at + 3.75f, 0.3f);
        for (int h = 0; h < 16; ++h) song.Hat(at + h * 0.25f, h % 2 ? 0.08f : 0.16f);
    }
    return song.Finish(0.7f);
}

}  // namespace

// The position in this list is the sound's id, so inserting or reordering entries changes the ids
// of those after them. Each name must equal the one its function gives to Make, because the made
// sound replaces the named placeholder. The list is built once, on the first call, and the
// reference stays valid after that; no sound is made here.
const std::vector<SoundRecipe>& SoundRecipes() {
    static const std::vector<SoundRecipe> recipes = {
        {"IdleEngine", [] { return Engine("IdleEngine", 26, 300, 0.15f, 1); }},
        {"LowEngine", [] { return Engine("LowEngine", 42, 520, 0.25f, 2); }},
        {"HighEngine", [] { return Engine("HighEngine", 70, 1100, 0.35f, 3); }},
        {"biker", [] { return Engine("biker", 55, 800, 0.5f, 4); }},
        {"nitro", Nitro},
        {"skid", Skid},
        {"tyres", Tyres},
        {"switchGear", SwitchGear},
        {"crash", [] { return Crash("crash", 1.4f, true); }},
        {"lowCrash", [] { return Crash("lowCrash", 0.7f, false); }},
        {"hitSound", [] { return Punch("hitSound", 0.25f, 0); }},
        {"hitSoundBossLevel", [] { return Punch("hitSoundBossLevel", 0.5f, 1); }},
        {"strike", Strike},
        {"coin", Coin},
        {"button", ButtonClick},
        {"finish", Finish},
        {"win", Win},
        {"checkpoint", Checkpoint},
        {"fail", Fail},
        {"typing", Typing},
        {"timer", Timer},
        {"reverse", Reverse},
        {"ambience", Ambience},
        {"menuMusic", MenuMusic},
        {"gameMusic", GameMusic},
    };
    return recipes;
}

}  // namespace engine::content
