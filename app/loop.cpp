#include "loop.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <opencv2/highgui.hpp>
#include <thread>
#include <tirn/tirn.hpp>

#include "analysis/analysis.hpp"
#include "panels/input_rules.hpp"
#include "panels/overlay.hpp"
#include "panels/panels.hpp"
#include "progress.hpp"
#include "threads/console.hpp"
#include "tracking/everyone.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"

namespace app {

// Back to the first frame; the clock starts again, so the next pass reads at once.
static void rewind(AppState& state) {
    printLine("!!! cvQueryFrame failed: no frame");
    state.playback.source->seek(0);
    state.playback.framePosition = 0;
    state.clock.restart();
}

FrameStep frameStep(AppState& state) {
    const double now = state.now();
    state.frameLate = false;
    // A step while paused reads its frame at once, whatever the clock says.
    const bool stepping = state.playback.pauseVideo && state.playback.stepPending;
    if (!stepping && (state.playback.pauseVideo || !state.clock.frameDue(now))) {
        return FrameStep::NotRead;
    }

    // The count is the video's own report: reading more frames than it promised rewinds.
    // Streams and single pictures report a negative count, damaged headers 0: "unknown".
    // They play until a read comes back empty (rewinding at once would never let a pass
    // read, and a reader may ignore a seek in a file it counts no frames in).
    if (state.playback.frameCount > 0 && state.playback.framePosition > state.playback.frameCount) {
        rewind(state);
        return FrameStep::EndedEarly;
    }

    // A live source is never waited for: a pass with no new frame goes on without one. Its
    // frames are read one period apart at most, and their times are their arrival on the
    // clock (a stream's rate may be missing or wrong). A file's frame is waited for, but
    // not for good: a pipe that stalls leaves the window answering. On a clock that moves per
    // pass it is waited for until it comes, so that a run reads the same frames in the same
    // passes however long a read or a seek takes.
    const bool live = state.playback.sourceMode.live;
    double timeMs = 0.0, lengthMs = 0.0;
    bool got = true;
    if (live) {
        got = state.playback.source->tryNext(state.analysis.capturedFrame);
    } else if (state.waitForTime) {
        const int waitMs = state.playback.framesRead == 0 ? FIRST_FRAME_WAIT_MS : FRAME_WAIT_MS;
        got = state.playback.source->nextWithin(waitMs, state.analysis.capturedFrame, &timeMs,
                                                &lengthMs);
    } else {
        state.analysis.capturedFrame = state.playback.source->next(&timeMs, &lengthMs);
    }
    if (!got) {
        // A live frame that is due but has not come is looked for again after a short wait,
        // not in a spin of passes.
        if (live) state.clock.readFailed(now, MAX_PASS_WAIT_MS);
        state.frameLate = !live;
        return FrameStep::NotRead;
    }
    const double periodMs = 1000.0 / state.playback.videoFps;
    if (state.analysis.capturedFrame.empty()) {
        // A step past the end found nothing; paused, no pass reads again.
        state.playback.stepPending = false;
        // A file that counts its frames has ended: it starts again, as after reading more
        // frames than it promised. Right after a rewind an empty read means nothing can be
        // read at all; it, and the end of a source without a count, is reported instead.
        if (state.playback.frameCount > 0 && state.playback.framePosition > 0) {
            rewind(state);
            return FrameStep::EndedEarly;
        }
        printLine("No frame read.");
        state.clock.readFailed(now, 1000.0 / playbackFps(state.playback));
        return FrameStep::EndedEarly;
    }
    const double clockMs = live ? state.playback.framesRead * periodMs : timeMs;
    if (live) {
        if (state.playback.liveStartMs < 0) state.playback.liveStartMs = now;
        timeMs = now - state.playback.liveStartMs;
    }
    state.playback.framePosition++;
    state.playback.framesRead++;
    state.playback.stepPending = false;
    state.playback.frameTimeMs = timeMs;
    state.clock.frameRead(now, clockMs, playbackFps(state.playback) / state.playback.videoFps,
                          periodMs, live ? 0.0 : lengthMs);

    // The tracks of everyone who moves, the chosen one's with the recovery on, see what
    // moves in each frame.
    TrackingState& tracking = state.tracking;
    state.analysis.markMotion = everyoneRuns(tracking.everyone);
    analyseNewFrame(state.analysis);
    tracking.motion = state.analysis.markMotion ? state.analysis.motionMask : cv::Mat();
    startTrackerUpdate(tracking, frameAsRead(state.analysis), state.playback.framePosition - 1,
                       timeMs);
    return FrameStep::Read;
}

bool settingsPanelStep(AppState& state) {
    const SettingsRequest asked = drawSettingsPanel(state.panels, state.playback, state.analysis,
                                                    state.analysis.displayFrame);
    AnalysisState& analysis = state.analysis;
    analysis.useBackgroundSubtraction = asked.useBackgroundSubtraction;
    analysis.useCannyEdge = asked.useCannyEdge;
    analysis.detectRois = asked.detectRois;
    analysis.cannyLowThreshold = asked.cannyLowThreshold;
    analysis.cannyHighThreshold = asked.cannyHighThreshold;
    Playback& playback = state.playback;
    playback.fps = asked.fps;
    playback.pauseVideo = asked.pauseVideo;
    if (asked.seek) seekPlayback(playback, asked.framePosition);
    return asked.quit;
}

void trackingPanelStep(AppState& state) {
    const TrackingRequest asked = drawTrackingPanel(
        state.panels, state.tracking, state.playback.videoFps, state.analysis.displayFrame);
    const cv::Mat& frame = frameAsRead(state.analysis);
    if (!asked.kind.empty()) changeTrackerKind(state.tracking, frame, asked.kind);
    if (asked.stop) stopTracking(state.tracking);
    if (asked.switchRecovery) switchRecovery(state.tracking, frame, asked.recoveryOn);
    if (asked.switchEveryone) state.tracking.everyone.shown = asked.everyoneShown;
}

// Whether something besides a frame may have changed the picture since it was last built:
// it is drawn from the frame, the state and the mouse, and between passes only the mouse, a
// key and a frame read change the state (other changes set redrawNeeded).
static bool inputChanged(const AppState& state) {
    return state.redrawNeeded || tirn::mouse(tirn::MOUSE_PRESSED) ||
           tirn::mouse(tirn::MOUSE_RELEASED) || tirn::mouse(tirn::MOUSE_HELD) != state.drawnHeld ||
           tirn::mouse() != state.drawnCursor;
}

// The picture of each frame read, panels and all, once; a live source's as often as its
// recording's real length asks.
static void recordPicture(AppState& state) {
    if (!state.recorder || state.playback.framesRead == state.framesRecorded) return;
    bool written = true;
    for (long i = picturesToRecord(state.playback); i > 0 && written; i--) {
        written = state.recorder->add(state.analysis.displayFrame);
    }
    if (written) {
        state.framesRecorded = state.playback.framesRead;
        return;
    }
    // The file could not be written in full (a full disk): it ends on what it took, and the
    // run goes on without it.
    state.recorder->close();
    std::fprintf(stderr, "tirn-video: %s\n", state.recorder->writeError().c_str());
    state.recorder.reset();
    state.recordingFailed = true;
}

PassOutcome runPass(AppState& state, const EndFrame& endFrame) {
    // A frame, if one is due.
    const FrameStep step = frameStep(state);
    if (step == FrameStep::EndedEarly) return PassOutcome::EndedEarly;

    // The picture, the panels and the tracking overlay. Drawing on input can leave a change
    // that shows only in the next pass (a folded panel takes its new height then): such a
    // pass is followed by one more that builds.
    const bool input = inputChanged(state);
    state.pictureKept =
        state.analysis.reuseUnchangedWork && step != FrameStep::Read && !input && !state.settlePass;
    state.settlePass = input;
    if (!state.pictureKept) {
        state.drawnCursor = tirn::mouse();
        state.drawnHeld = tirn::mouse(tirn::MOUSE_HELD);
        state.redrawNeeded = false;
        // The tracker's update and the tracks of a frame just read are taken back before the
        // picture is built: while their threads work, the window's thread waits rather than
        // draws. Drawing beside them saves a fraction of a millisecond, and on a machine with
        // no core to spare it slows the detector's threads by a third.
        finishTrackerUpdate(state.tracking);
        buildDisplay(state.analysis);
        if (settingsPanelStep(state)) return PassOutcome::Quit;
        trackingPanelStep(state);
        const std::array<cv::Rect, 2> panels =
            panelAreas(state.panels);  // no allocation in the pass
        const PointerInput input = pointerInput();
        selectRegion(state.tracking, frameAsRead(state.analysis), input, panels.data(),
                     panels.size());
        // Everyone under the chosen one, whose box stays blue above them.
        if (state.tracking.everyone.shown) {
            drawEveryone(state.tracking.everyone, state.analysis.displayFrame);
        }
        drawTrackingOverlay(state.tracking, input, state.analysis.displayFrame);
    }
    // The rate goes to standard output in every pass while following, built or not.
    if (state.tracking.phase == TrackPhase::Following)
        printLine(std::to_string(state.playback.fps));

    // Show and record, and the input that came meanwhile.
    const int key = endFrame(state);
    recordPicture(state);
    // A key may change the state (space pauses) or fire a shortcut in the next drawing.
    if (key != -1) state.redrawNeeded = true;
    if (applyKey(state.playback, key)) return PassOutcome::Quit;
    return PassOutcome::Full;
}

static bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && a.isContinuous() && b.isContinuous() &&
           std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

bool showPicture(AppState& state) {
    // Passes between two frames mostly build the very same picture; sending it to the window
    // costs more than comparing it.
    if (state.pictureKept || (state.analysis.reuseUnchangedWork &&
                              samePixels(state.analysis.displayFrame, state.analysis.shownFrame))) {
        return false;
    }
    cv::imshow(state.windowName, state.analysis.displayFrame);
    // No copy: the next picture is built in the buffer shown before this one.
    state.analysis.spareFrame = state.analysis.shownFrame;
    state.analysis.shownFrame = state.analysis.displayFrame;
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

int keyWaitMs(const AppState& state) {
    const int waitMs =
        state.waitForTime ? state.clock.waitMs(state.now(), !state.playback.pauseVideo) : 0;
    // Behind on a frame that is late, the pass still takes the window's events.
    return state.frameLate ? std::max(waitMs, 1) : waitMs;
}

int showAndWait(AppState& state) {
    tirn::update(state.windowName);
    const int key = waitForKey(keyWaitMs(state), showPicture(state));
    // Closed with the window manager's close button, the window is gone (the window library
    // reports it hidden) and the next picture would open a new one without the kit's mouse
    // handler: the program ends as with Esc. Minimising does not hide it.
    if (cv::getWindowProperty(state.windowName, cv::WND_PROP_VISIBLE) < 1) return KEY_ESCAPE;
    return key;
}

// The end of a pass with no window: the kit's end of frame, and the picture kept as shown.
static int endHeadless(AppState& state) {
    tirn::update(state.windowName);
    AnalysisState& analysis = state.analysis;
    if (!state.pictureKept) {
        analysis.spareFrame = analysis.shownFrame;
        analysis.shownFrame = analysis.displayFrame;
    }
    return -1;
}

void runLoop(AppState& state, const LoopLimits& limits) {
    const auto passClockMs = std::make_shared<double>(0.0);
    // Headless, a frame a pass unless told otherwise: the run goes as fast as frames are read.
    const double passMs = limits.passMs > 0 ? static_cast<double>(limits.passMs)
                          : limits.headless ? 1000.0 / playbackFps(state.playback)
                                            : 0.0;
    if (passMs > 0) {
        state.now = [passClockMs] { return *passClockMs; };
        state.waitForTime = false;
    }
    const EndFrame endFrame = limits.headless ? EndFrame(endHeadless) : EndFrame(showAndWait);
    bool trackPending = !limits.track.empty();
    // Its line in place ends on every way out, before anything said after the run.
    ProgressReport progress(stderr, state.playback, limits.progress, limits.progressInPlace,
                            steadyNowMs());
    for (;;) {
        const PassOutcome outcome = runPass(state, endFrame);
        if (outcome == PassOutcome::Quit || (limits.stop != nullptr && *limits.stop)) break;
        // The end of the video: it would start again, or nothing more can be read.
        if (limits.headless && outcome == PassOutcome::EndedEarly) break;
        // The box is learnt from the first frame, once it has been read.
        if (trackPending && state.playback.framesRead > 0) {
            trackRegion(state.tracking, frameAsRead(state.analysis), limits.track);
            state.redrawNeeded = true;
            trackPending = false;
        }
        if (outcome != PassOutcome::Full) continue;
        ++state.fullPasses;
        *passClockMs += passMs;
        // For a watcher of a long run: how far it is, and that it still makes passes.
        progress.afterPass(state.fullPasses, steadyNowMs());
        if (state.fullPasses == limits.passes) break;
    }
}

}  // namespace app
