#include "shadow_panel.hpp"

#include <opencv2/highgui.hpp>
#include <tirn/tirn.hpp>

#include "panels/input_rules.hpp"
#include "panels/panels.hpp"

namespace soak {

namespace {

const int DOWN_EVENT[] = {cv::EVENT_LBUTTONDOWN, cv::EVENT_MBUTTONDOWN, cv::EVENT_RBUTTONDOWN};
const int UP_EVENT[] = {cv::EVENT_LBUTTONUP, cv::EVENT_MBUTTONUP, cv::EVENT_RBUTTONUP};

int index(int button) {
    CV_Assert(button >= 1 && button <= 3);
    return button - 1;
}

}  // namespace

ShadowPanel::ShadowPanel() {
    // A name of its own, so that a program state in the same process keeps its context.
    state_.windowName = "tirn soak shadow panel";
    state_.analysis.displayFrame = cv::Mat::zeros(app::FRAME_HEIGHT, app::FRAME_WIDTH, CV_8UC3);
    state_.playback.fps = 10;
    state_.playback.fpsMax = 20;
    state_.playback.frameCount = 100;
    // The name is every shadow's: no button of an earlier one stays down.
    tirn::setMouseState(tirn::tirn_mouse_t(), state_.windowName);
    app::setUpWindowInput(state_.windowName);  // as the program's window has them
}

bool ShadowPanel::pass(int event, cv::Point at) {
    tirn::feedMouse(event, at.x, at.y, 0, state_.windowName);

    const cv::String current = tirn::currentContext();
    const int depth = tirn::openBlocks();
    tirn::context(state_.windowName);
    const bool quits = app::settingsPanelStep(state_);
    // Quit leaves the panel's row and column open, as the program ends at once.
    while (tirn::openBlocks() > depth) {
        if (tirn::innermostBlock() == tirn::BLOCK_ROW) {
            tirn::endRow();
        } else {
            tirn::endColumn();
        }
    }
    // The tracking panel above it takes the presses it covers.
    if (!quits) app::trackingPanelStep(state_);
    tirn::update(state_.windowName);
    tirn::context(current);
    return quits;
}

void ShadowPanel::press(cv::Point at, int button) {
    pass(DOWN_EVENT[index(button)], at);
}

void ShadowPanel::move(cv::Point at) {
    pass(cv::EVENT_MOUSEMOVE, at);
}

void ShadowPanel::release(cv::Point at, int button) {
    pass(UP_EVENT[index(button)], at);
}

bool ShadowPanel::releaseQuits(cv::Point at, int button) {
    const app::MovableWindow panel = state_.panels.settingsWindow;
    const tirn::tirn_mouse_t mouse = tirn::mouseState(state_.windowName);
    const bool quits = pass(UP_EVENT[index(button)], at);
    state_.panels.settingsWindow = panel;
    tirn::setMouseState(mouse, state_.windowName);
    return quits;
}

void ShadowPanel::placeAt(cv::Point corner, bool minimized) {
    app::MovableWindow& panel = state_.panels.settingsWindow;
    panel.x = corner.x;
    panel.y = corner.y;
    panel.minimized = minimized;
    panel.dragging = false;
}

}  // namespace soak
