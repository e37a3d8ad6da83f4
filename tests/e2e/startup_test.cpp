// Start-up and end of the program in a real window.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "harness.hpp"

using namespace e2e;

TEST(StartupScenarioTest, PlaysTheDefaultVideoInItsWindowAndEndsOnEsc) {
    VirtualDisplay display;
    Program program(display);
    ASSERT_TRUE(program.waitForWindow()) << program.err();

    const std::string title = display.run("xdotool search --onlyvisible --name TIRN getwindowname");
    EXPECT_EQ(title, "TIRN Ehnanced UI Canny Edge\n");

    program.locatePicture();  // throws unless the video's picture is on screen
    const cv::Mat before = program.picture();
    cv::Scalar mean, deviation;
    cv::meanStdDev(before, mean, deviation);
    EXPECT_GT(deviation[0], 10.0);  // a picture, not a flat window
    pause(1.0);
    const cv::Mat after = program.picture();
    EXPECT_GT(cv::norm(before, after, cv::NORM_L1) / before.total(), 0.05);  // it plays

    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0) << program.err();
}

TEST(StartupScenarioTest, AMissingVideoIsReportedAndNoWindowOpens) {
    VirtualDisplay display;
    Program program(display, {"/nonexistent/clip.mov"});
    EXPECT_EQ(program.waitExit(), 255);
    EXPECT_EQ(program.out(), "Error opening video stream or file\n");
    EXPECT_EQ(display.run("xdotool search --name TIRN 2>/dev/null"), "");
}
