// Region selection and object tracking.

#ifndef TIRN_VIDEO_TRACKING_HPP
#define TIRN_VIDEO_TRACKING_HPP

#include "state.hpp"

namespace app {

/// Replaces the tracker by a fresh one of the chosen kind. Kinds without a constructor
/// ("MOSSE", "CSRT") leave the tracker as it was.
void createTracker(AppState& state);

/// Moves the tracked box on the frame just read. An error raised by the tracker counts as
/// a failed update and is reported on standard error.
void updateTracker(AppState& state);

/// Smallest selection, in pixels of area, that starts a tracker: anything up to it is
/// taken for a click.
const int MIN_SELECTION_AREA = 100;

/// The selection as a tracker takes it: sizes made positive, clipped to a picture of
/// `pictureSize`.
cv::Rect2d selectionBox(int x, int y, int width, int height, cv::Size pictureSize);

/// Starts tracking `box` as a release over that selection would: a fresh tracker learns it
/// from the working frame, "Tracking init" is printed, and the following passes update
/// and draw it. False when no tracker could be started.
bool trackRegion(AppState& state, const cv::Rect& box);

/// The selection and tracking step of a pass: a press sets the anchor, a drag shows the
/// live rectangle and its labels, a release over a large enough rectangle starts a new
/// tracker; then the tracked box or the failure notice is drawn. Presses that begin on the
/// settings panel belong to the panel and are left alone.
void selectAndTrack(AppState& state);

}  // namespace app

#endif  // TIRN_VIDEO_TRACKING_HPP
