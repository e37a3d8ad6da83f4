// The tracking overlay: the selection's rectangle and labels, the tracker's box or the
// failure notice, drawn into the shown picture; and the mouse as the selection reads it.

#ifndef TIRN_VIDEO_OVERLAY_HPP
#define TIRN_VIDEO_OVERLAY_HPP

#include <opencv2/core.hpp>
#include <vector>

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

/// The colour of track `id`'s box, trail and number: one of twenty far apart from one
/// another and from the chosen one's blue, in turn, so that tracks numbered less than twenty
/// apart never share one.
cv::Scalar trackColour(int id);

/// Where each track of `everyone` has its number drawn in a picture of `picture`'s size, in
/// the tracks' order: a label on its box's top left corner, above it (inside it at the
/// picture's top), wholly inside the picture, moved up or down clear of the labels before it
/// where there is room.
void numberLabelAreas(const EveryoneState& everyone, cv::Size picture,
                      std::vector<cv::Rect>& labels);

/// Draws every track of `everyone` into `picture` (the boxes are in the video's pixels,
/// scaled to the picture's): its box and trail in its colour, then every number, in black or
/// white on a label of the track's colour, above all boxes.
void drawEveryone(const EveryoneState& everyone, cv::Mat& picture);

}  // namespace app

#endif  // TIRN_VIDEO_OVERLAY_HPP
