#include "tracking/tracking.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>
#include <utility>

#include "sources/default_video.hpp"
#include "state.hpp"

namespace app {

namespace {

const char* const GOTURN_NETWORK = "goturn.prototxt";
const char* const GOTURN_WEIGHTS = "goturn.caffemodel";

bool fileExists(const std::string& path) {
    return std::ifstream(path).good();
}

// GOTURN is offered here only with the current tracker interface; this gives it the one
// the program uses. Its network files are loaded at init, where an error is caught.
class GoturnTracker : public cv::legacy::Tracker {
  public:
    explicit GoturnTracker(const std::string& folder) {
        params_.modelTxt = folder + "/" + GOTURN_NETWORK;
        params_.modelBin = folder + "/" + GOTURN_WEIGHTS;
    }
    void read(const cv::FileNode&) override {}
    void write(cv::FileStorage&) const override {}

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        tracker_ = cv::TrackerGOTURN::create(params_);
        tracker_->init(image, cv::Rect(box));
        return true;
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        cv::Rect found;
        const bool ok = tracker_->update(image, found);
        if (ok) box = found;
        return ok;
    }

  private:
    cv::TrackerGOTURN::Params params_;
    cv::Ptr<cv::TrackerGOTURN> tracker_;
};

// Follows a large box on a reduced picture: a tracker's cost grows with its box (a KCF on
// the whole picture takes half a second an update), while its result hardly needs more than
// MAX_TRACKED_AREA pixels of it. The box goes in and comes out in the picture's pixels.
class ReducedTracker : public cv::legacy::Tracker {
  public:
    explicit ReducedTracker(cv::Ptr<cv::legacy::Tracker> inner) : inner_(std::move(inner)) {}
    void read(const cv::FileNode& node) override { inner_->read(node); }
    void write(cv::FileStorage& storage) const override { inner_->write(storage); }

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        scale_ = std::min(1.0, std::sqrt(MAX_TRACKED_AREA / std::max(box.area(), 1.0)));
        return inner_->init(reduced(image), scaled(box, scale_));
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        cv::Rect2d found = scaled(box, scale_);
        const bool ok = inner_->update(reduced(image), found);
        if (ok) box = scaled(found, 1.0 / scale_);
        return ok;
    }

  private:
    static cv::Rect2d scaled(const cv::Rect2d& box, double by) {
        return cv::Rect2d(box.x * by, box.y * by, box.width * by, box.height * by);
    }

    const cv::Mat& reduced(const cv::Mat& image) {
        if (scale_ >= 1.0) return image;
        cv::resize(image, reducedImage_, cv::Size(), scale_, scale_, cv::INTER_AREA);
        return reducedImage_;
    }

    cv::Ptr<cv::legacy::Tracker> inner_;
    double scale_ = 1.0;
    cv::Mat reducedImage_;
};

}  // namespace

const std::vector<std::string>& trackerKinds() {
    static const std::vector<std::string> kinds = {"BOOSTING",   "MIL",    "KCF",   "TLD",
                                                   "MEDIANFLOW", "GOTURN", "MOSSE", "CSRT"};
    return kinds;
}

std::string goturnFolder() {
    std::vector<std::string> folders;
    if (const char* named = std::getenv(GOTURN_FOLDER_VARIABLE)) folders.push_back(named);
    const std::string program = runningProgram();
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) folders.push_back(program.substr(0, slash));
    folders.push_back(".");
    for (const std::string& folder : folders) {
        if (!folder.empty() && fileExists(folder + "/" + GOTURN_NETWORK) &&
            fileExists(folder + "/" + GOTURN_WEIGHTS)) {
            return folder;
        }
    }
    return "";
}

cv::Ptr<cv::legacy::Tracker> makeTracker(const std::string& kind) {
    if (kind == "BOOSTING") return cv::legacy::TrackerBoosting::create();
    if (kind == "MIL") return cv::legacy::TrackerMIL::create();
    if (kind == "KCF") return cv::legacy::TrackerKCF::create();
    if (kind == "TLD") return cv::legacy::TrackerTLD::create();
    if (kind == "MEDIANFLOW") return cv::legacy::TrackerMedianFlow::create();
    if (kind == "MOSSE") return cv::legacy::TrackerMOSSE::create();
    if (kind == "CSRT") return cv::legacy::TrackerCSRT::create();
    if (kind == "GOTURN") {
        const std::string folder = goturnFolder();
        if (!folder.empty()) return cv::makePtr<GoturnTracker>(folder);
    }
    return nullptr;
}

