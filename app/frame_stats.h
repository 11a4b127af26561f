#pragma once
// The run's frame figures for --stats: frame times, the simulation's and the
// renderer's share, what the last frame drew and the peak memory.

#include <engine/window.h>

#include <array>
#include <cstdint>
#include <string>

namespace app {

/// Counts each frame's time into bins 1 % wide, so its memory stays the same
/// however long the run (percentiles come within half a percent); reads the
/// process's peak memory when the summary is made.
class FrameStats {
public:
    /// One frame: `frameSeconds` for the whole world frame, of which
    /// `renderSeconds` went to drawing (0 headless); real seconds.
    void Add(double frameSeconds, double renderSeconds);
    /// What the last drawn frame drew (kept until the next call).
    void SetLastRender(const engine::RenderStats& stats) { lastRender_ = stats; }

    uint64_t Frames() const { return frames_; }
    /// Mean (exact) and percentile (0 … 100; the middle of its bin) of the
    /// frame times, microseconds; 0 without frames.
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
    // Bin i holds the times from kFirstBin × kBinRatio^i up; the first one
    // everything shorter, the last one everything longer (some 16 s).
    static constexpr double kFirstBinMicros = 0.1;
    static constexpr double kBinRatio = 1.01;
    static constexpr int kBins = 1900;
    static int BinOf(double micros);

    std::array<uint32_t, kBins> bins_{};
    uint64_t frames_ = 0;
    double total_ = 0, render_ = 0;
    engine::RenderStats lastRender_{};
    // The overlay shows the figures of the last second or so, not the whole run.
    static constexpr size_t kRecent = 60;
    std::array<float, kRecent> recent_{};  // microseconds, a ring
};

}  // namespace app
