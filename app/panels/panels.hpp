// The settings and tracking panels: what they show and steer, and where they lie.

#ifndef TIRN_VIDEO_PANELS_HPP
#define TIRN_VIDEO_PANELS_HPP

#include <array>
#include <opencv2/core.hpp>

#include "analysis/analysis.hpp"
#include "panels/movable_window.hpp"
#include "sources/playback.hpp"
#include "tracking/tracking_state.hpp"

namespace app {

/// The tracking panel as it starts: folded in the top right corner of a picture
/// `pictureWidth` wide.
MovableWindow trackingPanel(int pictureWidth);

/// What the panels show and steer: the playback, the pictures with their switches and
/// thresholds, and the tracking; and the two panels themselves.
struct PanelState : Playback, AnalysisState {
    TrackingState tracking;  ///< the selection and the tracker's phase
    MovableWindow settingsWindow;
    MovableWindow trackingWindow = trackingPanel(FRAME_WIDTH);  ///< drawn above the settings panel
};

/// Where the two panels lie now: a press there belongs to them, never to the picture.
std::array<cv::Rect, 2> panelAreas(const PanelState& state);

/// The panel step of a pass: moves or folds the panel as the mouse says, draws it into the
/// shown picture with its controls, which change the switches and settings in place (the
/// position control also seeks the video). The tracking panel, drawn later, lies above it:
/// the mouse over it is hidden from this panel (tirn::cover). True when Quit was clicked:
/// the program ends at once, leaving the panel's row and column open.
bool drawSettingsPanel(PanelState& state);

/// The tracking panel's step, after the settings panel's. Unfolded, it shows the tracker's
/// kind (its "<" and ">" buttons change it; while a tracker runs, the new kind starts at once
/// on the current box), the phase (and how long the object has been lost), the box, the
/// cost of the last update and a sparkline of recent costs, and a button that stops
/// tracking.
void drawTrackingPanel(PanelState& state);

}  // namespace app

#endif  // TIRN_VIDEO_PANELS_HPP
