/*
 * Turns each frame's duration into running totals, a logarithmic histogram and a ring of the
 * latest times, then formats figures from them as text. Adding a frame updates all three together,
 * so the frame count matches the histogram's sum and marks the ring's next slot. The readers only
 * derive values from this state, and give zero for times and shares before the first frame.
 */
#include "frame_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

int FrameStats::BinOf(double micros) {
    // Written negated so that NaN lands in bin 0 too, along with zero and negative times.
    if (!(micros > kFirstBinMicros)) return 0;
    const double bin = std::log(micros / kFirstBinMicros) / std::log(kBinRatio);
    // Capped while still a double, since converting an out-of-range value to int is undefined.
    // 1000 us gives 925.63, so bin 925.
    return static_cast<int>(std::min(bin, static_cast<double>(kBins - 1)));
}

void FrameStats::Add(double frameSeconds, double renderSeconds) {
    const double micros = frameSeconds * 1e6;
    ++bins_[static_cast<size_t>(BinOf(micros))];
    // Indexed before the count goes up: the 61st frame overwrites slot 0.
    recent_[frames_ % kRecent] = static_cast<float>(micros);
    ++frames_;
    total_ += frameSeconds;
    // Capped at the frame's own time, so the simulation's share cannot go negative.
    render_ += std::min(renderSeconds, frameSeconds);
}

double FrameStats::MeanMicros() const { return frames_ ? total_ * 1e6 / frames_ : 0; }

double FrameStats::PercentileMicros(double percent) const {
    // Without this, frames_ - 1 below would wrap around.
    if (!frames_) return 0;
    // The frame of this rank (from 0) in the sorted times lies in the bin where the count passes it.
    const uint64_t rank =
        std::min(frames_ - 1, static_cast<uint64_t>(std::clamp(percent, 0.0, 100.0) / 100 * frames_));
    // With 200 frames, the 99th percentile has rank 198, reached once 199 frames are counted.
    uint64_t seen = 0;
    int bin = 0;
    for (; bin < kBins - 1; ++bin) {
        seen += bins_[static_cast<size_t>(bin)];
        if (seen > rank) break;
    }
    return kFirstBinMicros * std::pow(kBinRatio, bin + 0.5);
}

double FrameStats::SimulationShare() const { return total_ > 0 ? (total_ - render_) / total_ : 0; }
double FrameStats::RenderShare() const { return total_ > 0 ? render_ / total_ : 0; }

double FrameStats::PeakMemoryMiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss / 1024.0;  // kibibytes on Linux
}

std::string FrameStats::Summary(bool rendered) const {
    char text[512];
    std::snprintf(text, sizeof text,
                  "stats: frames %llu\n"
                  "stats: frame mean %.1f us, p50 %.1f us, p90 %.1f us, p99 %.1f us\n"
                  "stats: simulation %.0f%%, renderer %.0f%%\n"
                  "stats: last frame %d draw calls, %d triangles%s\n"
                  "stats: peak memory %.1f MiB\n",
                  static_cast<unsigned long long>(Frames()), MeanMicros(), PercentileMicros(50),
                  PercentileMicros(90), PercentileMicros(99), 100 * SimulationShare(), 100 * RenderShare(),
                  lastRender_.drawCalls, lastRender_.triangles, rendered ? "" : " (headless: nothing drawn)",
                  PeakMemoryMiB());
    return text;
}

std::string FrameStats::OverlayText() const {
    // The recent frames only: the overlay follows what is on screen now.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames_, kRecent));
    // Sum and maximum don't depend on order, so the ring is read from slot 0.
    double sum = 0, worst = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += recent_[i];
        worst = std::max<double>(worst, recent_[i]);
    }
    char text[256];
    // SIM and DRAW cover the whole run, unlike the frame times.
    std::snprintf(text, sizeof text, "FRAME %.0f US  WORST %.0f US\nSIM %.0f%%  DRAW %.0f%%\nCALLS %d  TRIS %d\nMEM %.0f MIB",
                  n ? sum / n : 0.0, worst, 100 * SimulationShare(), 100 * RenderShare(), lastRender_.drawCalls,
                  lastRender_.triangles, PeakMemoryMiB());
    return text;
}

}  // namespace app
