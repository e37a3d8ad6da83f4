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

}  // namespace app

#endif  // TIRN_VIDEO_TRACKING_HPP
