#include "state.hpp"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <tirn/tirn.hpp>

#include "analysis/analysis.hpp"
#include "panels/input_rules.hpp"
#include "panels/panel.hpp"
#include "tracking/tracking.hpp"

namespace app {

bool openVideo(AppState& state, const std::string& path) {
    state.sourceMode = SourceMode();
    if (isNetworkStream(path)) state.sourceMode = {true, path};
    return openSource(state.capture, path);
}

bool openCamera(AppState& state, int index) {
    state.sourceMode = {true, ""};
    return state.capture.open(index);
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

    state.backgroundModel = BackgroundModel(BACKGROUND_HISTORY, BACKGROUND_THRESHOLD);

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

    state.source =
        std::make_unique<FrameSource>(state.capture, state.workFrame.size(), state.sourceMode);
}

// Back to the first frame; the pacing counter is kept, so the next pass reads at once.
static void rewind(AppState& state) {
    std::cout << "!!! cvQueryFrame failed: no frame" << std::endl;
    state.source->seek(0);
    state.framePosition = 0;
}

FrameStep frameStep(AppState& state) {
    // A pacing counter, not a clock: a frame every (1000 / fps) / 10 + 1 full passes.
    if (state.elapsedMs <= 1000 / state.fps || state.pauseVideo) return FrameStep::NotRead;

    // The count is the video's own report: reading more frames than it promised rewinds.
    // Streams and single pictures report a negative count, damaged headers 0: "unknown".
    // They play until a read comes back empty (rewinding at once would never let a pass
    // read, and a reader may ignore a seek in a file it counts no frames in).
    if (state.frameCount > 0 && state.framePosition > state.frameCount) {
        rewind(state);
        return FrameStep::EndedEarly;
    }

    // A live source is never waited for: a pass with no new frame goes on without one.
    if (!state.sourceMode.live) {
        state.capturedFrame = state.source->next();
    } else if (!state.source->tryNext(state.capturedFrame)) {
        return FrameStep::NotRead;
    }
    if (state.capturedFrame.empty()) {
        // A file that counts its frames has ended: it starts again, as after reading more
        // frames than it promised. Right after a rewind an empty read means nothing can be
        // read at all; it, and the end of a source without a count, is reported instead.
        if (state.frameCount > 0 && state.framePosition > 0) {
            rewind(state);
            return FrameStep::EndedEarly;
        }
        std::cout << "No frame read." << std::endl;
        state.elapsedMs = 0;
        return FrameStep::EndedEarly;
    }
    state.framePosition++;
    state.framesRead++;

    analyseNewFrame(state);
    state.elapsedMs = 0;
    startTrackerUpdate(state);
    return FrameStep::Read;
}

// Whether something besides a frame may have changed the picture since it was last built:
// it is drawn from the frame, the state and the mouse, and between passes only the mouse, a
// key and a frame read change the state (other changes set redrawNeeded).
static bool inputChanged(const AppState& state) {
    return state.redrawNeeded || tirn::mouse(tirn::MOUSE_PRESSED) ||
           tirn::mouse(tirn::MOUSE_RELEASED) || tirn::mouse(tirn::MOUSE_HELD) != state.drawnHeld ||
           tirn::mouse() != state.drawnCursor;
}

PassOutcome runPass(AppState& state, const EndFrame& endFrame) {
    const FrameStep step = frameStep(state);
    if (step == FrameStep::EndedEarly) return PassOutcome::EndedEarly;

    // Drawing on input can leave a change that shows only in the next pass (a folded panel
    // takes its new height then): such a pass is followed by one more that builds.
    const bool input = inputChanged(state);
    state.pictureKept =
        state.reuseUnchangedWork && step != FrameStep::Read && !input && !state.settlePass;
    state.settlePass = input;
    if (!state.pictureKept) {
        state.drawnCursor = tirn::mouse();
        state.drawnHeld = tirn::mouse(tirn::MOUSE_HELD);
        state.redrawNeeded = false;
        // The tracker's update of a frame just read runs beside the picture and the settings
        // panel, which neither change the working frame nor use the tracker.
        buildDisplay(state);
        const bool quit = drawSettingsPanel(state);
        finishTrackerUpdate(state);
        if (quit) return PassOutcome::Quit;
        drawTrackingPanel(state);
        selectAndTrack(state);
    }
    // The rate goes to standard output in every pass while following, built or not.
    if (state.tracking.phase == TrackPhase::Following) std::cout << state.fps << std::endl;

    const int key = endFrame(state);
    // A key may change the state (space pauses) or fire a shortcut in the next drawing.
    if (key != -1) state.redrawNeeded = true;
    if (applyKey(state, key)) return PassOutcome::Quit;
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
    if (state.pictureKept ||
        (state.reuseUnchangedWork && samePixels(state.displayFrame, state.shownFrame))) {
        return false;
    }
    cv::imshow(state.windowName, state.displayFrame);
    // No copy: the next picture is built in the buffer shown before this one.
    state.spareFrame = state.shownFrame;
    state.shownFrame = state.displayFrame;
    return true;
}

int waitForKey(int waitMs, bool pictureSent) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    // waitKeyEx: waitKey keeps a key's low byte only, and the Left arrow would read as 'Q'.
    // Under Qt a key wait handles the window's events about every millisecond for as long as
    // it lasts, which costs more than everything else of a paused program. Instead a short
    // wait paints a picture just sent, the thread sleeps, and a short wait at the end takes
    // the events that came meanwhile, before the next pass reads the mouse.
    int key = pictureSent ? cv::waitKeyEx(1) : -1;
    if (key != -1 || waitMs <= 0) return key;
    std::this_thread::sleep_until(end - std::chrono::milliseconds(1));
    return cv::waitKeyEx(1);
}

int showAndWait(AppState& state, int waitMs) {
    tirn::update(state.windowName);
    const int key = waitForKey(waitMs, showPicture(state));
    // Closed with the window manager's close button, the window is gone (the window library
    // reports it hidden) and the next picture would open a new one without the kit's mouse
    // handler: the program ends as with Esc. Minimising does not hide it.
    if (cv::getWindowProperty(state.windowName, cv::WND_PROP_VISIBLE) < 1) return KEY_ESCAPE;
    return key;
}

}  // namespace app
