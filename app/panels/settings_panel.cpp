#include <string>
#include <tirn/tirn.hpp>

#include "panels/panels.hpp"

namespace app {

namespace {

// Made once: a cv::String made from a literal this long in every pass would allocate.
const cv::String DIFFERENCE_LABEL = "Use Background Subtration";
const cv::String CANNY_LABEL = "Use Canny Edge";
const cv::String ROIS_LABEL = "Detect ROIs";
const cv::String PAUSE_LABEL = "Pause Video";
const cv::String QUIT_LABEL = "&Quit";
const cv::String NO_POSITION_LABEL = "Position: none";
// Frame counts from which the position's labels drop their tenths, and from which they
// show two digits and an exponent.
const int POSITION_TENTHS_BELOW = 100000;
const int POSITION_DIGITS_BELOW = 10000000;

}  // namespace

MovableWindow trackingPanel(int pictureWidth) {
    MovableWindow panel;
    panel.width = 250;
    panel.height = panel.expandedHeight = 235;
    panel.x = pictureWidth - panel.width;
    panel.y = 0;
    panel.title = "Tracking (h hides)";
    panel.minimized = true;
    return panel;
}

std::array<cv::Rect, 2> panelAreas(const PanelsState& panels) {
    if (panels.hidden) return {};
    return {panelArea(panels.settingsWindow), panelArea(panels.trackingWindow)};
}

void keepPanels(PanelsState& panels, const cv::Mat& picture) {
    const std::array<cv::Rect, 2> areas = panelAreas(panels);
    const cv::Rect inside(0, 0, picture.cols, picture.rows);
    // The same buffers pass after pass: a copy of the same size allocates nothing.
    for (size_t i = 0; i < areas.size(); i++) {
        const cv::Rect area = areas[i] & inside;
        if (area.empty()) {
            panels.kept[i].release();
        } else {
            picture(area).copyTo(panels.kept[i]);
        }
    }
}

void putBackPanels(const PanelsState& panels, cv::Mat& picture) {
    const std::array<cv::Rect, 2> areas = panelAreas(panels);
    const cv::Rect inside(0, 0, picture.cols, picture.rows);
    // The settings panel first: the tracking panel lies above it.
    for (size_t i = 0; i < areas.size(); i++) {
        const cv::Rect area = areas[i] & inside;
        if (!area.empty() && area.size() == panels.kept[i].size()) {
            cv::Mat into = picture(area);
            panels.kept[i].copyTo(into);
        }
    }
}

// The position's labels as the other controls show theirs ("795.0"), but for larger
// counts whole numbers, and for the largest two digits and an exponent, so that every label
// ends inside the panel (an int's largest, 2147483647, is read from a bad file).
static const char* positionFormat(int frameCount) {
    if (frameCount < POSITION_TENTHS_BELOW) return "%.1Lf";
    return frameCount < POSITION_DIGITS_BELOW ? "%.0Lf" : "%.2Lg";
}

SettingsRequest drawSettingsPanel(PanelsState& panels, const Playback& playback,
                                  const AnalysisState& analysis, cv::Mat& picture) {
    MovableWindow& panel = panels.settingsWindow;
    SettingsRequest asked;
    asked.useBackgroundSubtraction = analysis.useBackgroundSubtraction;
    asked.useCannyEdge = analysis.useCannyEdge;
    asked.detectRois = analysis.detectRois;
    asked.cannyLowThreshold = analysis.cannyLowThreshold;
    asked.cannyHighThreshold = analysis.cannyHighThreshold;
    asked.fps = playback.fps;
    asked.framePosition = playback.framePosition;
    asked.pauseVideo = playback.pauseVideo;

    // The tracking panel lies above this one: the mouse over it is its own.
    tirn::cover(panelArea(panels.trackingWindow));
    drawPanelFrame(panel, picture);

    tirn::beginRow(picture, panel.x + 10, panel.y + 30, panel.width - 20, panel.height - 20, 0);
    tirn::beginColumn(panel.width - 10, panel.height - 20, 0);
    if (!panel.minimized) {
        const int barWidth = panel.width - 20;
        tirn::checkbox(DIFFERENCE_LABEL, &asked.useBackgroundSubtraction, 0xCECECE);
        tirn::checkbox(CANNY_LABEL, &asked.useCannyEdge, 0xCECECE);
        tirn::checkbox(ROIS_LABEL, &asked.detectRois, 0xCECECE);
        tirn::trackbar<int>(barWidth, &asked.cannyLowThreshold, 5, 150, 1, "%.1Lf", 0, 1);
        tirn::trackbar<int>(barWidth, &asked.cannyHighThreshold, 80, 300, 1, "%.1Lf", 0, 1);
        tirn::trackbar<int>(barWidth, &asked.fps, 2, playback.fpsMax, 1, "%.1Lf", 0, 1);
        // A source that counts no frames (a camera, a stream, a single picture) has no
        // position to go to: a line says so where the control would be.
        if (playback.frameCount <= 0) {
            tirn::text(NO_POSITION_LABEL);
        } else {
            asked.seek = tirn::trackbar<int>(barWidth, &asked.framePosition, 0, playback.frameCount,
                                             1, positionFormat(playback.frameCount), 0, 1);
        }
        tirn::checkbox(PAUSE_LABEL, &asked.pauseVideo, 0xCECECE);
        tirn::space(20);
        // The row and the column stay open: the program ends at once.
        if (tirn::button(barWidth, 30, QUIT_LABEL)) {
            tirn::uncover();
            asked.quit = true;
            return asked;
        }
    }
    tirn::endColumn();
    tirn::endRow();
    tirn::uncover();
    return asked;
}

}  // namespace app
