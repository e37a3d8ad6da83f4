// Selecting a region with the mouse, and the tracker's box or failure notice drawn.

#ifndef TIRN_VIDEO_SELECTION_HPP
#define TIRN_VIDEO_SELECTION_HPP

#include <cstddef>
#include <opencv2/core.hpp>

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

/// The selection and tracking step of a pass: a press on the picture sets the anchor and
/// ends tracking, a drag shows the live rectangle and its labels in `picture`, a release
/// over a large enough rectangle starts a new tracker on it, learnt from `frame`; then the
/// tracked box or the failure notice is drawn. Presses that begin in one of the `panelCount`
/// areas at `panels` belong
/// to that panel and are left alone. A drag is judged where its press and release happened,
/// so one that arrives whole between two passes selects from the one to the other.
void selectAndTrack(TrackingState& tracking, const cv::Mat& frame, cv::Mat& picture,
                    const cv::Rect* panels, size_t panelCount);

}  // namespace app

#endif  // TIRN_VIDEO_SELECTION_HPP
