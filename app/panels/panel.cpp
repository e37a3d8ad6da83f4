#include "panels/panel.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tirn/internal.hpp>
#include <tirn/tirn.hpp>
#include <vector>

#include "state.hpp"
#include "tracking/tracking.hpp"

namespace app {

namespace {

// Made once: a cv::String made from a literal this long in every pass would allocate.
const cv::String DIFFERENCE_LABEL = "Use Background Subtration";
const cv::String CANNY_LABEL = "Use Canny Edge";
const cv::String ROIS_LABEL = "Detect ROIs";
const cv::String PAUSE_LABEL = "Pause Video";
const cv::String QUIT_LABEL = "&Quit";
const cv::String STOP_LABEL = "Stop tracking";
const cv::String NO_POSITION_LABEL = "Position: none";

}  // namespace

cv::Rect panelArea(const MovableWindow& panel) {
    return cv::Rect(panel.x, panel.y, panel.width,
                    panel.minimized ? TITLE_BAR_HEIGHT : panel.expandedHeight);
}

MovableWindow trackingPanel(int pictureWidth) {
    MovableWindow panel;
    panel.width = 250;
    panel.height = panel.expandedHeight = 190;
    panel.x = pictureWidth - panel.width;
    panel.y = 0;
    panel.title = "Tracking";
    panel.minimized = true;
    return panel;
}

bool onAPanel(const AppState& state, cv::Point at) {
    return panelArea(state.settingsWindow).contains(at) ||
           panelArea(state.trackingWindow).contains(at);
}

// The panel's frame, in this order: a press on the title bar starts a drag, a held button
// moves it, a release pulls it back inside the picture; then the window and its fold button.
static void drawPanelFrame(MovableWindow& panel, cv::Mat& frame) {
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

namespace {

// While alive, the window's mouse shows nothing to the kit's components: no button, the
// cursor off the picture. A panel drawn below another one draws under it so, so that a
// press on the upper one never reaches a control beneath it.
class MouseHidden {
  public:
    explicit MouseHidden(const cv::String& window)
        : context_(tirn::internal::getContext(window)), kept_(context_->mouseState) {
        tirn::tirn_mouse_t& mouse = context_->mouseState;
        for (tirn::tirn_mouse_btn_t* button :
             {&mouse.combined, &mouse.byButton[0], &mouse.byButton[1], &mouse.byButton[2]}) {
            button->upThisFrame = button->downThisFrame = button->held = false;
        }
        mouse.cursor = cv::Point(-1000000, -1000000);
    }
    ~MouseHidden() { context_->mouseState = kept_; }
    MouseHidden(const MouseHidden&) = delete;
    MouseHidden& operator=(const MouseHidden&) = delete;

  private:
    tirn::tirn_context_t* context_;
    tirn::tirn_mouse_t kept_;
};

}  // namespace

bool drawSettingsPanel(AppState& state) {
    MovableWindow& panel = state.settingsWindow;
    cv::Mat& frame = state.displayFrame;

    // Where the tracking panel lies above it, the press is the tracking panel's; a drag of
    // this panel that passes under it goes on.
    std::unique_ptr<MouseHidden> hidden;
    if (!panel.dragging && panelArea(state.trackingWindow).contains(tirn::mouse())) {
        hidden = std::make_unique<MouseHidden>(state.windowName);
    }
    drawPanelFrame(panel, frame);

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
        if (tirn::button(barWidth, 30, QUIT_LABEL)) {
            hidden.reset();
            return true;
        }
    }
    tirn::endColumn();
    tirn::endRow();
    return false;
}

// The next kind from `kind` in the list, `step` 1 forwards or -1 backwards, round the ends;
// kinds that cannot be had here are passed over.
static std::string neighbourKind(const std::string& kind, int step) {
    const std::vector<std::string>& kinds = trackerKinds();
    const int count = static_cast<int>(kinds.size());
    int at = static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    for (int tried = 0; tried < count; tried++) {
        at = ((at + step) % count + count) % count;
        if (trackerAvailable(kinds[at])) return kinds[at];
    }
    return kind;
}

void drawTrackingPanel(AppState& state) {
    MovableWindow& panel = state.trackingWindow;
    cv::Mat& frame = state.displayFrame;
    drawPanelFrame(panel, frame);
    if (panel.minimized) return;

    const int left = panel.x + 10;
    const int top = panel.y + TITLE_BAR_HEIGHT;
    const int inner = panel.width - 20;
    int step = 0;
    if (tirn::button(frame, left, top + 8, 24, 20, "<")) step = -1;
    if (tirn::button(frame, left + inner - 24, top + 8, 24, 20, ">")) step = 1;
    tirn::printf(frame, left + 34, top + 13, "kind %s", state.trackerType.c_str());
    if (step != 0) changeTrackerKind(state, neighbourKind(state.trackerType, step));

    const TrackingState& tracking = state.tracking;
    if (tracking.phase == TrackPhase::Lost) {
        tirn::printf(frame, left, top + 38, "lost for %d frames (%.1f s)", tracking.lostFrames,
                     tracking.lostFrames / state.videoFps);
    } else {
        tirn::printf(frame, left, top + 38, "%s", phaseName(tracking.phase));
    }
    if (tracking.phase == TrackPhase::Following || tracking.phase == TrackPhase::Lost) {
        tirn::printf(frame, left, top + 56, "box %.0f, %.0f, %.0f x %.0f", state.bbox.x,
                     state.bbox.y, state.bbox.width, state.bbox.height);
        tirn::printf(frame, left, top + 74, "update %.1f ms", tracking.updateMs);
    }
    tirn::sparkline(frame, tracking.updateCosts, left, top + 92, inner, 36, 0x40C0FF);
    if (tirn::button(frame, left, top + 136, inner, 26, STOP_LABEL)) stopTracking(state);
}

}  // namespace app
