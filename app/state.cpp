/*
 * Puts the analysis, tracking, panel and clock records in their starting state and then starts
 * playback, and supplies the default time source in fractional milliseconds.
 */
#include "state.hpp"

#include <chrono>

#include "tracking/trackers.hpp"

namespace app {

double steadyNowMs() {
    using Clock = std::chrono::steady_clock;
    // The steady clock's zero point is arbitrary, so only the difference between two readings
    // means anything.
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void setUp(AppState& state) {
    setUpAnalysis(state.analysis);
    const TrackerMaker maker = state.tracking.trackerMaker;  // a test's stand-in stays
    state.tracking = TrackingState();
    state.tracking.trackerMaker = maker;
    state.tracking.trackerType = DEFAULT_TRACKER_KIND;
    createTracker(state.tracking);
    state.panels = PanelsState();
    state.clock = PlaybackClock();
    // Everyone's boxes are in the video's own pixels (a sequence's pictures: the picture's).
    const cv::Size videoSize(
        static_cast<int>(state.playback.capture.get(cv::CAP_PROP_FRAME_WIDTH)),
        static_cast<int>(state.playback.capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    // A source reporting 0 for one side, say 0x1080, gets an empty size.
    state.tracking.everyone.videoSize = videoSize.area() > 0 ? videoSize : cv::Size();
    // Last, because playback takes the capture over here: its width and height must already have
    // been read.
    startPlayback(state.playback, state.analysis.workFrame.size());
}

}  // namespace app
