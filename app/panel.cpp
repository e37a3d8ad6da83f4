#include "panel.hpp"

#include <algorithm>
#include <tirn/tirn.hpp>

#include "state.hpp"

namespace app {

namespace {

// Made once: a cv::String made from a literal this long in every pass would allocate.
const cv::String DIFFERENCE_LABEL = "Use Background Subtration";
const cv::String CANNY_LABEL = "Use Canny Edge";
const cv::String ROIS_LABEL = "Detect ROIs";
const cv::String PAUSE_LABEL = "Pause Video";
const cv::String QUIT_LABEL = "&Quit";
const cv::String NO_POSITION_LABEL = "Position: none";

}  // namespace

cv::Rect panelArea(const MovableWindow& panel) {
    return cv::Rect(panel.x, panel.y, panel.width,
                    panel.minimized ? TITLE_BAR_HEIGHT : panel.expandedHeight);
}

bool drawSettingsPanel(AppState& state) {
    MovableWindow& panel = state.settingsWindow;
    cv::Mat& frame = state.displayFrame;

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

    tirn::beginRow(frame, panel.x + 10, panel.y + 30, panel.width - 20, panel.height - 20, 0);
    tirn::beginColumn(panel.width - 10, panel.height - 20, 0);
    if (!panel.minimized) {
        const int barWidth = panel.width - 20;
        tirn::checkbox(DIFFERENCE_LABEL, &state.useBackgroundSubtraction, 0xCECECE);
        tirn::checkbox(CANNY_LABEL, &state.useCannyEdge, 0xCECECE);
        tirn::checkbox(ROIS_LABEL, &state.detectRois, 0xCECECE);
        tirn::trackbar<int>(barWidth, &state.cannyLowThreshold, 5, 150, 1, "%.1Lf", 0, 1);
        tirn::trackbar<int>(barWidth, &state.cannyHighThreshold, 80, 300, 1, "%.1Lf", 0, 1);
        tirn::trackbar<int>(barWidth, &state.fps, 2, state.fpsMax, 1, "%.1Lf", 0, 1);
        // A source that counts no frames (a camera, a stream, a single picture) has no
        // position to go to: a line says so where the control would be.
        if (state.frameCount <= 0) {
            tirn::text(NO_POSITION_LABEL);
        } else if (tirn::trackbar<int>(barWidth, &state.framePosition, 0, state.frameCount, 1,
                                       "%.1Lf", 0, 1)) {
            // A panel drawn with no video behind it (benchmarks, the soak's shadow) only
            // moves the number.
            if (state.source) state.source->seek(state.framePosition);
        }
        tirn::checkbox(PAUSE_LABEL, &state.pauseVideo, 0xCECECE);
        tirn::space(20);
        // The row and the column stay open: the program ends at once.
        if (tirn::button(barWidth, 30, QUIT_LABEL)) return true;
    }
    tirn::endColumn();
    tirn::endRow();
    return false;
}

}  // namespace app
