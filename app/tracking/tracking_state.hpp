// The tracking room's record: the selection, the tracker and its phase, the track log.

#ifndef TIRN_VIDEO_TRACKING_STATE_HPP
#define TIRN_VIDEO_TRACKING_STATE_HPP

#include <future>
#include <memory>
#include <opencv2/core.hpp>
#include <ostream>
#include <string>
#include <vector>
// The tracking module's 3.x tracker interface (init and update on a Rect2d, clear) lives
// on in cv::legacy; tracking.hpp must come first.
#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>

#include "threads/task_thread.hpp"
#include "tracking/everyone.hpp"
#include "tracking/rows_file.hpp"
#include "tracking/tracks.hpp"

namespace app {

/// Where one drag and the tracker it starts stand. What each pass sees of a drag is tabled
/// beside selectAndTrack (selection.cpp).
enum class TrackPhase {
    Idle,       ///< nothing tracked; the last selection's rectangle is drawn
    Selecting,  ///< a button went down on the picture and is held; the rectangle follows it
    Following,  ///< the tracker holds the object: its box is drawn
    Lost,       ///< the last update failed: the failure notice is drawn, updates go on
    Failed,     ///< the tracker could not start on the selection: the failure notice is drawn
};

/// The name of a phase as the program shows and logs it: "idle", "selecting",
/// "following", "lost", "failed".
const char* phaseName(TrackPhase phase);

/// How long a lost object is searched for, in seconds of the video, while the recovery is
/// on; then the search stops and the failure notice stays until the next selection.
const double SEARCH_LIMIT_S = KEEP_CHOSEN_MS / 1000.0;

/// The follow of the chosen one while the recovery is on: an identity among the tracks of
/// everyone who moves (everyone.hpp), which the tracker of the chosen kind gives a cue to.
struct ChosenFollow {
    bool lost = false;     ///< its track is unseen
    bool stopped = false;  ///< its track was lost for longer than SEARCH_LIMIT_S and ended
    int recoveries = 0;    ///< times it was found again since the selection
    bool searching() const { return lost && !stopped; }
};

/// The tracker kind a run starts with unless told otherwise.
const char* const DEFAULT_TRACKER_KIND = "KCF";

/// How many update costs the tracking record keeps for its sparkline.
const int UPDATE_COSTS_KEPT = 60;

/// What makes the program's trackers: makeTracker, or a stand-in a test hands over.
using TrackerMaker = cv::Ptr<cv::legacy::Tracker> (*)(const std::string& kind);

/// A fresh tracker of `kind`; empty for a kind this build cannot make (GOTURN without its
/// network files, a name not in trackerKinds()).
cv::Ptr<cv::legacy::Tracker> makeTracker(const std::string& kind);

/// What one update of the tracker found, handed from its thread to the pass with the
/// tracker itself.
struct TrackerUpdate {
    cv::Ptr<cv::legacy::Tracker> tracker;  ///< the tracker, back from its thread
    bool found = false;
    cv::Rect2d box;
    cv::Size pictureSize;  ///< the size of the picture the update saw
    double ms = 0.0;       ///< the update's cost
    std::string error;     ///< what the tracker raised, if it raised anything
    int frame = 0;         ///< the frame it was made on, counted from 0
    double timeMs = 0.0;   ///< that frame's time in the video
};

/// The selection, the tracker and its progress, as one record.
struct TrackingState {
    TrackPhase phase = TrackPhase::Idle;
    cv::Point anchor;       ///< where the button went down on the picture
    cv::Point end;          ///< the opposite corner: the cursor while selecting, then kept
    int lostFrames = 0;     ///< failed updates in a row, while lost
    double updateMs = 0.0;  ///< cost of the last update
    std::vector<double> updateCosts;  ///< the last UPDATE_COSTS_KEPT costs, oldest first
    RowsFile log;                     ///< the track log; its `out` is null when none is written

    /// What moves in the frame handed to the next update: 8-bit, one channel, 255 where the
    /// background model marks foreground, at the frame's size; empty when unknown. Set by the
    /// caller before each update; the tracks of everyone who moves run on it, and without it
    /// the tracker's answer stands alone.
    cv::Mat motion;
    /// Whether the chosen one is followed as one of the tracks of everyone who moves, and so
    /// searched for and found again when lost.
    bool recoveryOn = true;
    ChosenFollow chosen;       ///< with the recovery on
    bool recovered = false;    ///< the last update found the chosen one again
    double frameTimeMs = 0.0;  ///< the time of the last frame handed over (and of the update
                               ///< under way), in the video

    std::string trackerType = DEFAULT_TRACKER_KIND;  ///< the kind of the next start
    TrackerMaker trackerMaker = makeTracker;
    /// The tracker of the last start; empty while its update runs on its thread, which owns
    /// it until finishTrackerUpdate() takes it back.
    cv::Ptr<cv::legacy::Tracker> tracker;
    cv::Rect2d bbox;                            ///< the box followed
    std::unique_ptr<TaskThread> trackerThread;  ///< where the tracker's updates run
    std::future<TrackerUpdate> pendingUpdate;   ///< the tracker's update under way, if any
    int pendingFrame = 0;                       ///< the frame of the update under way
    cv::Mat pendingPicture;                     ///< and the copy of it the thread has
    /// Where the tracker starts afresh before its next update, learnt from restartPicture:
    /// the chosen one's track was seen where the tracker did not see it.
    cv::Mat restartPicture;
    cv::Rect2d restartBox;

    EveryoneState everyone;  ///< everyone who moves, followed at once
};

}  // namespace app

#endif  // TIRN_VIDEO_TRACKING_STATE_HPP
