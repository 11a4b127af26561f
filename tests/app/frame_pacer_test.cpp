// Real time into world frames: whatever the display's rate, two seconds of
// real time are 120 frames of 1/60 s, and a stall never makes the world run fast.

#include "frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kMaxFrames = 4;

struct RateCase {
    const char* what;
    double passSeconds;  ///< real time of one pass of the window's loop
    int mostPerPass;     ///< frames any one pass may run
};

TEST(FramePacer, TwoSecondsAreOneHundredTwentyFramesAtAnyDisplayRate) {
    const RateCase cases[] = {
        {"500 Hz, no vsync", 1.0 / 500, 1},
        {"60 Hz", 1.0 / 60, 1},
        {"144 Hz phone", 1.0 / 144, 1},
        {"120 Hz phone", 1.0 / 120, 1},
        {"30 Hz, a slow machine", 1.0 / 30, 2},
        {"a clock a hair short of 60 Hz", 0.016666, 1},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        app::FramePacer pacer(kFrame, kMaxFrames);
        const int passes = static_cast<int>(std::lround(2.0 / c.passSeconds));
        int frames = 0, most = 0;
        for (int i = 0; i < passes; ++i) {
            const int now = pacer.Advance(c.passSeconds);
            frames += now;
            most = std::max(most, now);
        }
        EXPECT_NEAR(frames, 120, 1);
        EXPECT_LE(most, c.mostPerPass);
    }
}

TEST(FramePacer, AStallDropsItsBacklogInsteadOfRacingToCatchUp) {
    app::FramePacer pacer(kFrame, kMaxFrames);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(pacer.Advance(kFrame), 1);
    EXPECT_EQ(pacer.Advance(2.0), kMaxFrames);
    // The next passes run at the display's pace again, not the 116 frames the stall held.
    int after = 0;
    for (int i = 0; i < 60; ++i) after += pacer.Advance(kFrame);
    EXPECT_NEAR(after, 60, 1);
}

TEST(FramePacer, ShortPassesWaitForTheirFrame) {
    app::FramePacer pacer(kFrame, kMaxFrames);
    EXPECT_EQ(pacer.Advance(0), 0);
    EXPECT_NEAR(pacer.TimeToNextFrame(), kFrame, 1e-9);
    EXPECT_EQ(pacer.Advance(0.010), 0);
    EXPECT_NEAR(pacer.TimeToNextFrame(), kFrame - 0.010, 1e-9);
    EXPECT_EQ(pacer.Advance(pacer.TimeToNextFrame()), 1);
}

TEST(FramePacer, BrokenClockReadingsCountAsNoTime) {
    const double readings[] = {-1.0, -0.016, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double reading : readings) {
        SCOPED_TRACE(std::to_string(reading));
        app::FramePacer pacer(kFrame, kMaxFrames);
        EXPECT_EQ(pacer.Advance(reading), 0);
        EXPECT_NEAR(pacer.TimeToNextFrame(), kFrame, 1e-9);
        EXPECT_EQ(pacer.Advance(kFrame), 1);
    }
}

}  // namespace
