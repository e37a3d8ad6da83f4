/*
 * Formats the tracker's current state as one CSV line and hands it to the rows file in
 * `tracking.log`, which decides whether the frame is taken.
 */
#include "tracking/track_log.hpp"

#include <cstdio>

#include "tracking/follow.hpp"

namespace app {

bool openTrackLog(TrackingState& tracking, const std::string& path, std::string& why) {
    return openRowsFile(tracking.log, path, "track log", std::string(TRACK_LOG_HEADER) + "\n", why);
}

void logTrackRow(TrackingState& tracking, int frame, double timeMs) {
    // Checked before formatting, to spare the work on a replayed frame.
    if (!takesFrame(tracking.log, frame)) return;
    char row[256];
    // A `timeMs` of 1500 is written as 1.500.
    std::snprintf(row, sizeof row, "%d,%.3f,%s,%s,%.1f,%.1f,%.1f,%.1f,%.3f\n", frame,
                  timeMs / 1000.0, tracking.trackerType.c_str(), trackStateName(tracking),
                  tracking.bbox.x, tracking.bbox.y, tracking.bbox.width, tracking.bbox.height,
                  tracking.updateMs);
    writeFrameRows(tracking.log, frame, row);
}

}  // namespace app
