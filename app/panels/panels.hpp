// The settings and tracking panels: what they show and steer, and where they lie.

#ifndef TIRN_VIDEO_PANELS_HPP
#define TIRN_VIDEO_PANELS_HPP

#include <array>
#include <opencv2/core.hpp>
#include <string>

#include "analysis/analysis.hpp"
#include "panels/movable_window.hpp"
#include "sources/playback.hpp"
#include "tracking/tracking_state.hpp"

namespace app {

/// The tracking panel as it starts: folded in the top right corner of a picture
/// `pictureWidth` wide.
MovableWindow trackingPanel(int pictureWidth);

/// The panels' own record: where the two lie, whether they are folded, and whether both are
/// hidden.
struct PanelsState {
    MovableWindow settingsWindow;
    MovableWindow trackingWindow = trackingPanel(FRAME_WIDTH);  ///< drawn above the settings panel
    bool hidden = false;          ///< neither is drawn nor takes a press (the h key)
    std::array<cv::Mat, 2> kept;  ///< the panels' pixels as drawn in the pass (keepPanels)
};

/// Where the two panels lie now: a press there belongs to them, never to the picture. Empty
/// while they are hidden.
std::array<cv::Rect, 2> panelAreas(const PanelsState& panels);

/// Keeps the panels above what the pass draws into `picture` after them (the tracks, the
/// box, the notice): keepPanels copies the panels' pixels once they are drawn, and
/// putBackPanels lays them over the picture again.
void keepPanels(PanelsState& panels, const cv::Mat& picture);
void putBackPanels(const PanelsState& panels, cv::Mat& picture);

/// What the user set in the settings panel in one pass: every value its controls show, as
/// they stand after the pass.
struct SettingsRequest {
    bool useBackgroundSubtraction = false;
    bool useCannyEdge = false;
    bool detectRois = false;
    int cannyLowThreshold = 0;
    int cannyHighThreshold = 0;
    int fps = 0;            ///< the playback rate
    int framePosition = 0;  ///< the position control's value
    bool seek = false;      ///< the position control moved: play from framePosition
    bool pauseVideo = false;
    bool quit = false;  ///< Quit was clicked: the program ends at once
};

/// The settings panel's step: moves or folds the panel as the mouse says and draws it into
/// `picture` with its controls, which show the switches and thresholds of `analysis` and the
/// rate, position and pause of `playback`; returns what they say after the pass. The
/// tracking panel, drawn later, lies above it: the mouse over it is hidden from this panel
/// (tirn::cover). On Quit it returns at once, leaving the panel's row and column open.
SettingsRequest drawSettingsPanel(PanelsState& panels, const Playback& playback,
                                  const AnalysisState& analysis, cv::Mat& picture);

/// What the user asked of the tracker in the tracking panel in one pass.
struct TrackingRequest {
    std::string kind;             ///< a kind to follow with from now on; empty for none
    bool stop = false;            ///< "Stop tracking" was clicked
    bool switchRecovery = false;  ///< "recover when lost" changed, to recoveryOn
    bool recoveryOn = false;
    bool switchEveryone = false;  ///< "Follow everyone" changed, to everyoneShown
    bool everyoneShown = false;
};

/// The tracking panel's step, after the settings panel's. Unfolded, it shows the tracker's
/// kind (its "<" and ">" buttons ask for the next kind that can be had here), the phase of
/// `tracking` (and how long the object has been lost, in seconds at `videoFps`), the box,
/// the cost of the last update and a sparkline of recent costs, a button that stops
/// tracking, the "recover when lost" check box, and the "Follow everyone" check box with how
/// many are followed.
TrackingRequest drawTrackingPanel(PanelsState& panels, const TrackingState& tracking,
                                  double videoFps, cv::Mat& picture);

}  // namespace app

#endif  // TIRN_VIDEO_PANELS_HPP
