// The loop's one clock: when the next frame is due, by the video's own frame times.

#ifndef TIRN_VIDEO_CLOCK_HPP
#define TIRN_VIDEO_CLOCK_HPP

namespace app {

/// Longest key wait of a pass, in ms: the window handles its events at least this often.
const int MAX_PASS_WAIT_MS = 10;

/// How far behind its frames the clock may fall and still catch up, in ms.
const double MAX_CATCH_UP_MS = 250.0;

/// A jump in the frame times longer than this (or backwards) is a seek or a rewind, in ms.
const double MAX_FRAME_GAP_MS = 1000.0;

/// Plays frames at their times in the video, sped up or slowed down by a factor: frame times
/// map to the wall clock from an anchor, the first frame read after a start, a jump in the
/// frame times, a change of speed or a stall longer than MAX_CATCH_UP_MS (or one frame).
/// A frame's due time is the wall time of the frame before plus that frame's length: its own
/// length where the source knows it (the time of the frame after it, from the container),
/// else the difference of the times of the two frames before, or the nominal period for the
/// first. Errors never add up,
/// since each due time is taken from the anchor. All times in ms.
class PlaybackClock {
  public:
    /// Whether a frame is due at `nowMs`: at once until the first frame is read.
    bool frameDue(double nowMs) const;

    /// A frame of time `frameMs` in the video was read at `nowMs`, to be played at `speed`
    /// (1 for the video's own pace); `periodMs` is the video's nominal frame length, and
    /// `lengthMs` the frame's own when known (0 when not).
    void frameRead(double nowMs, double frameMs, double speed, double periodMs,
                   double lengthMs = 0.0);

    /// Nothing could be read at `nowMs`: the next read is due `periodMs` later.
    void readFailed(double nowMs, double periodMs);

    /// Playing starts again: the next frame is due at once and anchors the clock.
    void restart();

    /// How long a pass at `nowMs` may wait for input: until the next frame is due, at most
    /// MAX_PASS_WAIT_MS, at least 1; 0 when the frame is overdue (catching up). With nothing
    /// to play (`playing` false), MAX_PASS_WAIT_MS.
    int waitMs(double nowMs, bool playing) const;

    /// When the next frame is due.
    double dueMs() const { return dueMs_; }

  private:
    bool anchored_ = false;
    double anchorWallMs_ = 0.0;
    double anchorFrameMs_ = 0.0;
    double speed_ = 1.0;
    double lastFrameMs_ = 0.0;
    double dueMs_ = 0.0;
};

}  // namespace app

#endif  // TIRN_VIDEO_CLOCK_HPP
