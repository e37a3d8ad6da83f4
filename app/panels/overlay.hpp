// The tracking overlay: the selection's rectangle and labels, the tracker's box or the
// failure notice, drawn into the shown picture; and the mouse as the selection reads it.

#ifndef TIRN_VIDEO_OVERLAY_HPP
#define TIRN_VIDEO_OVERLAY_HPP

#include <opencv2/core.hpp>
#include <vector>

#include "tracking/selection.hpp"
#include "tracking/tracking_state.hpp"

namespace app {

/// The failure notice: its text and its look. Drawn large and thick enough to be read at a
/// glance, in red, beside the box's last place.
const char* const FAILURE_NOTICE_TEXT = "Tracking failure detected";
const double FAILURE_NOTICE_SCALE = 0.8;
const int FAILURE_NOTICE_THICKNESS = 2;

/// What the failure notice covers in a picture of `picture`'s size, descenders and stroke
/// width included, for the box's last place `box`: just below the box from its left side,
/// above it where there is no room below, and wholly inside the picture.
cv::Rect failureNoticeArea(const cv::Rect2d& box, cv::Size picture);

/// The kit's mouse state of the pass, as the selection reads it.
PointerInput pointerInput();

/// Draws what tracking shows after the selection step of the pass: while selecting with the
/// button held, the rectangle's corner and size beside it; idle or selecting, the
/// rectangle; following, the box; lost or failed, the failure notice beside the box's last
/// place, and while the chosen one is searched for, a dashed box where their track is
/// predicted.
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
