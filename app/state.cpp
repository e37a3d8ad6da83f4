#include "state.hpp"

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>

#include "analysis.hpp"
#include "input_rules.hpp"
#include "panel.hpp"
#include "tracking.hpp"

namespace app {

bool openVideo(AppState& state, const std::string& path) {
    state.capture.open(path);
    return state.capture.isOpened();
}

int playbackRate(double reportedFps) {
    // Checked before the conversion: a double outside the int range cannot be truncated.
    if (!(reportedFps >= 1.0 && reportedFps < MAX_FPS + 1.0)) return FALLBACK_FPS;
    return static_cast<int>(reportedFps);
}

int reportedFrameCount(double reportedCount) {
    if (std::isnan(reportedCount)) return 0;
    if (reportedCount >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (reportedCount <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(reportedCount);
}

void setUp(AppState& state) {
    state.workFrame = cv::Mat::zeros(FRAME_HEIGHT, FRAME_WIDTH, CV_8UC3);
    state.diffFrame = state.workFrame.clone();
    state.displayFrame = state.workFrame.clone();
    state.backgroundFrame = state.workFrame.clone();
    state.workFrameVersion = 0;
    state.workIsDifference = false;
    state.builtFrom = DisplayInputs();

    state.cannyLowThreshold = 50;
    state.cannyHighThreshold = 150;

    state.fps = playbackRate(state.capture.get(cv::CAP_PROP_FPS));
    state.framePosition = 0;
    state.useBackgroundSubtraction = false;
    state.useCannyEdge = false;
    state.detectRois = false;
    state.pauseVideo = false;
    state.fpsMax = 2 * state.fps;
    state.videoFps = state.fps;
    state.frameCount = reportedFrameCount(state.capture.get(cv::CAP_PROP_FRAME_COUNT));

    state.backgroundSubtractor = cv::createBackgroundSubtractorMOG2(30, 16.0, false);

    state.trackerTypes = trackerKinds();
    state.trackerType = state.trackerTypes[2];
    createTracker(state);

    state.settingsWindow = MovableWindow();
    state.trackingWindow = trackingPanel(FRAME_WIDTH);

    state.morphKernel =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5), cv::Point(-1, -1));
    state.contours.clear();
    state.hierarchy.clear();

    state.bbox = cv::Rect2d(0, 0, 0, 0);
    state.tracking = TrackingState();
    state.elapsedMs = 1000;
}

FrameStep frameStep(AppState& state) {
    // A pacing counter, not a clock: a frame every (1000 / fps) / 10 + 1 full passes.
    if (state.elapsedMs <= 1000 / state.fps || state.pauseVideo) return FrameStep::NotRead;

    // The count is the video's own report: only reading more frames than it promised
    // rewinds. Streams and single pictures report a negative count, "unknown": they play
    // until a read comes back empty (rewinding at once would never let a pass read).
    if (state.frameCount >= 0 && state.framePosition > state.frameCount) {
        std::cout << "!!! cvQueryFrame failed: no frame" << std::endl;
        state.capture.set(cv::CAP_PROP_POS_FRAMES, 0);
        state.framePosition = 0;
        return FrameStep::EndedEarly;
    }

    state.capture >> state.capturedFrame;
    if (state.capturedFrame.empty()) {
        std::cout << "No frame read." << std::endl;
        state.elapsedMs = 0;
        return FrameStep::EndedEarly;
    }
    state.framePosition++;
    state.framesRead++;

    analyseNewFrame(state);
    state.elapsedMs = 0;
    updateTracker(state);
    return FrameStep::Read;
}

PassOutcome runPass(AppState& state, const EndFrame& endFrame) {
    if (frameStep(state) == FrameStep::EndedEarly) return PassOutcome::EndedEarly;

    buildDisplay(state);
    if (drawSettingsPanel(state)) return PassOutcome::Quit;
    drawTrackingPanel(state);
    selectAndTrack(state);

    if (applyKey(state, endFrame(state))) return PassOutcome::Quit;
    state.elapsedMs += 10;
    return PassOutcome::Full;
}

static bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && a.isContinuous() && b.isContinuous() &&
           std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

bool showPicture(AppState& state) {
    // Passes between two frames mostly build the very same picture; sending it to the window
    // costs more than comparing it.
    if (state.reuseUnchangedWork && samePixels(state.displayFrame, state.shownFrame)) {
        return false;
    }
    cv::imshow(state.windowName, state.displayFrame);
    state.displayFrame.copyTo(state.shownFrame);
    return true;
}

int showAndWait(AppState& state, int waitMs) {
    tirn::update(state.windowName);
    showPicture(state);
    // waitKeyEx: waitKey keeps a key's low byte only, and the Left arrow would read as 'Q'.
    const int key = cv::waitKeyEx(waitMs);
    // Closed with the window manager's close button, the window is gone (the window library
    // reports it hidden) and the next picture would open a new one without the kit's mouse
    // handler: the program ends as with Esc. Minimising does not hide it.
    if (cv::getWindowProperty(state.windowName, cv::WND_PROP_VISIBLE) < 1) return KEY_ESCAPE;
    return key;
}

}  // namespace app
