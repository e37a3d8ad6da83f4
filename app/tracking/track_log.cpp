#include "tracking/track_log.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace app {

bool openTrackLog(TrackingState& tracking, const std::string& path, std::string& why) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!file->is_open()) {
        why = std::strerror(errno);
        return false;
    }
    *file << TRACK_LOG_HEADER << std::endl;
    if (!*file) {
        why = "cannot write to it";
        return false;
    }
    tracking.log = file;
    return true;
}

void logTrackRow(const TrackingState& tracking, int frame, double timeMs) {
    if (!tracking.log) return;
    char row[256];
    std::snprintf(row, sizeof row, "%d,%.3f,%s,%s,%.1f,%.1f,%.1f,%.1f,%.3f", frame, timeMs / 1000.0,
                  tracking.trackerType.c_str(), phaseName(tracking.phase), tracking.bbox.x,
                  tracking.bbox.y, tracking.bbox.width, tracking.bbox.height, tracking.updateMs);
    *tracking.log << row << std::endl;
}

}  // namespace app
