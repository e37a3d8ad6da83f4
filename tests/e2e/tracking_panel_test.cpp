// The tracking panel in the real window: unfolded from its title bar in the top right
// corner, its arrow changes the kind of the running tracker, and its stop button ends
// tracking. The picture with the panel unfolded is kept as <build>/pictures/tracking.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "harness.hpp"

using namespace e2e;

namespace {

// Places in the picture: the tracking panel's fold button, and unfolded, its ">" and its
// stop button.
const cv::Point FOLD(949, 10);
const cv::Point NEXT_KIND(938, 38);
const cv::Point STOP(835, 169);
const cv::Vec3b PANEL_BODY(49, 49, 49);
const cv::Vec3b BOX_BLUE(255, 0, 0);

}  // namespace

TEST(TrackingPanelScenarioTest, ItUnfoldsChangesTheKindOfTheRunningTrackerAndStopsIt) {
    VirtualDisplay display;
    // A walker of the first frame, followed by MOSSE from the start.
    Program program(display, {"--tracker", "mosse", "--track", "310,200,50,95"});
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();
    ASSERT_TRUE(program.waitForOutput("Tracking init\n")) << program.out();
    EXPECT_NE(program.picture().at<cv::Vec3b>(180, 715), PANEL_BODY);  // folded

    program.click(FOLD);
    pause(0.5);
    EXPECT_EQ(program.picture().at<cv::Vec3b>(180, 715), PANEL_BODY);

    // The next kind, CSRT, starts at once on the box: a second "Tracking init".
    const size_t before = program.out().size();
    program.click(NEXT_KIND);
    ASSERT_TRUE(program.waitForOutput("Tracking init\n", before)) << program.out();
    pause(1.0);
    const cv::Mat picture = program.picture();
    EXPECT_GT(cv::countNonZero(pixelsOf(picture, BOX_BLUE)), 0) << "no tracked box";
    std::filesystem::create_directories(TIRN_PICTURES_DIR);
    EXPECT_TRUE(cv::imwrite(std::string(TIRN_PICTURES_DIR) + "/tracking.png", picture));

    // Stopped, no box is drawn and no rate line is printed any more.
    program.click(STOP);
    pause(0.5);
    const size_t stopped = program.out().size();
    pause(0.8);
    EXPECT_EQ(program.out().size(), stopped) << program.out().substr(stopped);
    EXPECT_EQ(cv::countNonZero(pixelsOf(program.picture(), BOX_BLUE)), 0);

    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0);
}
