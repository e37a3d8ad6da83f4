// The tracking overlay: the selection's rectangle and labels, the tracker's box or the
// failure notice, drawn into the shown picture; and the mouse as the selection reads it.

#ifndef TIRN_VIDEO_OVERLAY_HPP
#define TIRN_VIDEO_OVERLAY_HPP

#include <opencv2/core.hpp>

#include "tracking/selection.hpp"
#include "tracking/tracking_state.hpp"

namespace app {

/// The failure notice: its text, the left end of its baseline, and its look. Drawn large
/// and thick enough to be read at a glance, in red.
const char* const FAILURE_NOTICE_TEXT = "Tracking failure detected";
const int FAILURE_NOTICE_X = 300;
const int FAILURE_NOTICE_Y = 400;
const double FAILURE_NOTICE_SCALE = 0.8;
const int FAILURE_NOTICE_THICKNESS = 2;

/// What the failure notice covers in the picture, descenders and stroke width included.
cv::Rect failureNoticeArea();

/// The kit's mouse state of the pass, as the selection reads it.
PointerInput pointerInput();

/// Draws what tracking shows after the selection step of the pass: while selecting with the
/// button held, the rectangle's corner and size beside it; idle or selecting, the
/// rectangle; following, the box; lost or failed, the failure notice.
void drawTrackingOverlay(const TrackingState& tracking, const PointerInput& input,
                         cv::Mat& picture);

/// Draws every track of `everyone` into `picture` (the boxes are in the video's pixels,
/// scaled to the picture's): its box and number in a colour of its own, and its trail.
void drawEveryone(const EveryoneState& everyone, cv::Mat& picture);

}  // namespace app

#endif  // TIRN_VIDEO_OVERLAY_HPP
