#include "tracking/selection.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>

#include "tracking/follow.hpp"

namespace app {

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

static void drawTrackingResult(const TrackingState& tracking, cv::Mat& picture) {
    if (tracking.phase == TrackPhase::Following) {
        const cv::Rect box(cvRound(tracking.bbox.x), cvRound(tracking.bbox.y),
                           cvRound(tracking.bbox.width), cvRound(tracking.bbox.height));
        cv::rectangle(picture, box, cv::Scalar(255, 0, 0), 2, 1, 0);
    } else {
        cv::putText(picture, FAILURE_NOTICE_TEXT, cv::Point(FAILURE_NOTICE_X, FAILURE_NOTICE_Y),
                    cv::FONT_HERSHEY_SIMPLEX, FAILURE_NOTICE_SCALE, cv::Scalar(0, 0, 255),
                    FAILURE_NOTICE_THICKNESS, cv::LINE_8, false);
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
//   press on a panel         yes      yes   no        unchanged            unchanged
//   a frame read, following or lost                   Following or Lost    box or notice
//
// The rectangle of a click is empty whatever an earlier drag measured: its size is always
// taken from the anchor and the end of the same drag.
void selectAndTrack(TrackingState& tracking, const cv::Mat& frame, cv::Mat& picture,
                    const cv::Rect* panels, size_t panelCount) {
    const cv::Point cursor = tirn::mouse();
    const bool pressed = tirn::mouse(tirn::MOUSE_PRESSED);
    const bool held = tirn::mouse(tirn::MOUSE_HELD);
    const bool released = tirn::mouse(tirn::MOUSE_RELEASED);
    // Held again after a release: the release came first and ends the drag before the press.
    const bool releaseFirst = pressed && held && released;

    if (releaseFirst && tracking.phase == TrackPhase::Selecting) {
        endSelection(tracking, frame, tirn::mouseReleasedAt());
    }
    if (pressed && !onAPanel(panels, panelCount, tirn::mousePressedAt())) {
        beginSelection(tracking, tirn::mousePressedAt());
    }
    if (tracking.phase == TrackPhase::Selecting && held) {
        tracking.end = cursor;
        const cv::Point size = tracking.end - tracking.anchor;
        tirn::printf(picture, tracking.anchor.x + 5, tracking.anchor.y + 5, 0.3, 0xFF0000,
                     "(%d,%d)", tracking.anchor.x, tracking.anchor.y);
        tirn::printf(picture, cursor.x + 5, cursor.y + 5, 0.3, 0xFF0000, "w:%d, h:%d", size.x,
                     size.y);
    }
    if (tracking.phase == TrackPhase::Selecting && released && !releaseFirst) {
        endSelection(tracking, frame, tirn::mouseReleasedAt());
    }

    if (tracking.phase == TrackPhase::Idle || tracking.phase == TrackPhase::Selecting) {
        const cv::Point size = tracking.end - tracking.anchor;
        tirn::rect(picture, tracking.anchor.x, tracking.anchor.y, size.x, size.y, 0xFF0000,
                   0xD00000FF);
        return;
    }
    drawTrackingResult(tracking, picture);
}

}  // namespace app
