// Selecting a region with the mouse: where a drag begins and ends, and the tracker it starts.

#ifndef TIRN_VIDEO_SELECTION_HPP
#define TIRN_VIDEO_SELECTION_HPP

#include <cstddef>
#include <opencv2/core.hpp>

#include "tracking/tracking_state.hpp"

namespace app {

/// What the mouse did over the picture since the last pass, as the window reports it.
struct PointerInput {
    cv::Point cursor;       ///< where it is
    bool pressed = false;   ///< a button went down
    bool held = false;      ///< a button is down
    bool released = false;  ///< a button went up
    cv::Point pressedAt;    ///< where the last press happened
    cv::Point releasedAt;   ///< where the last release happened
};

/// The selection step of a pass: a press on the picture sets the anchor and ends tracking,
/// a drag moves the rectangle's end, a release over a large enough rectangle starts a new
/// tracker on it, learnt from `frame`. Presses that begin in one of the `panelCount` areas
/// at `panels` belong to that panel and are left alone. A drag is judged where its press and
/// release happened, so one that arrives whole between two passes selects from the one to
/// the other.
void selectRegion(TrackingState& tracking, const cv::Mat& frame, const PointerInput& input,
                  const cv::Rect* panels, size_t panelCount);

}  // namespace app

#endif  // TIRN_VIDEO_SELECTION_HPP
