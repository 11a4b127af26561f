// The --stats figures: percentiles from the binned frame times match the
// sorted times they stand for, the mean is exact, and the overlay follows
// the last frames only.

#include "frame_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int frames;
    // std::function lets lambdas of different types share one table.
    std::function<double(int)> micros;  // frame i's time
};

TEST(FrameStats, PercentilesComeWithinHalfAPercentOfTheSortedTimes) {
    // In the second case every 50th frame is slow, 100 of 5000. Sorted, they begin at index 4900,
    // so the 90th percentile (index 4500) is a fast frame and the 99th (index 4950) a slow one.
    const Case cases[] = {
        {"even spread", 1000, [](int i) { return 10.0 + i; }},
        {"a few slow frames", 5000, [](int i) { return i % 50 == 0 ? 4000.0 : 30.0 + i % 7; }},
        {"one frame", 1, [](int) { return 16667.0; }},
        {"sub-microsecond frames", 300, [](int i) { return 0.3 + 0.001 * i; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::FrameStats stats;
        std::vector<double> times;
        double sum = 0;
        for (int i = 0; i < c.frames; ++i) {
            times.push_back(c.micros(i));
            sum += times.back();
            // Add takes seconds, while the table and the results are in microseconds.
            stats.Add(times.back() * 1e-6, 0);
        }
        std::sort(times.begin(), times.end());
        EXPECT_EQ(stats.Frames(), static_cast<uint64_t>(c.frames));
        EXPECT_NEAR(stats.MeanMicros(), sum / c.frames, 1e-6 * sum / c.frames);
        for (double percent : {0.0, 50.0, 90.0, 99.0, 100.0}) {
            // With 1000 frames, 50 percent gives index 500; 100 percent would give 1000, one past
            // the end, and is held to 999.
            const size_t rank = std::min(times.size() - 1, static_cast<size_t>(percent / 100 * times.size()));
            EXPECT_NEAR(stats.PercentileMicros(percent), times[rank], 0.005 * times[rank]) << percent;
        }
    }
}

TEST(FrameStats, TimesOutOfRangeLandInTheEndBins) {
    app::FrameStats stats;
    EXPECT_EQ(stats.PercentileMicros(50), 0) << "no frames yet";
    stats.Add(0, 0);
    stats.Add(100, 0);  // a stall of 100 s
    EXPECT_LT(stats.PercentileMicros(0), 0.11);
    EXPECT_GT(stats.PercentileMicros(100), 1e7);
    // The mean of 0 and 100 s is 50 s, so it uses the real times even where the bins cannot hold
    // them.
    EXPECT_NEAR(stats.MeanMicros(), 50e6, 1);
}

TEST(FrameStats, TheOverlayShowsTheLastSecondAndTheSharesTheWholeRun) {
    app::FrameStats stats;
    // These thousand frames must have left the overlay's window: averaged over the whole run, the
    // frame time would be about 123 us, not 500.
    for (int i = 0; i < 1000; ++i) stats.Add(100e-6, 0);
    for (int i = 0; i < 60; ++i) stats.Add(500e-6, 400e-6);
    const std::string text = stats.OverlayText();
    EXPECT_NE(text.find("FRAME 500 US  WORST 500 US"), std::string::npos) << text;
    // 60 × 400 us of drawing in 100 ms + 30 ms of frames.
    EXPECT_NEAR(stats.RenderShare(), 0.024 / 0.13, 1e-9);
    EXPECT_NEAR(stats.SimulationShare() + stats.RenderShare(), 1, 1e-12);
}

}  // namespace
