// A text output written in whole rows, a frame's rows at a time: the track log and the tracks
// of everyone.

#ifndef TIRN_VIDEO_ROWS_FILE_HPP
#define TIRN_VIDEO_ROWS_FILE_HPP

#include <memory>
#include <ostream>
#include <string>

namespace app {

/// A file that holds each frame of the video once, in increasing order: a frame's rows are
/// written the first time it is played, and only when it is later than every frame written
/// before, so a seek back or a rewind writes nothing until the video passes the last frame
/// written, and a seek forward skips frames.
struct RowsFile {
    std::shared_ptr<std::ostream> out;  ///< null when none is written, or once it stopped
    std::string path;
    std::string what;     ///< what it holds, as its error line names it ("track log")
    long bytes = 0;       ///< of the header and the frames written in full
    int lastFrame = -1;   ///< the last frame written, counted from 0; -1 before the first
    bool failed = false;  ///< a write failed: the file stopped at its last whole frame
};

/// Opens `path` anew for `what` and writes `header` (whole rows; empty for none). False, with
/// the reason in `why`, when it cannot be written.
bool openRowsFile(RowsFile& file, const std::string& path, const std::string& what,
                  const std::string& header, std::string& why);

/// Whether frame `frame` (from 0) is to be written: the file is open and the frame is later
/// than every frame written.
bool takesFrame(const RowsFile& file, int frame);

/// Writes `rows`, the whole rows of frame `frame` (each with its line end; empty when the
/// frame has none), when the file takes that frame; flushed, so that a crash or a kill loses
/// at most the frame being written. Rows that cannot be written in full (a full disk) are
/// taken back: the file ends on its last whole frame and stops, with a line on standard
/// error naming it and the reason, and `failed` is set.
void writeFrameRows(RowsFile& file, int frame, const std::string& rows);

}  // namespace app

#endif  // TIRN_VIDEO_ROWS_FILE_HPP
