// The settings panel in the real window: its switches, trackbars, drag, fold and Quit.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "harness.hpp"
#include "panel_places.hpp"

using namespace e2e;

namespace {

// Whether the panel's title bar, or its body, is drawn with its corner at `corner`: their
// fills, looked at where no title or control covers them.
bool titleBarAt(const cv::Mat& picture, cv::Point corner) {
    return picture.at<cv::Vec3b>(corner.y + 10, corner.x + 150) == cv::Vec3b(33, 33, 33);
}
bool bodyAt(const cv::Mat& picture, cv::Point corner) {
    return picture.at<cv::Vec3b>(corner.y + 150, corner.x + 4) == cv::Vec3b(49, 49, 49);
}

// Share of pixels outside the panel that are pure grey 0 or 255: an edge picture.
double edgeLikeShare(const cv::Mat& picture) {
    const cv::Mat rest = outsidePanel(picture);
    const int black = cv::countNonZero(pixelsOf(rest, cv::Vec3b(0, 0, 0)));
    const int white = cv::countNonZero(pixelsOf(rest, cv::Vec3b(255, 255, 255)));
    return static_cast<double>(black + white) / rest.total();
}

}  // namespace

TEST_F(PanelScenarioTest, TheCheckBoxesSwitchTheAnalyses) {
    const cv::Mat plain = program->picture();
    EXPECT_TRUE(titleBarAt(plain, PANEL.tl()));
    EXPECT_TRUE(bodyAt(plain, PANEL.tl()));
    EXPECT_LT(edgeLikeShare(plain), 0.2);

    program->click(USE_CANNY);
    EXPECT_GT(edgeLikeShare(program->picture()), 0.95);
    program->click(USE_CANNY);
    EXPECT_LT(edgeLikeShare(program->picture()), 0.2);

    program->click(DETECT_ROIS);
    EXPECT_GT(cv::countNonZero(pixelsOf(outsidePanel(program->picture()), {255, 0, 0})), 200);
    EXPECT_EQ(program->out().find("Tracking init"), std::string::npos);
}

// h in the real window: the panels go, a click where "Use Canny Edge" was is the picture's,
// and h brings them back to be used.
TEST_F(PanelScenarioTest, TheHKeyHidesThePanelsAndShowsThemAgain) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown again" : "hidden");
        program->key("h");
        pause(0.3);
        const cv::Mat picture = program->picture();
        EXPECT_EQ(titleBarAt(picture, PANEL.tl()), shown);
        EXPECT_EQ(bodyAt(picture, PANEL.tl()), shown);
        program->click(USE_CANNY);  // ticks it only where the panel shows
        const double edges = edgeLikeShare(program->picture());
        EXPECT_TRUE(shown ? edges > 0.95 : edges < 0.2) << edges;
    }
}

TEST_F(PanelScenarioTest, ItIsDraggedByItsTitleBarFoldedAndUnfolded) {
    program->drag({PANEL.x + 100, PANEL.y + 8}, {500, 300});  // corner to (400, 292)
    pause(0.3);
    cv::Mat moved = program->picture();
    // Pressed 100 right of and 8 below its corner: the corner follows at that offset.
    EXPECT_TRUE(titleBarAt(moved, {400, 292}));
    EXPECT_TRUE(bodyAt(moved, {400, 292}));
    EXPECT_FALSE(titleBarAt(moved, PANEL.tl()));
    EXPECT_EQ(program->out().find("Tracking init"), std::string::npos);  // no tracker started

    // Past the bottom: let go, only the title bar stays in the picture.
    program->drag({460, 300}, {460, 700});
    pause(0.3);
    moved = program->picture();
    EXPECT_TRUE(titleBarAt(moved, {400, 520}));

    program->drag({420, 528}, {PANEL.x + 20, PANEL.y + 8});  // home again
    program->click(FOLD_BUTTON);
    pause(0.2);
    const cv::Mat folded = program->picture();
    EXPECT_TRUE(titleBarAt(folded, PANEL.tl()));
    EXPECT_FALSE(bodyAt(folded, PANEL.tl()));
    program->click(FOLD_BUTTON);
    pause(0.2);
    EXPECT_TRUE(bodyAt(program->picture(), PANEL.tl()));
}

TEST_F(PanelScenarioTest, PauseStopsThePictureAndThePositionTrackbarSeeks) {
    program->click(PAUSE);
    pause(0.3);
    const cv::Mat paused = outsidePanel(program->picture());
    pause(1.0);
    EXPECT_EQ(meanDifference(paused, outsidePanel(program->picture())), 0.0);

    if (!defaultVideoIsSample()) {
        GTEST_SKIP() << "the pause was checked; where a seek lands is told by the frames of "
                        "the pedestrian sample clip, and the synthetic clip's differ too little";
    }

    // Three quarters along the range: the picture jumps to that part of the clip.
    program->click({TRACKBAR_LEFT + (TRACKBAR_RIGHT - TRACKBAR_LEFT) * 3 / 4, POSITION_TRACKBAR_Y});
    program->click(PAUSE);
    pause(0.5);
    const cv::Mat jumped = outsidePanel(program->picture());

    cv::VideoCapture clip(defaultVideo());
    const int count = static_cast<int>(clip.get(cv::CAP_PROP_FRAME_COUNT));
    int best = -1;
    double bestDifference = 1e9;
    cv::Mat frame, scaled;
    for (int i = 0; clip.read(frame); i++) {
        if (i % 5 != 0) continue;
        cv::resize(frame, scaled, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
        const double difference = meanDifference(outsidePanel(scaled), jumped);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = i;
        }
    }
    EXPECT_GT(best, count * 3 / 4 - 40);
    EXPECT_LT(best, count * 3 / 4 + 60);
}

TEST_F(PanelScenarioTest, QuitEndsTheProgramWithStatus0) {
    program->click(QUIT);
    EXPECT_EQ(program->waitExit(), 0);
}
