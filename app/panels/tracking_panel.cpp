/*
 * Draws the tracking panel into the picture for one pass and turns clicks on it into a request.
 * The tracking state comes in read-only, so a click changes nothing here except the panel's own
 * frame state: the caller has to act on the returned request. Controls and text are placed at
 * fixed offsets below the title bar, from the panel's position after its frame step has run.
 */
#include <algorithm>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

#include "panels/panels.hpp"
#include "tracking/trackers.hpp"

namespace app {

namespace {

// Made once: a cv::String made from a literal this long in every pass would allocate.
const cv::String STOP_LABEL = "Stop tracking";
const cv::String RECOVER_LABEL = "recover when lost";
const cv::String EVERYONE_LABEL = "Follow everyone";

}  // namespace

// The next kind from `kind` in the list, `step` 1 forwards or -1 backwards, round the ends;
// kinds that cannot be had here are passed over.
static std::string neighbourKind(const std::string& kind, int step) {
    const std::vector<std::string>& kinds = trackerKinds();
    const int count = static_cast<int>(kinds.size());
    // A `kind` that is not in the list gives `count` here, one past the last index, so `at` must
    // not index `kinds` before the wrap below.
    int at = static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    for (int tried = 0; tried < count; tried++) {
        // The second `+ count) % count` is for steps backwards, since C++ keeps the sign of a
        // remainder: from 0 with step -1 and 3 kinds, -1 % 3 is -1, then 2, the last kind.
        at = ((at + step) % count + count) % count;
        if (trackerAvailable(kinds[at])) return kinds[at];
    }
    return kind;
}

TrackingRequest drawTrackingPanel(PanelsState& panels, const TrackingState& tracking,
                                  double videoFps, cv::Mat& picture) {
    TrackingRequest asked;
    MovableWindow& panel = panels.trackingWindow;
    drawPanelFrame(panel, picture);
    // Folded, the request keeps its defaults, which ask for nothing.
    if (panel.minimized) return asked;

    const int left = panel.x + 10;
    const int top = panel.y + TITLE_BAR_HEIGHT;
    const int inner = panel.width - 20;
    int step = 0;
    if (tirn::button(picture, left, top + 8, 24, 20, "<")) step = -1;
    if (tirn::button(picture, left + inner - 24, top + 8, 24, 20, ">")) step = 1;
    tirn::printf(picture, left + 34, top + 13, "kind %s", tracking.trackerType.c_str());
    // With no other kind available this is the current kind again, not an empty string.
    if (step != 0) asked.kind = neighbourKind(tracking.trackerType, step);

    const bool recovering = tracking.recoveryOn && tracking.phase != TrackPhase::Idle &&
                            tracking.phase != TrackPhase::Selecting;
    const double lostS = tracking.lostFrames / videoFps;
    // The order matters: the plain Lost branch further down would also match a running or ended
    // search, so those two are tested first.
    if (tracking.phase == TrackPhase::Lost && recovering && tracking.chosen.searching()) {
        tirn::printf(picture, left, top + 38, "searching for %.1f s", lostS);
    } else if (tracking.phase == TrackPhase::Lost && recovering && tracking.chosen.stopped) {
        tirn::printf(picture, left, top + 38, "lost: search ended after %.0f s", SEARCH_LIMIT_S);
    } else if (tracking.phase == TrackPhase::Lost) {
        tirn::printf(picture, left, top + 38, "lost for %d frames (%.1f s)", tracking.lostFrames,
                     lostS);
    } else if (recovering && tracking.chosen.recoveries > 0) {
        const int times = tracking.chosen.recoveries;
        tirn::printf(picture, left, top + 38, "%s, recovered %d time%s", phaseName(tracking.phase),
                     times, times == 1 ? "" : "s");
    } else {
        tirn::printf(picture, left, top + 38, "%s", phaseName(tracking.phase));
    }
    if (tracking.phase == TrackPhase::Following || tracking.phase == TrackPhase::Lost) {
        tirn::printf(picture, left, top + 56, "box %.0f, %.0f, %.0f x %.0f", tracking.bbox.x,
                     tracking.bbox.y, tracking.bbox.width, tracking.bbox.height);
        tirn::printf(picture, left, top + 74, "update %.1f ms", tracking.updateMs);
    }
    tirn::sparkline(picture, tracking.updateCosts, left, top + 92, inner, 36, 0x40C0FF);
    asked.stop = tirn::button(picture, left, top + 136, inner, 26, STOP_LABEL);
    asked.recoveryOn = tracking.recoveryOn;
    tirn::checkbox(picture, left, top + 172, RECOVER_LABEL, &asked.recoveryOn);
    // The check box worked on a copy, so a difference from the state means it was clicked in this
    // pass.
    asked.switchRecovery = asked.recoveryOn != tracking.recoveryOn;
    asked.everyoneShown = tracking.everyone.shown;
    tirn::checkbox(picture, left, top + 192, EVERYONE_LABEL, &asked.everyoneShown);
    asked.switchEveryone = asked.everyoneShown != tracking.everyone.shown;
    // The count follows the tracking state, not the box just ticked.
    if (everyoneRuns(tracking.everyone)) {
        tirn::printf(picture, left + 140, top + 196, "%zu followed",
                     tracking.everyone.tracks.size());
    }
    return asked;
}

}  // namespace app
