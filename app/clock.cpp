#include "clock.hpp"

#include <algorithm>
#include <cmath>

namespace app {

bool PlaybackClock::frameDue(double nowMs) const {
    return nowMs >= dueMs_;
}

void PlaybackClock::frameRead(double nowMs, double frameMs, double speed, double periodMs,
                              double ownLengthMs) {
    const double gap = frameMs - lastFrameMs_;
    const bool jumped = gap <= 0.0 || gap > std::max(MAX_FRAME_GAP_MS, 4.0 * periodMs);
    // A short stall (the machine busy elsewhere) is made up; a long one would turn into a
    // burst of fast frames, so the clock starts again from now.
    const bool stalled = nowMs - dueMs_ > std::max(MAX_CATCH_UP_MS, periodMs / speed);
    const double lengthMs = ownLengthMs > 0.0 ? ownLengthMs : anchored_ && !jumped ? gap : periodMs;
    if (!anchored_ || jumped || stalled || speed != speed_) {
        anchored_ = true;
        anchorWallMs_ = nowMs;
        anchorFrameMs_ = frameMs;
        speed_ = speed;
    }
    lastFrameMs_ = frameMs;
    dueMs_ = anchorWallMs_ + (frameMs - anchorFrameMs_ + lengthMs) / speed_;
}

void PlaybackClock::readFailed(double nowMs, double periodMs) {
    anchored_ = false;
    dueMs_ = nowMs + periodMs;
}

void PlaybackClock::restart() {
    anchored_ = false;
    dueMs_ = 0.0;
}

int PlaybackClock::waitMs(double nowMs, bool playing) const {
    if (!playing) return MAX_PASS_WAIT_MS;
    if (nowMs >= dueMs_) return 0;
    return std::min(MAX_PASS_WAIT_MS, std::max(1, static_cast<int>(std::ceil(dueMs_ - nowMs))));
}

}  // namespace app
