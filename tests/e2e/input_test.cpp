// The program's keys, and drags begun on the video that must leave the panel alone, in the
// real window.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "harness.hpp"
#include "panel_places.hpp"

using namespace e2e;

namespace {

// Whether the video moves on outside the panel within `seconds`.
bool plays(Program& program, double seconds = 0.8) {
    const cv::Mat before = outsidePanel(program.picture());
    pause(seconds);
    return meanDifference(before, outsidePanel(program.picture())) > 0.05;
}

// Whether "Pause Video" shows its check mark.
bool pauseTicked(const cv::Mat& picture) {
    return picture.at<cv::Vec3b>(PAUSE) == cv::Vec3b(255, 191, 117);
}

// Whether the picture outside the panel comes to differ from `other` (or to equal it)
// within `seconds`: a seek on a busy machine takes its time.
bool comesTo(Program& program, const cv::Mat& other, bool equal, double seconds = 5.0) {
    for (double waited = 0.0; waited < seconds; waited += 0.1) {
        const bool same = meanDifference(other, outsidePanel(program.picture())) == 0.0;
        if (same == equal) return true;
        pause(0.1);
    }
    return false;
}

}  // namespace

TEST_F(PanelScenarioTest, SpacePausesAndResumesWhileOtherSpecialKeysDoNothing) {
    // Their low bytes are 'Q', 'S', 'R', 'T' and 'c': read as letters, Left would quit.
    for (const char* special : {"Left", "Right", "Up", "Down", "Insert"}) program->key(special);
    pause(0.2);
    ASSERT_TRUE(program->running());
    EXPECT_FALSE(pauseTicked(program->picture()));
    EXPECT_TRUE(plays(*program));

    program->key("space");
    pause(0.2);
    EXPECT_TRUE(pauseTicked(program->picture()));
    EXPECT_FALSE(plays(*program));

    program->key("space");
    pause(0.2);
    EXPECT_FALSE(pauseTicked(program->picture()));
    EXPECT_TRUE(plays(*program));
}

// The arrows' codes as the window gives them: paused, each Right shows another frame and
// stays paused, and as many Lefts bring back the very picture shown before them.
TEST_F(PanelScenarioTest, PausedTheArrowsStepAFrameOnAndBack) {
    program->key("space");
    pause(0.3);
    ASSERT_TRUE(pauseTicked(program->picture()));
    const cv::Mat before = outsidePanel(program->picture());
    cv::Mat shown = before;
    for (const char* key : {"Right", "KP_Right"}) {
        SCOPED_TRACE(key);
        program->key(key);
        EXPECT_TRUE(comesTo(*program, shown, false));
        EXPECT_FALSE(plays(*program));
        shown = outsidePanel(program->picture());
    }
    for (const char* key : {"Left", "KP_Left"}) program->key(key);
    EXPECT_TRUE(comesTo(*program, before, true));
    EXPECT_TRUE(pauseTicked(program->picture()));
}

TEST_F(PanelScenarioTest, QEndsTheProgramAsQuitDoesAlsoWithThePanelFolded) {
    program->click(FOLD_BUTTON);
    pause(0.2);
    program->key("q");
    EXPECT_EQ(program->waitExit(), 0);
}

// Each drag begins on the video right of the panel and ends on a control, passing along its
// row or, for the last, down across every control to Quit. Nothing of the panel changes.
TEST_F(PanelScenarioTest, DragsBegunOnTheVideoLeaveEveryControlAlone) {
    program->key("space");  // paused: the position trackbar and the picture stand still
    const cv::Point away(700, 450);
    // The panel as it looks once the selection a drag left is cleared by a click elsewhere.
    const auto settledPanel = [&] {
        program->click(away);
        program->move(away + cv::Point(30, 30));
        pause(0.3);
        return program->picture()(PANEL).clone();
    };
    const cv::Mat before = settledPanel();
    ASSERT_TRUE(pauseTicked(program->picture()));

    struct Drag {
        const char* what;
        cv::Point from, to;
    };
    const std::vector<Drag> drags = {
        {"Use Canny Edge", {600, USE_CANNY.y}, USE_CANNY},
        {"Detect ROIs", {600, DETECT_ROIS.y}, DETECT_ROIS},
        {"low threshold", {600, LOW_THRESHOLD_Y}, {TRACKBAR_LEFT + 10, LOW_THRESHOLD_Y}},
        {"high threshold", {600, HIGH_THRESHOLD_Y}, {TRACKBAR_LEFT + 60, HIGH_THRESHOLD_Y}},
        {"rate", {600, RATE_Y}, {TRACKBAR_RIGHT - 10, RATE_Y}},
        {"position", {600, POSITION_TRACKBAR_Y}, {TRACKBAR_LEFT + 20, POSITION_TRACKBAR_Y}},
        {"Pause Video", {600, PAUSE.y}, PAUSE},
        {"across everything to Quit", {300, PANEL.y + 10}, QUIT},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.what);
        program->drag(drag.from, drag.to, 12);
        ASSERT_TRUE(program->running()) << program->err();
        const cv::Mat after = settledPanel();
        EXPECT_EQ(cv::norm(before, after, cv::NORM_INF), 0.0);
    }
    EXPECT_EQ(program->out().find("Tracking init"), std::string::npos);

    // A drag begun on a control still works it.
    program->drag({145, LOW_THRESHOLD_Y}, {TRACKBAR_LEFT, LOW_THRESHOLD_Y});
    EXPECT_GT(cv::norm(before, settledPanel(), cv::NORM_INF), 0.0);
}
