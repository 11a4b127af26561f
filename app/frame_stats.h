#pragma once
// The run's frame figures for --stats: frame times, the simulation's and the
// renderer's share, what the last frame drew and the peak memory.

#include <engine/window.h>

#include <cstdint>
#include <string>
#include <vector>

namespace app {

/// Collects one sample per frame without allocating in the steady state
/// (the sample buffer doubles now and then); reads the process's peak memory
/// when the summary is made.
class FrameStats {
public:
    FrameStats();

    /// One frame: `frameSeconds` for the whole world frame, of which
    /// `renderSeconds` went to drawing (0 headless); real seconds.
    void Add(double frameSeconds, double renderSeconds);
    /// What the last drawn frame drew (kept until the next call).
    void SetLastRender(const engine::RenderStats& stats) { lastRender_ = stats; }

    uint64_t Frames() const { return static_cast<uint64_t>(samples_.size()); }
    /// Mean and percentile (0 … 100) of the frame times, microseconds; 0 without frames.
    double MeanMicros() const;
    double PercentileMicros(double percent) const;
    /// Share of the frame time spent in the simulation and in drawing, 0 … 1.
    double SimulationShare() const;
    double RenderShare() const;
    const engine::RenderStats& LastRender() const { return lastRender_; }
    /// Peak resident memory of the process so far, mebibytes (0 where it cannot be read).
    static double PeakMemoryMiB();

    /// The summary lines `--stats` prints; `rendered` says whether a window drew.
    std::string Summary(bool rendered) const;
    /// The same figures in a few short lines for the in-window overlay.
    std::string OverlayText() const;

private:
    std::vector<float> samples_;  // microseconds
    double total_ = 0, render_ = 0;
    engine::RenderStats lastRender_{};
    // The overlay shows the figures of the last second or so, not the whole run.
    static constexpr size_t kRecent = 60;
};

}  // namespace app
