// The track log: one CSV row per frame played while a tracker runs, each frame once.

#ifndef TIRN_VIDEO_TRACK_LOG_HPP
#define TIRN_VIDEO_TRACK_LOG_HPP

#include <string>

#include "tracking/tracking_state.hpp"

namespace app {

/// The track log's first line: its columns.
const char* const TRACK_LOG_HEADER = "frame,time_s,tracker,state,x,y,width,height,update_ms";

/// Opens `path` for the track log and writes its header: from then on every frame read
/// while a tracker runs (following or lost) adds one row, flushed at once, the first time it
/// is played (a RowsFile: a frame at most once, in increasing order). False, with the reason
/// in `why`, when the file cannot be written.
bool openTrackLog(TrackingState& tracking, const std::string& path, std::string& why);

/// Writes the row of frame `frame` (counted from 0) at `timeMs` in the video, when a log is
/// open and the frame is later than every one logged; flushed, so that a crash or a kill
/// loses at most the row being written. A row that cannot be written in full (a full disk)
/// is taken back and stops the log with a line on standard error naming the file and the
/// reason, and sets `log.failed`.
void logTrackRow(TrackingState& tracking, int frame, double timeMs);

}  // namespace app

#endif  // TIRN_VIDEO_TRACK_LOG_HPP
