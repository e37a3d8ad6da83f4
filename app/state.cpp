#include "state.hpp"

#include <chrono>

#include "tracking/trackers.hpp"

namespace app {

double steadyNowMs() {
    using Clock = std::chrono::steady_clock;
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
    startPlayback(state.playback, state.analysis.workFrame.size());
}

}  // namespace app