static bool isKind(const std::string& kind) {
    const std::vector<std::string>& kinds = trackerKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool trackerAvailable(const std::string& kind) {
    return isKind(kind) && (kind != "GOTURN" || !goturnFolder().empty());
}

bool chooseTracker(AppState& state, const std::string& kind) {
    if (!isKind(kind)) {
        std::cerr << "tirn-video: no tracker kind " << kind << "; staying with "
                  << state.trackerType << std::endl;
        return false;
    }
    if (kind == "GOTURN" && goturnFolder().empty()) {
        std::cerr << "tirn-video: GOTURN needs its network files " << GOTURN_NETWORK << " and "
                  << GOTURN_WEIGHTS << " in the folder " << GOTURN_FOLDER_VARIABLE
                  << " names, beside the program or in the current folder; staying with "
                  << state.trackerType << std::endl;
        return false;
    }
    state.trackerType = kind;
    return true;
}

void createTracker(AppState& state) {
    cv::Ptr<cv::legacy::Tracker> made = state.trackerMaker(state.trackerType);
    if (!made.empty()) state.tracker = made;
}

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

cv::Rect failureNoticeArea() {
    int baseline = 0;
    const cv::Size size =
        cv::getTextSize(FAILURE_NOTICE_TEXT, cv::FONT_HERSHEY_SIMPLEX, FAILURE_NOTICE_SCALE,
                        FAILURE_NOTICE_THICKNESS, &baseline);
    // The strokes reach half their thickness beyond the outline getTextSize measures.
    const int pad = FAILURE_NOTICE_THICKNESS;
    return cv::Rect(FAILURE_NOTICE_X - pad, FAILURE_NOTICE_Y - size.height - pad,
                    size.width + 2 * pad, size.height + baseline + 2 * pad);
}

cv::Rect2d selectionBox(cv::Point anchor, cv::Point end, cv::Size pictureSize) {
    cv::Rect box(std::min(anchor.x, end.x), std::min(anchor.y, end.y), std::abs(end.x - anchor.x),
                 std::abs(end.y - anchor.y));
    box &= cv::Rect(cv::Point(0, 0), pictureSize);
    return cv::Rect2d(box);
}

// The only places where the phase changes: a press on the picture, a release, a start, an
// update and a stop.

static void beginSelection(TrackingState& tracking, cv::Point at) {
    tracking.phase = TrackPhase::Selecting;
    tracking.anchor = tracking.end = at;
}

// Starts a fresh tracker of the chosen kind on `box`: Following when it learnt the box,
// Failed when it refused it, raised an error, or there is no tracker of that kind.
static void startTracking(AppState& state, const cv::Rect2d& box) {
    TrackingState& tracking = state.tracking;
    tracking.anchor = tracking.end = cv::Point(0, 0);
    tracking.lostFrames = 0;
    tracking.updateMs = 0.0;
    tracking.updateCosts.clear();

    if (!state.tracker.empty()) state.tracker->clear();
    state.bbox = box;
    // Never the tracker of an earlier start: one initialised twice breaks its next update.
    state.tracker = state.trackerMaker(state.trackerType);
    if (!state.tracker.empty()) state.tracker = cv::makePtr<ReducedTracker>(state.tracker);
    bool started = false;
    if (state.tracker.empty()) {
        std::cerr << "tirn-video: no tracker of kind " << state.trackerType << std::endl;
    } else {
        // The tracker learns from the clean frame of the pass, as its updates will see it.
        try {
            started = state.tracker->init(state.workFrame, state.bbox);
            if (!started) {
                std::cerr << "tirn-video: tracker init failed: " << state.trackerType
                          << " refused the box" << std::endl;
            }
        } catch (const std::exception& e) {
            std::cerr << "tirn-video: tracker init failed: " << e.what() << std::endl;
        }
    }
    // Printed for every selection handed to a tracker, as it always was; whether the tracker
    // took it is the phase's to say.
    std::cout << "Tracking init" << std::endl;
    // Until an update says otherwise, the box followed is the selection itself.
    tracking.phase = started ? TrackPhase::Following : TrackPhase::Failed;
}

// A release ends the selection: a rectangle of more than MIN_SELECTION_AREA pixels inside
// the picture starts a tracker, anything smaller is a click and leaves its rectangle.
static void endSelection(AppState& state, cv::Point at) {
    TrackingState& tracking = state.tracking;
    tracking.end = at;
    // A drag up and to the right or down and to the left (a negative product of the signed
    // sizes) starts nothing. Computed wide: far drags outside the picture must not overflow.
    const long long signedArea = static_cast<long long>(at.x - tracking.anchor.x) *
                                 static_cast<long long>(at.y - tracking.anchor.y);
    const cv::Rect2d box = selectionBox(tracking.anchor, at, state.workFrame.size());
    if (signedArea > MIN_SELECTION_AREA && box.area() > MIN_SELECTION_AREA) {
        startTracking(state, box);
    } else {
        tracking.phase = TrackPhase::Idle;
    }
}

bool trackRegion(AppState& state, const cv::Rect& box) {
    state.redrawNeeded = true;  // called between passes
    const cv::Rect2d clipped = selectionBox(box.tl(), box.br(), state.workFrame.size());
    if (clipped.area() <= MIN_SELECTION_AREA) {
        state.tracking.phase = TrackPhase::Idle;
        return false;
    }
    startTracking(state, clipped);
    return state.tracking.phase == TrackPhase::Following;
}

void changeTrackerKind(AppState& state, const std::string& kind) {
    if (kind == state.trackerType || !chooseTracker(state, kind)) return;
    const TrackPhase phase = state.tracking.phase;
    if (phase != TrackPhase::Following && phase != TrackPhase::Lost) return;
    // Restarted on the box as it stands now, from the clean frame of the pass.
    const cv::Rect box(cvRound(state.bbox.x), cvRound(state.bbox.y), cvRound(state.bbox.width),
                       cvRound(state.bbox.height));
    const cv::Rect2d clipped = selectionBox(box.tl(), box.br(), state.workFrame.size());
    if (clipped.area() <= MIN_SELECTION_AREA) {
        state.tracking.phase = TrackPhase::Failed;
        return;
    }
    startTracking(state, clipped);
}

void stopTracking(AppState& state) {
    state.tracking.phase = TrackPhase::Idle;
}

bool openTrackLog(AppState& state, const std::string& path, std::string& why) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!file->is_open()) {
        why = std::strerror(errno);
        return false;
    }
    *file << TRACK_LOG_HEADER << std::endl;
    if (!*file) {
        why = "cannot write to it";
        return false;
    }
    state.tracking.log = file;
    return true;
}

