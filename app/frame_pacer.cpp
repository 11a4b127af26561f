#include "frame_pacer.h"

#include <cassert>
#include <cmath>

namespace app {

namespace {

// Real clocks land a hair short of a whole frame (16.6666 ms for 1/60 s);
// such a pass still runs its frame, and the remainder carries over.
constexpr double kSlackFraction = 1e-3;

}  // namespace

FramePacer::FramePacer(double frameSeconds, int maxFrames) : frameSeconds_(frameSeconds), maxFrames_(maxFrames) {
    assert(frameSeconds > 0 && maxFrames >= 1);
}

int FramePacer::Advance(double realSeconds) {
    if (std::isfinite(realSeconds) && realSeconds > 0) pending_ += realSeconds;
    const double slack = frameSeconds_ * kSlackFraction;
    int frames = 0;
    while (frames < maxFrames_ && pending_ + slack >= frameSeconds_) {
        pending_ -= frameSeconds_;
        ++frames;
    }
    // The backlog beyond this pass's frames is dropped: after a stall the
    // world goes on from where it stood, not faster.
    if (pending_ < 0 || frames == maxFrames_) pending_ = std::fmin(std::fmax(pending_, 0.0), frameSeconds_ - slack);
    return frames;
}

double FramePacer::TimeToNextFrame() const {
    const double left = frameSeconds_ - pending_;
    return left > 0 ? left : 0;
}

}  // namespace app
