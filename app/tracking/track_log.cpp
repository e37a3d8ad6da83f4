/*
 * Writes the tracking state to a CSV file, one flushed line at a time, while `logBytes` counts the
 * bytes of complete lines. That count is the length the file is cut back to when a write fails, so
 * it must grow only after a successful flush.
 */
#include "tracking/track_log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tracking/follow.hpp"

namespace app {

bool openTrackLog(TrackingState& tracking, const std::string& path, std::string& why) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!file->is_open()) {
        why = std::strerror(errno);
        return false;
    }
    *file << TRACK_LOG_HEADER << std::endl;
    // `std::endl` has flushed, so a full disk shows here, before `tracking` is changed.
    if (!*file) {
        why = "cannot write to it";
        return false;
    }
    tracking.log = file;
    tracking.logPath = path;
    // The 1 is the newline: a header of 53 characters counts as 54 bytes.
    tracking.logBytes = static_cast<long>(std::strlen(TRACK_LOG_HEADER)) + 1;
    tracking.logFailed = false;
    return true;
}

void logTrackRow(TrackingState& tracking, int frame, double timeMs) {
    if (!tracking.log) return;
    char row[256];
    const int length = std::snprintf(row, sizeof row, "%d,%.3f,%s,%s,%.1f,%.1f,%.1f,%.1f,%.3f",
                                     frame, timeMs / 1000.0, tracking.trackerType.c_str(),
                                     trackStateName(tracking), tracking.bbox.x, tracking.bbox.y,
                                     tracking.bbox.width, tracking.bbox.height, tracking.updateMs);
    // Cleared so that an older error is not reported as this write's reason.
    errno = 0;
    *tracking.log << row << std::endl;
    if (*tracking.log) {
        tracking.logBytes += length + 1;
        return;
    }
    std::fprintf(stderr, "tirn-video: cannot write track log: %s: %s\n", tracking.logPath.c_str(),
                 errno != 0 ? std::strerror(errno) : "write failed");
    // Released before the cut, so closing the stream cannot add buffered bytes after it; later
    // calls return at once.
    tracking.log.reset();
    tracking.logFailed = true;
    // A row cut short is taken back: the log ends on its last complete row (a device, which
    // cannot be cut, keeps what it took).
    const int cut = truncate(tracking.logPath.c_str(), tracking.logBytes);
    static_cast<void>(cut);
}

}  // namespace app