// One row for the frame just read; flushed, so that a crash or a kill loses at most the
// row being written.
static void logRow(const AppState& state, int frame) {
    std::ostream& log = *state.tracking.log;
    char row[256];
    std::snprintf(row, sizeof row, "%d,%.3f,%s,%s,%.1f,%.1f,%.1f,%.1f,%.3f", frame,
                  frame / state.videoFps, state.trackerType.c_str(),
                  phaseName(state.tracking.phase), state.bbox.x, state.bbox.y, state.bbox.width,
                  state.bbox.height, state.tracking.updateMs);
    log << row << std::endl;
}

void startTrackerUpdate(AppState& state) {
    const TrackPhase phase = state.tracking.phase;
    if (phase != TrackPhase::Following && phase != TrackPhase::Lost) return;

    // The tracker reads the clean working frame of the pass, never the shown picture with
    // the panel and its own box drawn into it.
    const int frame = state.framePosition - 1;  // the frame just read, counted from 0
    if (!state.trackerThread) state.trackerThread = std::make_unique<TaskThread>();
    state.pendingUpdate = state.trackerThread->run(
        [tracker = state.tracker, picture = state.workFrame, box = state.bbox, frame]() mutable {
            TrackerUpdate update;
            update.frame = frame;
            const int64 start = cv::getTickCount();
            try {
                update.found = tracker->update(picture, box);
            } catch (const cv::Exception& e) {
                update.error = e.what();
            }
            update.ms = 1000.0 * (cv::getTickCount() - start) / cv::getTickFrequency();
            update.box = box;
            return update;
        });
}

