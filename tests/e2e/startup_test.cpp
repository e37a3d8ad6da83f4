// Start-up and end of the program in a real window.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <tirn/tirn.hpp>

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

TEST(StartupScenarioTest, ClosingTheWindowEndsTheProgramAsEscDoes) {
    VirtualDisplay display;
    // A real window manager, so that the close request is the one a desktop sends.
    const std::string manager = display.run("twm -f " TIRN_E2E_TWMRC " >/dev/null 2>&1 & echo $!");
    ASSERT_FALSE(manager.empty());
    pause(1.0);
    Program program(display, {"--stats"});
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();
    program.move({600, 300});  // twm's focus follows the pointer
    program.key("F12");
    EXPECT_EQ(program.waitExit(Seconds(10)), 0) << program.err();
    EXPECT_NE(program.err().find("tirn-video stats:"), std::string::npos) << program.err();
    display.run("kill " + manager);
}

TEST(StartupScenarioTest, SigtermEndsTheProgramWithTheToolbarsSaveDialogOpen) {
    VirtualDisplay display;
    // A window manager puts the program's windows below frames of its own.
    const std::string manager = display.run("twm -f " TIRN_E2E_TWMRC " >/dev/null 2>&1 & echo $!");
    ASSERT_FALSE(manager.empty());
    pause(1.0);
    const std::string recording =
        testing::TempDir() + "/dialog-" + std::to_string(getpid()) + ".mp4";
    Program program(display, {"--stats", "--record", recording});
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();
    program.move({600, 300});
    program.key("ctrl+s");  // the toolbar's "Save current image": a dialog of its own loop
    const std::string windows = "xdotool search --onlyvisible --pid " +
                                std::to_string(program.pid()) + " 2>/dev/null | wc -l";
    for (int i = 0; i < 100 && display.run(windows) != "2\n"; i++) pause(0.1);
    ASSERT_EQ(display.run(windows), "2\n") << "no dialog opened";

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitExit(Seconds(10)), 0) << program.err();
    // Ended as by Esc: the figures printed and the recording ended with what was shown.
    EXPECT_NE(program.err().find("tirn-video stats:"), std::string::npos) << program.err();
    cv::VideoCapture capture(recording);
    cv::Mat frame;
    EXPECT_TRUE(capture.read(frame));
    display.run("kill " + manager);
    std::remove(recording.c_str());
}

TEST(StartupScenarioTest, AMissingVideoIsReportedAndNoWindowOpens) {
    VirtualDisplay display;
    Program program(display, {"/nonexistent/clip.mov"});
    EXPECT_EQ(program.waitExit(), 255);
    EXPECT_EQ(program.out(), "Error opening video stream or file\n");
    EXPECT_EQ(display.run("xdotool search --name TIRN 2>/dev/null"), "");
}

TEST(StartupScenarioTest, TheDisplayCheckStaysConnectedSoAResettingServerCannotRefuseTheWindow) {
    // A property of the root window lives until the server resets, which a server started
    // this way does as soon as its last client leaves.
    VirtualDisplay display(VirtualDisplay::Reset::WhenIdle);
    const std::string mark = "xprop -root -f TIRN_MARK 8s -set TIRN_MARK kept";
    const std::string read = "xprop -root TIRN_MARK 2>&1";
    display.run(mark);
    ASSERT_EQ(display.run(read).find("kept"), std::string::npos) << "the server did not reset";

    ASSERT_EQ(setenv("DISPLAY", display.name().c_str(), 1), 0);
    // The check may meet the reset that the reading client's leaving began: it is tried until
    // the server is back.
    std::string why;
    bool available = false;
    for (int attempt = 0; attempt < 50 && !available; attempt++) {
        if (attempt > 0) pause(0.1);
        available = tirn::displayAvailable(why);
    }
    ASSERT_TRUE(available) << why;
    display.run(mark);
    EXPECT_NE(display.run(read).find("kept"), std::string::npos) << "the server reset";
}
