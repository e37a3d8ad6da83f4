#include "tracking.hpp"

#include <algorithm>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>

namespace app {

namespace {

// GOTURN is offered here only with the current tracker interface; this gives it the one
// the program uses. Its network files are loaded at init, where an error is caught.
class GoturnTracker : public cv::legacy::Tracker {
  public:
    void read(const cv::FileNode&) override {}
    void write(cv::FileStorage&) const override {}

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        tracker_ = cv::TrackerGOTURN::create();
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
    cv::Ptr<cv::TrackerGOTURN> tracker_;
};

}  // namespace

void createTracker(AppState& state) {
    const std::string& kind = state.trackerType;
    if (kind == "BOOSTING") {
        state.tracker = cv::legacy::TrackerBoosting::create();
    } else if (kind == "MIL") {
        state.tracker = cv::legacy::TrackerMIL::create();
    } else if (kind == "KCF") {
        state.tracker = cv::legacy::TrackerKCF::create();
    } else if (kind == "TLD") {
        state.tracker = cv::legacy::TrackerTLD::create();
    } else if (kind == "MEDIANFLOW") {
        state.tracker = cv::legacy::TrackerMedianFlow::create();
    } else if (kind == "GOTURN") {
        state.tracker = cv::makePtr<GoturnTracker>();
    }
}

cv::Rect2d selectionBox(int x, int y, int width, int height, cv::Size pictureSize) {
    cv::Rect box(std::min(x, x + width), std::min(y, y + height), std::abs(width),
                 std::abs(height));
    box &= cv::Rect(cv::Point(0, 0), pictureSize);
    return cv::Rect2d(box);
}

// Starts a fresh tracker on the selection; false when the selection is too small once
// clipped to the picture, or there is no tracker of the chosen kind.
static bool startTracking(AppState& state) {
    const cv::Rect2d box = selectionBox(state.selectionX, state.selectionY, state.selectionWidth,
                                        state.selectionHeight, state.workFrame.size());
    if (box.area() <= MIN_SELECTION_AREA) return false;

    if (!state.tracker.empty()) state.tracker->clear();
    state.bbox = box;
    createTracker(state);
    if (state.tracker.empty()) {
        std::cerr << "tirn-video: no tracker of kind " << state.trackerType << std::endl;
        return false;
    }
    // The tracker learns from the clean frame of the pass, as its updates will see it.
    try {
        state.tracker->init(state.workFrame, state.bbox);
    } catch (const cv::Exception& e) {
        state.trackingOk = false;
        std::cerr << "tirn-video: tracker init failed: " << e.what() << std::endl;
    }
    std::cout << "Tracking init" << std::endl;
    state.selectionX = state.selectionY = 0;
    state.selectionWidth = state.selectionHeight = 0;
    return true;
}

bool trackRegion(AppState& state, const cv::Rect& box) {
    state.selectionX = box.x;
    state.selectionY = box.y;
    state.selectionWidth = box.width;
    state.selectionHeight = box.height;
    state.trackingActive = startTracking(state);
    return state.trackingActive;
}

static void drawTrackingResult(AppState& state) {
    if (state.trackingOk) {
        const cv::Rect box(cvRound(state.bbox.x), cvRound(state.bbox.y), cvRound(state.bbox.width),
                           cvRound(state.bbox.height));
        cv::rectangle(state.displayFrame, box, cv::Scalar(255, 0, 0), 2, 1, 0);
        std::cout << state.fps << std::endl;
    } else {
        cv::putText(state.displayFrame, "Tracking failure detected", cv::Point(300, 400),
                    cv::FONT_HERSHEY_SIMPLEX, 0.2, cv::Scalar(0, 0, 255), 2, cv::LINE_8, false);
    }
    state.trackingActive = true;
}

// What each pass sees of one drag (the kit clears pressed and released at each update):
//
//   pass:      press     hold ...   release
//   PRESSED    yes       no         no        anchor moves, tracking stops
//   HELD       yes       yes        no        size follows the cursor, labels drawn
//   RELEASED   no        no         yes       a large enough rectangle starts a tracker
void selectAndTrack(AppState& state) {
    const cv::Point cursor = tirn::mouse();

    if (tirn::mouse(tirn::MOUSE_PRESSED)) {
        state.pressOnPanel = panelArea(state.settingsWindow).contains(cursor);
        if (!state.pressOnPanel) {
            state.selectionX = cursor.x;
            state.selectionY = cursor.y;
            state.trackingActive = false;
        }
    }

    if (tirn::mouse(tirn::MOUSE_HELD) && !state.pressOnPanel) {
        state.selectionWidth = cursor.x - state.selectionX;
        state.selectionHeight = cursor.y - state.selectionY;
        tirn::printf(state.displayFrame, state.selectionX + 5, state.selectionY + 5, 0.3, 0xFF0000,
                     "(%d,%d)", state.selectionX, state.selectionY);
        tirn::printf(state.displayFrame, cursor.x + 5, cursor.y + 5, 0.3, 0xFF0000, "w:%d, h:%d",
                     state.selectionWidth, state.selectionHeight);
        state.trackingActive = false;
    }

    bool started = false;
    if (tirn::mouse(tirn::MOUSE_RELEASED)) {
        // Computed wide: far drags outside the picture must not overflow.
        const long long area = static_cast<long long>(state.selectionHeight) * state.selectionWidth;
        started = !state.pressOnPanel && area > MIN_SELECTION_AREA && startTracking(state);
        state.pressOnPanel = false;
    }

    if (!started && !state.trackingActive) {
        tirn::rect(state.displayFrame, state.selectionX, state.selectionY, state.selectionWidth,
                   state.selectionHeight, 0xFF0000, 0xD00000FF);
        return;
    }
    drawTrackingResult(state);
}

void updateTracker(AppState& state) {
    // The tracker reads the clean working frame of the pass, never the shown picture with
    // the panel and its own box drawn into it.
    try {
        state.trackingOk = state.tracker->update(state.workFrame, state.bbox);
    } catch (const cv::Exception& e) {
        state.trackingOk = false;
        std::cerr << "tirn-video: tracker update failed: " << e.what() << std::endl;
    }
}

}  // namespace app
