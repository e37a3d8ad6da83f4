// The settings panel: a window drawn inside the picture, dragged by its title bar and
// folded to it, holding the program's controls.

#ifndef TIRN_VIDEO_PANEL_HPP
#define TIRN_VIDEO_PANEL_HPP

#include <opencv2/core.hpp>

namespace app {

struct AppState;

/// Height of the panel's title bar, as the kit's window draws it.
const int TITLE_BAR_HEIGHT = 20;

/// A panel that can be dragged by its title bar and folded to it.
struct MovableWindow {
    int x = 10;
    int y = 50;
    int width = 270;
    int height = 340;          ///< 20 while folded, else expandedHeight; set every pass
    int expandedHeight = 340;  ///< height when unfolded
    cv::String title = "Settings";
    int dragOffsetY = 0;  ///< cursor y minus y when the drag began
    int dragOffsetX = 0;  ///< cursor x minus x when the drag began
    bool dragging = false;
    bool minimized = false;
    bool minimizable = true;
};

/// What the panel covers now: its title bar, and its body while unfolded.
cv::Rect panelArea(const MovableWindow& panel);

/// The tracking panel as it starts: folded in the top right corner of a picture
/// `pictureWidth` wide.
MovableWindow trackingPanel(int pictureWidth);

/// Whether a press at `at` belongs to one of the panels (then never to the picture).
bool onAPanel(const AppState& state, cv::Point at);

/// The panel step of a pass: moves or folds the panel as the mouse says, draws it into the
/// shown picture with its controls, which change the switches and settings in place (the
/// position control also seeks the video). True when Quit was clicked: the program ends
/// at once, leaving the panel's row and column open.
bool drawSettingsPanel(AppState& state);

/// The tracking panel's step, after the settings panel's: drawn above it, so where the two
/// overlap its presses are its own. Unfolded, it shows the tracker's kind (its "<" and ">"
/// buttons change it; while a tracker runs, the new kind starts at once on the current box),
/// the phase (and how long the object has been lost), the box, the cost of the last update
/// and a sparkline of recent costs, and a button that stops tracking.
void drawTrackingPanel(AppState& state);

}  // namespace app

#endif  // TIRN_VIDEO_PANEL_HPP
