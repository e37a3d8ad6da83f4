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

namespace app {

/// What the tracks show of one track after a frame.
struct TrackView {
    int id = 0;
    cv::Rect2d box;                  ///< in the video's own pixels
    bool seen = false;               ///< matched in this frame (else carried by its prediction)
    std::vector<cv::Point2d> trail;  ///< its last centres, oldest first, in the video's pixels
};

struct EveryoneWork;  // the detector and the tracks, the thread's alone

/// The tracking room's record of everyone followed.
struct EveryoneState {
    bool shown = false;                  ///< "Follow everyone": every confirmed track is drawn
    cv::Size videoSize;                  ///< the video's own size, which the boxes are in
    std::vector<TrackView> tracks;       ///< the confirmed tracks after the last frame finished
    std::shared_ptr<std::ostream> file;  ///< --tracks; null when none is written
    std::string path;
    bool fileFailed = false;  ///< a row could not be written: the file stopped there
    std::shared_ptr<EveryoneWork> work;
    std::unique_ptr<TaskThread> thread;
    std::future<std::vector<TrackView>> pending;
    int pendingFrame = 0;
};

/// Whether the tracks run: shown, or written.
bool everyoneRuns(const EveryoneState& everyone);

/// Opens `path` for the tracks, every confirmed track's box in every frame read, in
/// MOTChallenge's format: `frame,id,bb_left,bb_top,bb_width,bb_height,conf,-1,-1,-1`, the
/// frame counted from 1, the box in the video's own pixels, each row flushed as it is
/// written. False, with the reason in `why`, when it cannot be written.
bool openTracksFile(EveryoneState& everyone, const std::string& path, std::string& why);

/// Hands frame `frameIndex` (from 0; at working size, as read) and what moves in it
/// (`motion`, at the same size) to the tracks' thread, when they run.
void startEveryone(EveryoneState& everyone, const cv::Mat& frame, const cv::Mat& motion,
                   int frameIndex, double timeMs);

/// Takes the tracks of the frame handed over, if any, and writes their rows.
void finishEveryone(EveryoneState& everyone);

}  // namespace app

#endif  // TIRN_VIDEO_EVERYONE_HPP
