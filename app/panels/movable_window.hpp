// A panel drawn inside the picture, dragged by its title bar and folded to it.

#ifndef TIRN_VIDEO_MOVABLE_WINDOW_HPP
#define TIRN_VIDEO_MOVABLE_WINDOW_HPP

#include <opencv2/core.hpp>

namespace app {

/// Height of the panel's title bar, as the kit's window draws it.
const int TITLE_BAR_HEIGHT = 20;

/// A panel that can be dragged by its title bar and folded to it.
struct MovableWindow {
    int x = 10;
    int y = 50;
    int width = 270;
    int height = 340;          ///< 20 while folded, else expandedHeight; set every pass
    int expandedHeight = 340;  ///< height when unfolded
    cv::String title = "Settings (h hides)";
    int dragOffsetY = 0;  ///< cursor y minus y when the drag began
    int dragOffsetX = 0;  ///< cursor x minus x when the drag began
    bool dragging = false;
    bool minimized = false;
    bool minimizable = true;
};

/// What the panel covers now: its title bar, and its body while unfolded.
cv::Rect panelArea(const MovableWindow& panel);

/// The panel's frame, in this order: a press on the title bar starts a drag, a held button
/// moves it, a release pulls it back inside `frame` (the whole width and the title bar
/// stay in the picture); then the kit's window and its fold button.
void drawPanelFrame(MovableWindow& panel, cv::Mat& frame);

}  // namespace app

#endif  // TIRN_VIDEO_MOVABLE_WINDOW_HPP
