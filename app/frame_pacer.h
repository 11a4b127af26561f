#pragma once
// Real time into whole world frames. A window measures how long each pass of
// its loop took; the world must still run fixed frames (the nitro meter and the
// menu's scroll count frames), so that a window at 500 Hz, 144 Hz or 30 Hz
// steps the same world as a headless run.
// A stall (a dragged window, a slow disk) drops its backlog beyond a few
// frames instead of racing to catch up.

namespace app {

class FramePacer {
public:
    /// Frames of `frameSeconds` each (> 0); at most `maxFrames` (≥ 1) run in one pass.
    FramePacer(double frameSeconds, int maxFrames);

    /// Adds `realSeconds` of real time since the last call and returns how many
    /// frames are due now, 0 … maxFrames; time beyond those is dropped.
    /// Negative or non-finite time counts as none.
    int Advance(double realSeconds);
    /// Real seconds until the next frame is due, 0 when one is due already.
    double TimeToNextFrame() const;
    /// Forgets the time gathered so far (after a wait that must not count).
    void Reset() { pending_ = 0; }

    double FrameSeconds() const { return frameSeconds_; }

private:
    double frameSeconds_;
    int maxFrames_;
    /// Real time gathered and not yet run as frames, 0 … one frame.
    double pending_ = 0;
};

}  // namespace app
