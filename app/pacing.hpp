// Wall-clock pacing of the frame loop's key wait.

#ifndef TIRN_VIDEO_PACING_HPP
#define TIRN_VIDEO_PACING_HPP

namespace app {

/// Full passes per frame read at `fps`: the pacing counter reads a frame every
/// (1000 / fps) / 10 + 1 passes, in integer division.
int passesPerFrame(int fps);

/// How far behind its schedule the loop may fall and still catch up, in ms.
const double MAX_CATCH_UP_MS = 250.0;

/// The key wait of one pass and the due time of the next.
struct PaceStep {
    int waitMs;        ///< how long the pass's key wait lasts, at least 1
    double nextDueMs;  ///< when the next pass's key wait should end
    bool late;         ///< the wait is overdue: a pass catching up need not wait at all
};

/// Spreads one frame period evenly over the passes that read one frame, so the video plays
/// at `fps` whatever a pass costs: the key wait lasts until `dueMs`, at least 1 ms. A pass
/// that ran long is made up by the shorter waits after it; more than MAX_CATCH_UP_MS or one
/// frame period behind, whichever is longer (or with no due time yet, `dueMs` 0), the
/// schedule restarts from `nowMs`.
/// `fps` must be at least 1.
PaceStep paceStep(double nowMs, double dueMs, int fps);

}  // namespace app

#endif  // TIRN_VIDEO_PACING_HPP
