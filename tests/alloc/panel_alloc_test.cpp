// Heap allocations in a frame of the settings panel, counted by a counting allocator.
//
// The kit and the panel allocate nothing of their own. What remains is OpenCV's: cv::putText
// takes a buffer for the outline of every text it draws, so a frame allocates once per text
// (28 texts unfolded, 2 folded). The panel has no translucent fill, whose scratch image would
// be the only other allocation the look needs.

#include <gtest/gtest.h>

#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>

#include "counting_allocator.hpp"
#include "loop.hpp"
#include "panels/panels.hpp"

namespace {

// Texts a panel frame draws: the title and the fold button's label; unfolded also the four
// check box labels, five per trackbar (both ends twice, the value) and "Q" and "uit" of Quit.
const int TEXTS_FOLDED = 2;
const int TEXTS_UNFOLDED = 2 + 4 + 4 * 5 + 2;

}  // namespace

class PanelAllocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tirn::resetBlocks();
        tirn::initHeadless(state.windowName);
        state.analysis.displayFrame =
            cv::Mat(app::FRAME_HEIGHT, app::FRAME_WIDTH, CV_8UC3, cv::Scalar(90, 120, 60));
        state.playback.fps = 10;
        state.playback.fpsMax = 20;
        state.playback.frameCount = 795;
    }

    void event(int code, cv::Point at) { tirn::feedMouse(code, at.x, at.y, 0, state.windowName); }

    // Allocations of one panel frame, its end of frame included.
    long panelFrame() {
        counting::start();
        const bool quit = app::settingsPanelStep(state);
        tirn::update(state.windowName);
        const long allocations = counting::stop();
        EXPECT_FALSE(quit);
        return allocations;
    }

    app::AppState state;
};

TEST_F(PanelAllocationTest, AFrameAllocatesOnlyWhatOpenCVsTextDrawingTakes) {
    cv::Mat picture = state.analysis.displayFrame.clone();
    const cv::String text = "Use Background Subtration";
    counting::start();
    cv::putText(picture, text, cv::Point(20, 20), cv::FONT_HERSHEY_SIMPLEX, 0.4,
                cv::Scalar::all(206), 1, cv::LINE_AA);
    const long perText = counting::stop();
    ASSERT_GE(perText, 1);  // proves the count sees OpenCV's allocations

    struct Case {
        const char* what;
        std::function<void()> before;
        int texts;
    };
    const Case cases[] = {
        {"idle", [] {}, TEXTS_UNFOLDED},
        {"switches ticked",
         [this] {
             state.analysis.useBackgroundSubtraction = state.analysis.useCannyEdge =
                 state.analysis.detectRois = true;
             state.playback.pauseVideo = true;
         },
         TEXTS_UNFOLDED},
        {"hovering a trackbar",
         [this] {
             event(cv::EVENT_MOUSEMOVE, {100, 140});
         },
         TEXTS_UNFOLDED},
        {"dragging a threshold",
         [this] {
             event(cv::EVENT_LBUTTONDOWN, {120, 140});
         },
         TEXTS_UNFOLDED},
        {"let go",
         [this] {
             event(cv::EVENT_LBUTTONUP, {140, 140});
         },
         TEXTS_UNFOLDED},
        {"dragging the panel by its title bar",
         [this] {
             event(cv::EVENT_LBUTTONDOWN, {100, 55});
             panelFrame();
             event(cv::EVENT_MOUSEMOVE, {300, 100});
         },
         TEXTS_UNFOLDED},
        {"folded",
         [this] {
             event(cv::EVENT_LBUTTONUP, {300, 100});
             panelFrame();
             state.panels.settingsWindow.minimized = true;
             panelFrame();
         },
         TEXTS_FOLDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const long allocations = panelFrame();
        EXPECT_EQ(allocations, c.texts * perText);
        std::cout << "[ counted  ] " << c.what << ": " << allocations
                  << " heap allocations in a panel frame, " << c.texts << " texts drawn"
                  << std::endl;
    }
    // The drag ran, and the release set the value where it happened.
    EXPECT_EQ(state.analysis.cannyLowThreshold, 5 + (140 - 34) * 145 / 222);
}
