#include "tracking/follow.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>

#include "threads/console.hpp"
#include "threads/process.hpp"
#include "threads/worker.hpp"
#include "tracking/boxes.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"

namespace app {

const char* phaseName(TrackPhase phase) {
    switch (phase) {
        case TrackPhase::Idle:
            return "idle";
        case TrackPhase::Selecting:
            return "selecting";
        case TrackPhase::Following:
            return "following";
        case TrackPhase::Lost:
            return "lost";
        case TrackPhase::Failed:
            return "failed";
    }
    return "?";
}

const char* trackStateName(const TrackingState& tracking) {
    if (tracking.recovered && tracking.phase == TrackPhase::Following) return "recovered";
    if (tracking.phase == TrackPhase::Lost && tracking.recoveryOn && tracking.chosen.searching()) {
        return "searching";
    }
    return phaseName(tracking.phase);
}

cv::Rect2d selectionBox(cv::Point anchor, cv::Point end, cv::Size pictureSize) {
    cv::Rect box(std::min(anchor.x, end.x), std::min(anchor.y, end.y), std::abs(end.x - anchor.x),
                 std::abs(end.y - anchor.y));
    box &= cv::Rect(cv::Point(0, 0), pictureSize);
    return cv::Rect2d(box);
}

// Whether `task` ended within `limitMs`. One that did not is left to its thread, which the
// tracker leaves for a new one, and a line on standard error says so.
template <typename Result>
static bool inTime(TrackingState& tracking, std::future<Result>& task, int limitMs,
                   const char* what) {
    if (task.wait_for(std::chrono::milliseconds(limitMs)) == std::future_status::ready) {
        return true;
    }
    tracking.trackerThread->abandon();
    tracking.trackerThread.reset();
    std::cerr << "tirn-video: tracker " << what << " failed: " << tracking.trackerType
              << " did not return within " << limitMs << " ms; it is given up" << std::endl;
    return false;
}

// The tracker comes back from an update still under way first: it is never made anew or
// cleared while its thread owns it.
static void takeBackTracker(TrackingState& tracking) {
    if (tracking.pendingUpdate.valid()) finishTrackerUpdate(tracking);
}

// A fresh tracker of the chosen kind on `box`; `selection` says whether the user chose it,
// which alone prints "Tracking init": a change of kind goes on with the same object.
static void startTracker(TrackingState& tracking, const cv::Mat& frame, const cv::Rect2d& box,
                         bool selection) {
    takeBackTracker(tracking);
    tracking.anchor = tracking.end = cv::Point(0, 0);
    tracking.lostFrames = 0;
    tracking.updateMs = 0.0;
    tracking.updateCosts.clear();

    if (!tracking.tracker.empty()) tracking.tracker->clear();
    tracking.bbox = box;
    // Never the tracker of an earlier start: one initialised twice breaks its next update.
    tracking.tracker = tracking.trackerMaker(tracking.trackerType);
    if (!tracking.tracker.empty()) tracking.tracker = reducedTracker(tracking.tracker);
    bool started = false;
    if (tracking.tracker.empty()) {
        std::cerr << "tirn-video: no tracker of kind " << tracking.trackerType << std::endl;
    } else {
        // The tracker learns from the clean frame of the pass, as its updates will see it,
        // on its own thread, which is left to it should it not return in time.
        if (!tracking.trackerThread) {
            tracking.trackerThread = std::make_unique<TaskThread>("tracker");
        }
        std::future<bool> init = tracking.trackerThread->run(
            [tracker = tracking.tracker, picture = frame.clone(), box = tracking.bbox] {
                return tracker->init(picture, box);
            });
        try {
            if (!inTime(tracking, init, TRACKER_INIT_LIMIT_MS, "init")) {
                tracking.tracker = nullptr;
            } else if (!(started = init.get())) {
                std::cerr << "tirn-video: tracker init failed: " << tracking.trackerType
                          << " refused the box" << std::endl;
            }
        } catch (const std::exception& e) {
            std::cerr << "tirn-video: tracker init failed: " << e.what() << std::endl;
        }
    }
    // Printed for every selection handed to a tracker; whether the tracker took it is the
    // phase's to say.
    if (selection) printLine("Tracking init");
    // Until an update says otherwise, the box followed is the selection itself.
    tracking.phase = started ? TrackPhase::Following : TrackPhase::Failed;
    tracking.recovered = false;
    tracking.restartPicture.release();
    tracking.chosen = ChosenFollow();
    if (started && tracking.recoveryOn) {
        chooseInEveryone(tracking.everyone, frame, box, tracking.frameTimeMs);
    } else {
        forgetChosen(tracking.everyone);
    }
    // The follow before, its tracker's model and the detector's search, is freed now.
    releaseFreedMemory();
}

void startTracking(TrackingState& tracking, const cv::Mat& frame, const cv::Rect2d& box) {
    startTracker(tracking, frame, box, true);
}

bool trackRegion(TrackingState& tracking, const cv::Mat& frame, const cv::Rect& box) {
    const cv::Rect2d clipped = selectionBox(box.tl(), box.br(), frame.size());
    if (clipped.area() <= MIN_SELECTION_AREA) {
        tracking.phase = TrackPhase::Idle;
        return false;
    }
    startTracking(tracking, frame, clipped);
    return tracking.phase == TrackPhase::Following;
}

void changeTrackerKind(TrackingState& tracking, const cv::Mat& frame, const std::string& kind) {
    if (kind == tracking.trackerType || !chooseTracker(tracking, kind)) return;
    const TrackPhase phase = tracking.phase;
    if (phase != TrackPhase::Following && phase != TrackPhase::Lost) return;
    // Restarted on the box as it stands now, from the clean frame of the pass.
    const cv::Rect box(cvRound(tracking.bbox.x), cvRound(tracking.bbox.y),
                       cvRound(tracking.bbox.width), cvRound(tracking.bbox.height));
    const cv::Rect2d clipped = selectionBox(box.tl(), box.br(), frame.size());
    if (clipped.area() <= MIN_SELECTION_AREA) {
        tracking.phase = TrackPhase::Failed;
        return;
    }
    startTracker(tracking, frame, clipped, false);
}

void switchRecovery(TrackingState& tracking, const cv::Mat& frame, bool on) {
    takeBackTracker(tracking);
    const bool running =
        tracking.phase == TrackPhase::Following || tracking.phase == TrackPhase::Lost;
    if (on && !tracking.recoveryOn && running) {
        tracking.chosen = ChosenFollow();
        tracking.chosen.lost = tracking.phase == TrackPhase::Lost;
        chooseInEveryone(tracking.everyone, frame, tracking.bbox, tracking.frameTimeMs);
    } else if (!on) {
        forgetChosen(tracking.everyone);
        tracking.chosen = ChosenFollow();
    }
    tracking.recoveryOn = on;
}

void stopTracking(TrackingState& tracking) {
    takeBackTracker(tracking);
    tracking.phase = TrackPhase::Idle;
    forgetChosen(tracking.everyone);
    tracking.chosen = ChosenFollow();
    releaseFreedMemory();
}

// A box mostly outside the picture is no object the picture shows: not found, and the box
// stays `last`, where it was last seen. One partly outside is clipped to the picture.
static void keepInside(TrackerUpdate& update, const cv::Rect2d& last) {
    if (!update.found) return;
    const cv::Rect2d inside = update.box & cv::Rect2d(cv::Point2d(0, 0), update.pictureSize);
    if (!(inside.area() >= 0.5 * update.box.area()) || inside.empty()) {
        update.found = false;
        update.box = last;
    } else {
        update.box = inside;
    }
}

// A fresh tracker of `kind` started on `box` in `picture`; empty when the kind refuses it.
static cv::Ptr<cv::legacy::Tracker> restarted(TrackerMaker maker, const std::string& kind,
                                              const cv::Mat& picture, const cv::Rect2d& box) {
    cv::Ptr<cv::legacy::Tracker> fresh = maker(kind);
    if (fresh.empty()) return fresh;
    fresh = reducedTracker(fresh);
    try {
        if (fresh->init(picture, box)) return fresh;
    } catch (const std::exception&) {
        // a box the kind refuses: the tracker goes on as it was
    }
    return nullptr;
}

void startTrackerUpdate(TrackingState& tracking, const cv::Mat& frame, int frameIndex,
                        double timeMs) {
    takeBackTracker(tracking);
    tracking.frameTimeMs = timeMs;
    const TrackPhase phase = tracking.phase;
    // A search that stopped leaves the object lost until the next selection.
    const bool updating = (phase == TrackPhase::Following || phase == TrackPhase::Lost) &&
                          !(tracking.recoveryOn && tracking.chosen.stopped);
    // One copy of the frame for both threads, which only read it.
    const cv::Mat picture = updating || everyoneRuns(tracking.everyone) ? frame.clone() : cv::Mat();
    if (updating) {
        if (!tracking.trackerThread) {
            tracking.trackerThread = std::make_unique<TaskThread>("tracker");
        }
        static std::atomic<long> updates{0};
        // The thread owns what it is handed: the tracker, moved out of the record, and the
        // copy of the clean working frame, which the record keeps a view of for a restart.
        tracking.pendingFrame = frameIndex;
        tracking.pendingPicture = picture;
        tracking.pendingUpdate = tracking.trackerThread->run(
            [tracker = std::move(tracking.tracker), picture,
             restartPicture = std::move(tracking.restartPicture), restartBox = tracking.restartBox,
             box = tracking.bbox, last = tracking.bbox, frameIndex, timeMs,
             maker = tracking.trackerMaker, kind = tracking.trackerType]() mutable {
                faultPoint("tracker", ++updates);
                TrackerUpdate update;
                update.frame = frameIndex;
                update.timeMs = timeMs;
                const int64 start = cv::getTickCount();
                if (!restartPicture.empty()) {
                    cv::Ptr<cv::legacy::Tracker> fresh =
                        restarted(maker, kind, restartPicture, restartBox);
                    if (!fresh.empty()) {
                        tracker = fresh;
                        box = restartBox;
                    }
                }
                try {
                    update.found = tracker->update(picture, box);
                } catch (const cv::Exception& e) {
                    update.error = e.what();
                }
                update.ms = 1000.0 * (cv::getTickCount() - start) / cv::getTickFrequency();
                update.box = box;
                update.pictureSize = picture.size();
                update.tracker = std::move(tracker);
                keepInside(update, last);
                return update;
            });
    }
    startEveryone(tracking.everyone, picture, tracking.motion, frameIndex, timeMs);
}

// The chosen one as one of the tracks: its track's box is the box followed, seen where the
// tracks saw it (by a detection, or by the tracker's own answer as the cue); unseen, it is
// lost, and once the tracks end it, the search stops. Seen by a detection where the tracker
// did not see it, the tracker starts afresh there before its next update.
static void followChosen(TrackingState& tracking, TrackerUpdate& update,
                         const ChosenSighting& sighting, const cv::Rect2d& last) {
    ChosenFollow& chosen = tracking.chosen;
    const bool wasLost = chosen.lost;
    const bool trackerSaw = update.found;
    const cv::Rect2d trackerBox = update.box;
    update.found = sighting.kept && sighting.seen;
    update.box = update.found ? sighting.box : last;
    keepInside(update, last);
    if (!sighting.kept) {
        chosen.stopped = true;
        forgetChosen(tracking.everyone);
    }
    chosen.lost = !update.found;
    if (!update.found) return;
    if (!sighting.byCue && (!trackerSaw || overlap(trackerBox, update.box) < RESTART_OVERLAP)) {
        tracking.restartPicture = tracking.pendingPicture;
        tracking.restartBox = update.box;
    }
    if (wasLost) {
        tracking.recovered = true;
        chosen.recoveries++;
    }
}

void finishTrackerUpdate(TrackingState& tracking) {
    if (!tracking.pendingUpdate.valid()) {
        finishEveryone(tracking.everyone);
        return;
    }
    // A kind caught in its update is given up with the tracker its thread holds: a failure,
    // and the box stays where it was.
    if (!inTime(tracking, tracking.pendingUpdate, TRACKER_UPDATE_LIMIT_MS, "update")) {
        tracking.pendingUpdate = std::future<TrackerUpdate>();
        tracking.tracker = nullptr;
        forgetChosen(tracking.everyone);
        tracking.chosen = ChosenFollow();
        tracking.phase = TrackPhase::Failed;
        logTrackRow(tracking, tracking.pendingFrame, tracking.frameTimeMs);
        return;
    }
    TrackerUpdate update;
    try {
        update = tracking.pendingUpdate.get();
    } catch (const std::exception& e) {
        // OpenCV's errors are caught on the thread; anything else ends the run.
        throw WorkerFailed(std::string("tracker: ") + e.what());
    }
    tracking.tracker = std::move(update.tracker);
    if (!update.error.empty()) {
        std::cerr << "tirn-video: tracker update failed: " << update.error << std::endl;
    }
    // With the recovery on, the tracks of the same frame judge the tracker's answer; a frame
    // they did not take (nothing known of its motion) leaves the tracker's answer as it is.
    const bool onTracks = tracking.recoveryOn && tracking.everyone.chosenFollow;
    const ChosenSighting sighting =
        finishEveryone(tracking.everyone, onTracks && update.found, update.box);
    tracking.recovered = false;
    const cv::Rect2d last = tracking.bbox;
    if (onTracks && sighting.ran) followChosen(tracking, update, sighting, last);
    tracking.bbox = update.box;
    tracking.updateMs = update.ms;
    if (static_cast<int>(tracking.updateCosts.size()) == UPDATE_COSTS_KEPT) {
        tracking.updateCosts.erase(tracking.updateCosts.begin());
    }
    tracking.updateCosts.push_back(tracking.updateMs);

    tracking.lostFrames = update.found ? 0 : tracking.lostFrames + 1;
    tracking.phase = update.found ? TrackPhase::Following : TrackPhase::Lost;
    logTrackRow(tracking, update.frame, update.timeMs);
}

void updateTracker(TrackingState& tracking, const cv::Mat& frame, int frameIndex, double timeMs) {
    startTrackerUpdate(tracking, frame, frameIndex, timeMs);
    finishTrackerUpdate(tracking);
}

}  // namespace app
