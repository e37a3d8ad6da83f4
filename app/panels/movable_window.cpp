#include "panels/movable_window.hpp"

#include <algorithm>
#include <tirn/tirn.hpp>

namespace app {

cv::Rect panelArea(const MovableWindow& panel) {
    return cv::Rect(panel.x, panel.y, panel.width,
                    panel.minimized ? TITLE_BAR_HEIGHT : panel.expandedHeight);
}

void drawPanelFrame(MovableWindow& panel, cv::Mat& frame) {
    const cv::Point cursor = tirn::mouse();
    const bool onTitleBar =
        cv::Rect(panel.x, panel.y, panel.width, TITLE_BAR_HEIGHT).contains(cursor);

    // The height follows the fold state of the pass before: the fold button comes later.
    panel.height = panel.minimized ? TITLE_BAR_HEIGHT : panel.expandedHeight;

    bool dragging = false;
    if (!panel.dragging) {
        if (tirn::mouse(tirn::MOUSE_PRESSED) && onTitleBar) {
            panel.dragOffsetX = cursor.x - panel.x;
            panel.dragOffsetY = cursor.y - panel.y;
            panel.dragging = dragging = true;
        }
    } else if (tirn::mouse(tirn::MOUSE_HELD)) {
        panel.x = cursor.x - panel.dragOffsetX;
        panel.y = cursor.y - panel.dragOffsetY;
        dragging = true;
    } else {
        panel.dragging = false;
    }
    if (!dragging) {
        // Back inside once let go: the whole width and the title bar stay in the picture.
        panel.x = std::min(std::max(panel.x, 0), frame.cols - panel.width);
        panel.y = std::min(std::max(panel.y, 0), frame.rows - TITLE_BAR_HEIGHT);
    }

    tirn::window(frame, panel.x, panel.y, panel.width, panel.height, panel.title);
    if (panel.minimizable && tirn::button(frame, panel.x + panel.width - 20, panel.y + 1, 18, 18,
                                          panel.minimized ? "+" : "-")) {
        panel.minimized = !panel.minimized;
    }
}

}  // namespace app
