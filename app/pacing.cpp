#include "pacing.hpp"

#include <algorithm>
#include <cmath>

namespace app {

int passesPerFrame(int fps) {
    return 1000 / fps / 10 + 1;
}

PaceStep paceStep(double nowMs, double dueMs, int fps) {
    const double framePeriodMs = 1000.0 / fps;
    const double passPeriodMs = framePeriodMs / passesPerFrame(fps);
    // A short stall (the machine busy elsewhere) is made up; a long one would turn into a
    // burst of fast frames, so the schedule starts again from now.
    const double catchUpMs = std::max(framePeriodMs, MAX_CATCH_UP_MS);
    if (dueMs <= 0.0 || nowMs - dueMs > catchUpMs) dueMs = nowMs;
    const int waitMs = std::max(1, static_cast<int>(std::ceil(dueMs - nowMs)));
    return {waitMs, dueMs + passPeriodMs, nowMs > dueMs};
}

}  // namespace app
