#include "tracking/selection.hpp"

#include <algorithm>

#include "tracking/follow.hpp"

namespace app {

static bool onAPanel(const cv::Rect* panels, size_t panelCount, cv::Point at) {
    return std::any_of(panels, panels + panelCount,
                       [at](const cv::Rect& panel) { return panel.contains(at); });
}

// The only places where a drag changes the phase: a press on the picture and a release.

static void beginSelection(TrackingState& tracking, cv::Point at) {
    tracking.phase = TrackPhase::Selecting;
    tracking.anchor = tracking.end = at;
}

// A release ends the selection: a rectangle of more than MIN_SELECTION_AREA pixels inside
// the picture starts a tracker, anything smaller is a click and leaves its rectangle.
static void endSelection(TrackingState& tracking, const cv::Mat& frame, cv::Point at) {
    tracking.end = at;
    // A drag up and to the right or down and to the left (a negative product of the signed
    // sizes) starts nothing. Computed wide: far drags outside the picture must not overflow.
    const long long signedArea = static_cast<long long>(at.x - tracking.anchor.x) *
                                 static_cast<long long>(at.y - tracking.anchor.y);
    const cv::Rect2d box = selectionBox(tracking.anchor, at, frame.size());
    if (signedArea > MIN_SELECTION_AREA && box.area() > MIN_SELECTION_AREA) {
        startTracking(tracking, frame, box);
    } else {
        tracking.phase = TrackPhase::Idle;
    }
}

// What each pass sees of one drag (the window clears pressed and released at each pass),
// and the phase at the end of the pass. A drag is judged where its press and release
// happened, not where the cursor is by the pass: both can arrive between two passes.
//
//   events before the pass   PRESSED  HELD  RELEASED  phase after
//   press on the picture     yes      yes   no        Selecting
//   moves                    no       yes   no        Selecting, the end at the cursor
//   release                  no       no    yes       Following, Failed, or Idle (a click)
//   press, moves, release    yes      no    yes       as a release
//   release, press           yes      yes   yes       Selecting (anew)
//   press on a panel         yes      yes   no        unchanged
//
// The rectangle of a click is empty whatever an earlier drag measured: its size is always
// taken from the anchor and the end of the same drag.
void selectRegion(TrackingState& tracking, const cv::Mat& frame, const PointerInput& input,
                  const cv::Rect* panels, size_t panelCount) {
    // Held again after a release: the release came first and ends the drag before the press.
    const bool releaseFirst = input.pressed && input.held && input.released;
    if (releaseFirst && tracking.phase == TrackPhase::Selecting) {
        endSelection(tracking, frame, input.releasedAt);
    }
    if (input.pressed && !onAPanel(panels, panelCount, input.pressedAt)) {
        beginSelection(tracking, input.pressedAt);
    }
    if (tracking.phase == TrackPhase::Selecting && input.held) tracking.end = input.cursor;
    if (tracking.phase == TrackPhase::Selecting && input.released && !releaseFirst) {
        endSelection(tracking, frame, input.releasedAt);
    }
}

}  // namespace app
