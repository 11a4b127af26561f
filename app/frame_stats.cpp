#include "frame_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace app {

FrameStats::FrameStats() { samples_.reserve(1 << 16); }

void FrameStats::Add(double frameSeconds, double renderSeconds) {
    samples_.push_back(static_cast<float>(frameSeconds * 1e6));
    total_ += frameSeconds;
    render_ += std::min(renderSeconds, frameSeconds);
}

double FrameStats::MeanMicros() const { return samples_.empty() ? 0 : total_ * 1e6 / samples_.size(); }

double FrameStats::PercentileMicros(double percent) const {
    if (samples_.empty()) return 0;
    std::vector<float> sorted = samples_;
    const size_t rank =
        std::min(sorted.size() - 1, static_cast<size_t>(std::clamp(percent, 0.0, 100.0) / 100 * sorted.size()));
    std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.end());
    return sorted[rank];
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
                  PercentileMicros(90), PercentileMicros(99), 100 * SimulationShare(), 100 * RenderShare(), lastRender_.drawCalls,
                  lastRender_.triangles, rendered ? "" : " (headless: nothing drawn)", PeakMemoryMiB());
    return text;
}

std::string FrameStats::OverlayText() const {
    // The recent frames only: the overlay follows what is on screen now.
    const size_t n = std::min(samples_.size(), kRecent);
    double sum = 0, worst = 0;
    for (size_t i = samples_.size() - n; i < samples_.size(); ++i) {
        sum += samples_[i];
        worst = std::max<double>(worst, samples_[i]);
    }
    char text[256];
    std::snprintf(text, sizeof text, "FRAME %.0f US  WORST %.0f US\nSIM %.0f%%  DRAW %.0f%%\nCALLS %d  TRIS %d\nMEM %.0f MIB",
                  n ? sum / n : 0.0, worst, 100 * SimulationShare(), 100 * RenderShare(), lastRender_.drawCalls,
                  lastRender_.triangles, PeakMemoryMiB());
    return text;
}

}  // namespace app
