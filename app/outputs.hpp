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
    Tracks,     ///< --tracks: everyone's tracks, in MOTChallenge's format
};

/// One file the run will write, and the option that named it.
struct Output {
    std::string option;
    std::string path;
    OutputKind kind;
};

/// Why the outputs cannot be written as asked, or empty when they can, found before any is
/// opened: an output that is any file the video played may read (`video`, however it is
/// named: see videoFiles; empty for a camera) or another output, whatever `overwrite` says;
/// any output but /dev/null where the video's name reads files it does not tell; a recording whose
/// name ends in no extension recorded to; a pipe, a device or a socket (they would hold the window
/// or the end of the run), except /dev/null; without `overwrite`, an existing file with content
/// that is not of the output's kind (a video named as the track log, say). These are
/// mistakes of the command line.
std::string outputConflict(const std::vector<Output>& outputs, const std::string& video,
                           bool overwrite);

/// Why `output` cannot be written, or empty when it can, found without opening it: it is a
/// folder, its folder is missing or not writable, it exists and is not writable, or (a
/// recording) the encoder is not on PATH.
std::string outputProblem(const Output& output);

/// Holds a lock on the recording and the track log while the run writes them, so that two
/// runs never write one file: a second run that names a file a first one holds is refused.
/// (A picture is written whole at the end, by a rename, and needs none.) Locking creates a
/// file that is missing (empty); one created by a run that is then refused is removed again.
class OutputLocks {
  public:
    OutputLocks() = default;
    ~OutputLocks();
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;

    /// Locks every output; on the first that cannot be locked, releases the others, removes
    /// the files it created and returns why. Empty when all are held.
    std::string lock(const std::vector<Output>& outputs);

    /// Removes the files lock() created and releases every lock (a run refused after them).
    void abandon();

  private:
    struct Held {
        std::string path;
        int fd;
        bool created;
    };
    std::vector<Held> held_;
};

}  // namespace app

#endif  // TIRN_VIDEO_OUTPUTS_HPP
