// A tracker's life: started on a box, its updates handed to a thread of their own, stopped.

#ifndef TIRN_VIDEO_FOLLOW_HPP
#define TIRN_VIDEO_FOLLOW_HPP

#include <opencv2/core.hpp>
#include <string>

#include "tracking/tracking_state.hpp"

namespace app {

/// Smallest selection, in pixels of area, that starts a tracker: anything up to it is
/// taken for a click.
const int MIN_SELECTION_AREA = 100;

/// Longest a tracker kind's init may take, in ms, and its update (with the recovery's work
/// on it): one that does not return by then is caught in OpenCV (as BOOSTING and MIL are on
/// some boxes), is left to its thread and counts as a failure. Many times the slowest kind's
/// usual time (BOOSTING, CSRT and MIL update in about 100 to 130 ms on large boxes).
const int TRACKER_INIT_LIMIT_MS = 2000;
const int TRACKER_UPDATE_LIMIT_MS = 1000;

/// The tracker of the chosen kind starts afresh on the chosen one's track, with the recovery
/// on, when a detection saw the track and the tracker's box overlaps it less than this: the
/// tracker's answer is the cue where no detection sees the chosen one (a still object, one
/// the detector misses for a while), so it is kept on them.
const double RESTART_OVERLAP = 0.5;

/// The state of a follow as the track log writes it: the phase's name, or "recovered" for
/// the update in which the chosen one was found again, "searching" while it is lost and
/// searched for.
const char* trackStateName(const TrackingState& tracking);

/// The box from `anchor` to `end` (either corner first), clipped to a picture of
/// `pictureSize`.
cv::Rect2d selectionBox(cv::Point anchor, cv::Point end, cv::Size pictureSize);

/// Starts a fresh tracker of the chosen kind on `box`, learnt from `frame`, and prints
/// "Tracking init": Following when it took the box, Failed when it refused it, raised an
/// error, did not return within TRACKER_INIT_LIMIT_MS, or no tracker of that kind can be
/// made.
void startTracking(TrackingState& tracking, const cv::Mat& frame, const cv::Rect2d& box);

/// Starts tracking `box` as a release over that selection would. True when the tracker
/// follows `box` now; false when the box is too small once clipped to `frame`, or the tracker
/// could not start (the phase is then TrackPhase::Failed and the failure notice shows).
bool trackRegion(TrackingState& tracking, const cv::Mat& frame, const cv::Rect& box);

/// Chooses `kind` as chooseTracker does; while a tracker runs (following or lost), the new
/// kind starts at once on the current box, learnt from `frame`, without a word on standard
/// output: "Tracking init" is for selections.
void changeTrackerKind(TrackingState& tracking, const cv::Mat& frame, const std::string& kind);

/// Switches the recovery on or off. Switched on while a tracker runs, the chosen one becomes
/// the track the box followed lies on in `frame` (or one started there).
void switchRecovery(TrackingState& tracking, const cv::Mat& frame, bool on);

/// Ends tracking, as a press on the picture would: the phase goes back to idle, and the
/// chosen track goes on as any other.
void stopTracking(TrackingState& tracking);

/// While following or lost, hands the tracker and a copy of `frame` (frame `frameIndex`,
/// counted from 0, at `timeMs` in the video) to the tracker's thread, which owns both until
/// finishTrackerUpdate() takes them back: the pass goes on beside it. The box, the phase and
/// the costs keep their old values until then. Hands the frame and `motion` to the tracks
/// of everyone who moves too, when they run (startEveryone).
void startTrackerUpdate(TrackingState& tracking, const cv::Mat& frame, int frameIndex,
                        double timeMs);

/// Waits for the update under way, if any, and keeps its result: a successful update
/// follows, its box clipped to the picture, a failed one is lost; so is one whose box lies
/// less than half inside the picture (the box then stays as it was). An OpenCV error raised
/// by the tracker counts as a failed update and is reported on standard error; any other
/// error goes on to the caller. An update that does not return within
/// TRACKER_UPDATE_LIMIT_MS is given up, with its tracker: the phase is Failed, as when a
/// tracker cannot start. Adds the row of the track log.
///
/// Takes the tracks of everyone who moves of the same frame too, if any (finishEveryone).
/// With recoveryOn, the chosen one is their chosen track: the box followed is that track's,
/// where a detection saw it, or where the tracker saw it if no detection did and the
/// tracker's box lies on the track and on no one else seen (Tracks::cue); unseen, the follow
/// is lost, and found again (`recovered`) when the track is; the tracker starts afresh on it
/// (without a word on standard output: a restart is no selection) when a detection saw it
/// where the tracker did not. Once the track has been lost for SEARCH_LIMIT_S, the search
/// stops and no more updates are made: the object stays lost until the next selection. A
/// frame the tracks did not take (no motion given) keeps the tracker's answer.
void finishTrackerUpdate(TrackingState& tracking);

/// Both halves at once.
void updateTracker(TrackingState& tracking, const cv::Mat& frame, int frameIndex, double timeMs);

}  // namespace app

#endif  // TIRN_VIDEO_FOLLOW_HPP
