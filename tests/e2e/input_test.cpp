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

}  // namespace

TEST_F(PanelScenarioTest, SpacePausesAndResumesWhileTheArrowsDoNothing) {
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

TEST_F(PanelScenarioTest, QEndsTheProgramAsQuitDoesAlsoWithThePanelFolded) {
    program->click(FOLD_BUTTON);
    pause(0.2);
    program->key("q");
    EXPECT_EQ(program->waitExit(), 0);
}
