// Everyone who moves, followed at once: the detector and the tracks of each frame read, on a
// thread of their own, and the tracks written in MOTChallenge's format.

#ifndef TIRN_VIDEO_EVERYONE_HPP
#define TIRN_VIDEO_EVERYONE_HPP

#include <future>
#include <memory>
#include <opencv2/core.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "threads/task_thread.hpp"
#include "tracking/rows_file.hpp"

namespace app {

/// What the tracks show of one track after a frame.
struct TrackView {
    int id = 0;
    bool chosen = false;             ///< the one the user chose
    cv::Rect2d box;                  ///< in the video's own pixels
    bool seen = false;               ///< matched in this frame (else carried by its prediction)
    std::vector<cv::Point2d> trail;  ///< its last centres, oldest first, in the video's pixels
};

struct EveryoneWork;  // the detector and the tracks, the thread's alone

/// Following the chosen one alone (neither shown nor written), the detector looks for people
/// in the whole picture once in this many ms of video, and round the chosen one in the
/// frames between: a video of 60 frames a second costs about what one of 10 does.
const double WHOLE_SEARCH_MS = 100.0;

/// What became of the chosen track in a frame.
struct ChosenSighting {
    bool ran = false;    ///< the tracks took a frame: the rest tells what they made of it
    bool kept = false;   ///< the chosen track is still kept (seen, or lost for not too long)
    bool seen = false;   ///< seen in that frame, by a detection or by the cue
    bool byCue = false;  ///< seen by the cue alone
    cv::Rect2d box;      ///< its box, in the pixels of the frames handed over
};

/// The tracking room's record of everyone followed.
struct EveryoneState {
    bool shown = false;  ///< "Follow everyone": every confirmed track is drawn
    /// The follow of the chosen one runs on the tracks (the recovery is on): they run even
    /// when neither shown nor written.
    bool chosenFollow = false;
    cv::Size videoSize;             ///< the video's own size, which the boxes are in
    cv::Size frameSize;             ///< the size of the frames handed over
    std::vector<TrackView> tracks;  ///< the confirmed tracks after the last frame finished
    RowsFile file;                  ///< --tracks; its `out` is null when none is written
    std::shared_ptr<EveryoneWork> work;
    std::unique_ptr<TaskThread> thread;
    std::future<void> pending;
    int pendingFrame = -1;  ///< the frame last handed over (-1 before the first)
    double pendingTimeMs = 0.0;
    double searchedWholeMs = -WHOLE_SEARCH_MS;  ///< the last frame searched whole, its time
    double releasedMs = -1e9;  ///< the frame after whose search free memory was given back
};

/// Whether the tracks run: shown, written, or the chosen one's follow.
bool everyoneRuns(const EveryoneState& everyone);

/// The size the detector and the tracks work at, for a video of size `video` read into
/// frames of size `frame`: the video's own, as the detector's sizes expect (its smallest
/// person about 64 pixels high), unless it holds more pixels than the frames; then the
/// video's shape with as many pixels as the frames (1920x1080 and 3840x2160 are followed at
/// 960x540, the size their motion is known at), and people under about 64 pixels high there
/// are not found. The boxes shown and written are in the video's own pixels whatever the
/// size.
cv::Size tracksSize(cv::Size video, cv::Size frame);

/// Opens `path` for the tracks, the box of every confirmed track seen in each frame read,
/// in MOTChallenge's format: `frame,id,bb_left,bb_top,bb_width,bb_height,conf,-1,-1,-1`, the
/// frame counted from 1, the box in the video's own pixels. A frame's rows are written
/// together, flushed, the first time it is played (a RowsFile: each frame once, in
/// increasing order, and a full disk ends the file on its last whole frame). False, with the
/// reason in `why`, when it cannot be written.
bool openTracksFile(EveryoneState& everyone, const std::string& path, std::string& why);

/// The row of `track` in frame `frameIndex` (from 0) in MOTChallenge's format, without its
/// line end: the frame counted from 1, the box to a tenth of a pixel, confidence 1.
std::string motRow(int frameIndex, const TrackView& track);

/// Hands frame `frameIndex` (from 0; at working size, as read) and what moves in it
/// (`motion`, at the same size; copied) to the tracks' thread, when they run. `frame` is
/// the thread's as it stands, not copied: a copy nothing writes to again, which the
/// tracker's thread may read too. A frame that is not the one after the frame handed over
/// before (a seek, a rewind, the same frame again in a drag of the position, frames read
/// while the tracks did not run) is a jump in the video (Tracks::jumped): only the chosen
/// track goes on across it.
void startEveryone(EveryoneState& everyone, const cv::Mat& frame, const cv::Mat& motion,
                   int frameIndex, double timeMs);

/// Takes the tracks of the frame handed over, if any, gives the chosen track the cue
/// `cueBox` when `cueFound` (Tracks::cue; in the pixels of the frames handed over), and
/// writes their rows. Says what became of the chosen track.
ChosenSighting finishEveryone(EveryoneState& everyone, bool cueFound = false,
                              const cv::Rect2d& cueBox = cv::Rect2d());

/// Makes the track `box` lies on the chosen one, or starts one there (Tracks::choose), in
/// `frame` (at the size of the frames handed over), at `timeMs`: the tracks take the frame
/// handed over first, if any. Returns the chosen track's id.
int chooseInEveryone(EveryoneState& everyone, const cv::Mat& frame, const cv::Rect2d& box,
                     double timeMs);

/// Forgets the choice, and the tracks run only when shown or written.
void forgetChosen(EveryoneState& everyone);

}  // namespace app

#endif  // TIRN_VIDEO_EVERYONE_HPP
