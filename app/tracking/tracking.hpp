// Region selection and object tracking.

#ifndef TIRN_VIDEO_TRACKING_HPP
#define TIRN_VIDEO_TRACKING_HPP

#include <memory>
#include <opencv2/core.hpp>
#include <ostream>
#include <string>
#include <vector>
// The tracking module's 3.x tracker interface (init and update on a Rect2d, clear) lives
// on in cv::legacy; tracking.hpp must come first.
#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>

namespace app {

struct AppState;

/// Where one drag and the tracker it starts stand. Every change of phase happens in
/// tracking.cpp; what each pass sees of a drag is tabled there beside selectAndTrack.
enum class TrackPhase {
    Idle,       ///< nothing tracked; the last selection's rectangle is drawn
    Selecting,  ///< a button went down on the picture and is held; the rectangle follows it
    Following,  ///< the tracker holds the object: its box is drawn
    Lost,       ///< the last update failed: the failure notice is drawn, updates go on
    Failed,     ///< the tracker could not start on the selection: the failure notice is drawn
};

/// How many update costs the tracking record keeps for its sparkline.
const int UPDATE_COSTS_KEPT = 60;

/// The selection and the tracker's progress, as one record.
struct TrackingState {
    TrackPhase phase = TrackPhase::Idle;
    cv::Point anchor;       ///< where the button went down on the picture
    cv::Point end;          ///< the opposite corner: the cursor while selecting, then kept
    int lostFrames = 0;     ///< failed updates in a row, while lost
    double updateMs = 0.0;  ///< cost of the last update
    std::vector<double> updateCosts;    ///< the last UPDATE_COSTS_KEPT costs, oldest first
    std::shared_ptr<std::ostream> log;  ///< the track log; null when none is written
};

/// The track log's first line: its columns.
const char* const TRACK_LOG_HEADER = "frame,time_s,tracker,state,x,y,width,height,update_ms";

/// Opens `path` for the track log and writes its header: from then on every frame read
/// while a tracker runs (following or lost) adds one row, flushed at once. False, with the
/// reason in `why`, when the file cannot be written.
bool openTrackLog(AppState& state, const std::string& path, std::string& why);

/// The tracker kinds, in the order the program lists them: "BOOSTING", "MIL", "KCF",
/// "TLD", "MEDIANFLOW", "GOTURN", "MOSSE", "CSRT".
const std::vector<std::string>& trackerKinds();

/// The environment variable that names the folder of GOTURN's network files.
const char* const GOTURN_FOLDER_VARIABLE = "TIRN_GOTURN_DIR";

/// The folder holding GOTURN's network files, goturn.prototxt and goturn.caffemodel: the
/// first of the folder TIRN_GOTURN_DIR names, the program's own folder and the current
/// folder that holds both. Empty when none does.
std::string goturnFolder();

/// A fresh tracker of `kind`; empty for a kind this build cannot make (GOTURN without its
/// network files, a name not in trackerKinds()).
cv::Ptr<cv::legacy::Tracker> makeTracker(const std::string& kind);

/// Makes `kind` (a name of trackerKinds()) the kind of the next start. A kind that cannot
/// be had here (GOTURN without its network files) is refused with a line on standard error
/// saying why, and the kind stays as it was.
bool chooseTracker(AppState& state, const std::string& kind);

/// Whether `kind` is a kind of trackerKinds() that can be made here.
bool trackerAvailable(const std::string& kind);

/// Chooses `kind` as chooseTracker does; while a tracker runs (following or lost), the new
/// kind starts at once on the current box, learnt from the working frame of the pass.
void changeTrackerKind(AppState& state, const std::string& kind);

/// What makes the program's trackers: makeTracker, or a stand-in a test hands over.
using TrackerMaker = cv::Ptr<cv::legacy::Tracker> (*)(const std::string& kind);

/// Replaces the tracker by a fresh one of the chosen kind, made by the state's tracker
/// maker. A kind it cannot make leaves the tracker as it was.
void createTracker(AppState& state);

/// Moves the tracked box on the frame just read, while following or lost: a successful
/// update follows, a failed one is lost. An error raised by the tracker counts as a failed
/// update and is reported on standard error.
void updateTracker(AppState& state);

/// updateTracker in two halves, so that the rest of a pass can run beside the update: the
/// first hands the working frame and the box to the tracker on a thread of its own, the
/// second waits for it and keeps its result as updateTracker does. In between, nothing may
/// change the working frame or use the tracker; the box, the phase and the costs keep their
/// old values until the second half. The second half does nothing when no update is under
/// way.
void startTrackerUpdate(AppState& state);
void finishTrackerUpdate(AppState& state);

/// What one update of the tracker found, handed from its thread to the pass.
struct TrackerUpdate {
    bool found = false;
    cv::Rect2d box;
    double ms = 0.0;    ///< the update's cost
    std::string error;  ///< what the tracker raised, if it raised anything
    int frame = 0;      ///< the frame it was made on, counted from 0
};

/// Largest box, in pixels of area, that a tracker follows at the picture's own size: a
/// larger one is followed on a picture reduced until the box is this large, and its result
/// scaled back.
const double MAX_TRACKED_AREA = 160.0 * 160.0;

/// Smallest selection, in pixels of area, that starts a tracker: anything up to it is
/// taken for a click.
const int MIN_SELECTION_AREA = 100;

/// The failure notice: its text, the left end of its baseline, and its look. Drawn large
/// and thick enough to be read at a glance, in red.
const char* const FAILURE_NOTICE_TEXT = "Tracking failure detected";
const int FAILURE_NOTICE_X = 300;
const int FAILURE_NOTICE_Y = 400;
const double FAILURE_NOTICE_SCALE = 0.8;
const int FAILURE_NOTICE_THICKNESS = 2;

/// What the failure notice covers in the picture, descenders and stroke width included.
cv::Rect failureNoticeArea();

/// The box from `anchor` to `end` (either corner first), clipped to a picture of
/// `pictureSize`.
cv::Rect2d selectionBox(cv::Point anchor, cv::Point end, cv::Size pictureSize);

/// Starts tracking `box` as a release over that selection would: a fresh tracker learns it
/// from the working frame and "Tracking init" is printed. True when the tracker follows
/// `box` now; false when the box is too small once clipped, or the tracker could not start
/// (the phase is then TrackPhase::Failed and the failure notice shows).
bool trackRegion(AppState& state, const cv::Rect& box);

/// Ends tracking, as a press on the picture would: the phase goes back to idle.
void stopTracking(AppState& state);

/// The name of a phase as the program shows and logs it: "idle", "selecting",
/// "following", "lost", "failed".
const char* phaseName(TrackPhase phase);

/// The selection and tracking step of a pass: a press on the picture sets the anchor and
/// ends tracking, a drag shows the live rectangle and its labels, a release over a large
/// enough rectangle starts a new tracker; then the tracked box or the failure notice is
/// drawn. Presses that begin on a panel belong to the panel and are left alone. A drag is
/// judged where its press and release happened, so one that arrives whole between two
/// passes selects from the one to the other.
void selectAndTrack(AppState& state);

}  // namespace app

#endif  // TIRN_VIDEO_TRACKING_HPP
