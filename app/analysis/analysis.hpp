// Frame analysis: what becomes of each frame read, and the picture built from it each pass.

#ifndef TIRN_VIDEO_ANALYSIS_HPP
#define TIRN_VIDEO_ANALYSIS_HPP

#include "state.hpp"

namespace app {

/// Regions whose outline encloses more than this many pixels get a box.
const double MIN_REGION_AREA = 250.0;

/// After a frame was read into capturedFrame: scales it to working size as 8-bit BGR (a
/// frame of another kind is converted first), feeds the background model and makes
/// workFrame from it.
void analyseNewFrame(AppState& state);

/// Builds displayFrame from workFrame: a copy, its Canny edges, or a copy with boxes round
/// the regions its edges outline. The boxes go into the shown picture only. The edge or
/// region picture is reused while the frame, the switches and the thresholds stay as they
/// were (unless reuseUnchangedWork is false). When the difference switch changed since
/// workFrame was made, workFrame is made again first: a paused picture follows it at once.
/// The picture is never built in shownFrame's buffer, which stays as it was sent.
void buildDisplay(AppState& state);

}  // namespace app

#endif  // TIRN_VIDEO_ANALYSIS_HPP