void finishTrackerUpdate(AppState& state) {
    if (!state.pendingUpdate.valid()) return;
    const TrackerUpdate update = state.pendingUpdate.get();
    if (!update.error.empty()) {
        std::cerr << "tirn-video: tracker update failed: " << update.error << std::endl;
    }
    state.bbox = update.box;
    TrackingState& tracking = state.tracking;
    tracking.updateMs = update.ms;
    if (static_cast<int>(tracking.updateCosts.size()) == UPDATE_COSTS_KEPT) {
        tracking.updateCosts.erase(tracking.updateCosts.begin());
    }
    tracking.updateCosts.push_back(tracking.updateMs);

    tracking.lostFrames = update.found ? 0 : tracking.lostFrames + 1;
    tracking.phase = update.found ? TrackPhase::Following : TrackPhase::Lost;
    if (tracking.log) logRow(state, update.frame);
}

void updateTracker(AppState& state) {
    startTrackerUpdate(state);
    finishTrackerUpdate(state);
}

static void drawTrackingResult(AppState& state) {
    if (state.tracking.phase == TrackPhase::Following) {
        const cv::Rect box(cvRound(state.bbox.x), cvRound(state.bbox.y), cvRound(state.bbox.width),
                           cvRound(state.bbox.height));
        cv::rectangle(state.displayFrame, box, cv::Scalar(255, 0, 0), 2, 1, 0);
    } else {
        cv::putText(state.displayFrame, FAILURE_NOTICE_TEXT,
                    cv::Point(FAILURE_NOTICE_X, FAILURE_NOTICE_Y), cv::FONT_HERSHEY_SIMPLEX,
                    FAILURE_NOTICE_SCALE, cv::Scalar(0, 0, 255), FAILURE_NOTICE_THICKNESS,
                    cv::LINE_8, false);
    }
}

// What each pass sees of one drag (the kit clears pressed and released at each update), and
// the phase at the end of the pass. A drag is judged where its press and release happened,
// not where the cursor is by the pass: both can arrive between two passes.
//
//   events before the pass   PRESSED  HELD  RELEASED  phase after          drawn
//   press on the picture     yes      yes   no        Selecting            labels, rectangle
//   moves                    no       yes   no        Selecting            labels, rectangle
//   release                  no       no    yes       Following            box (the selection)
//                                                     Failed               failure notice
//                                                     Idle (a click)       rectangle
//   press, moves, release    yes      no    yes       as a release         as a release
//   release, press           yes      yes   yes       Selecting (anew)     labels, rectangle
//   press on a panel         yes      yes   no        unchanged            as before
//   a frame read, following or lost                   Following or Lost    box or notice
//
// The rectangle of a click is empty whatever an earlier drag measured: its size is always
// taken from the anchor and the end of the same drag.
void selectAndTrack(AppState& state) {
    TrackingState& tracking = state.tracking;
    const cv::Point cursor = tirn::mouse();
    const bool pressed = tirn::mouse(tirn::MOUSE_PRESSED);
    const bool held = tirn::mouse(tirn::MOUSE_HELD);
    const bool released = tirn::mouse(tirn::MOUSE_RELEASED);
    // Held again after a release: the release came first and ends the drag before the press.
    const bool releaseFirst = pressed && held && released;

    if (releaseFirst && tracking.phase == TrackPhase::Selecting) {
        endSelection(state, tirn::mouseReleasedAt());
    }
    if (pressed && !onAPanel(state, tirn::mousePressedAt())) {
        beginSelection(tracking, tirn::mousePressedAt());
    }
    if (tracking.phase == TrackPhase::Selecting && held) {
        tracking.end = cursor;
        const cv::Point size = tracking.end - tracking.anchor;
        tirn::printf(state.displayFrame, tracking.anchor.x + 5, tracking.anchor.y + 5, 0.3,
                     0xFF0000, "(%d,%d)", tracking.anchor.x, tracking.anchor.y);
        tirn::printf(state.displayFrame, cursor.x + 5, cursor.y + 5, 0.3, 0xFF0000, "w:%d, h:%d",
                     size.x, size.y);
    }
    if (tracking.phase == TrackPhase::Selecting && released && !releaseFirst) {
        endSelection(state, tirn::mouseReleasedAt());
    }

    if (tracking.phase == TrackPhase::Idle || tracking.phase == TrackPhase::Selecting) {
        const cv::Point size = tracking.end - tracking.anchor;
        tirn::rect(state.displayFrame, tracking.anchor.x, tracking.anchor.y, size.x, size.y,
                   0xFF0000, 0xD00000FF);
        return;
    }
    drawTrackingResult(state);
}

}  // namespace app
