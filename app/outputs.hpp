// The files a run writes, checked against the video played and each other before any opens.

#ifndef TIRN_VIDEO_OUTPUTS_HPP
#define TIRN_VIDEO_OUTPUTS_HPP

#include <string>
#include <vector>

namespace app {

/// What a file written by the run holds.
enum class OutputKind {
    Recording,  ///< --record: a video
    TrackLog,   ///< --track-log: the CSV track log
    Picture,    ///< --save-frame: a picture
};

/// One file the run will write, and the option that named it.
struct Output {
    std::string option;
    std::string path;
    OutputKind kind;
};

/// Why the outputs cannot be written as asked, or empty when they can: an output that is the
/// video played (`video`; empty for a camera) or another output, whatever `overwrite` says;
/// without `overwrite`, an existing file with content that is not of the output's kind (a
/// video named as the track log, say). Devices and other special files are left to the
/// writers. Nothing is opened for writing.
std::string outputConflict(const std::vector<Output>& outputs, const std::string& video,
                           bool overwrite);

}  // namespace app

#endif  // TIRN_VIDEO_OUTPUTS_HPP
