// An error in any of the program's threads ends it as Esc would, with status 1: a clear
// message, the recording closed complete and the figures printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <opencv2/videoio.hpp>

#include "program_run.hpp"
#include "video_fixture.hpp"

namespace {

int framesIn(const std::string& path) {
    cv::VideoCapture capture(path);
    if (!capture.isOpened()) return -1;
    int frames = 0;
    cv::Mat frame;
    while (capture.read(frame) && !frame.empty()) frames++;
    return frames;
}

TEST(FailureTest, AnErrorInEachThreadEndsTheRunWithStatus1AndEverythingWritten) {
    const std::string video = writeNumberedVideo("failure", 60, 50);
    struct Case {
        const char* thread;  // TIRN_VIDEO_FAULT: which thread fails at its tenth step
        const char* message;
    };
    const Case cases[] = {
        {"source", "tirn-video: frame reader: fault injected in the source thread"},
        {"recorder", "tirn-video: recorder: fault injected in the recorder thread"},
        {"tracker", "tirn-video: tracker: fault injected in the tracker thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        const std::string recording = scratchPath(std::string("failure-") + c.thread, ".mp4");
        std::remove(recording.c_str());
        const ProgramRun run = runProgram(
            std::string("QT_QPA_PLATFORM=offscreen TIRN_VIDEO_FAULT=") + c.thread,
            "--pass-ms 10 --passes 80 --stats --track 20,10,40,30 --tracker MOSSE --record " +
                recording + " " + video);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("tirn-video stats: "), std::string::npos) << run.err;
        // Ended well before the 40 frames of 80 passes, with every picture shown recorded.
        const int frames = framesIn(recording);
        EXPECT_GE(frames, 5) << recording;
        EXPECT_LT(frames, 30) << recording;
        std::remove(recording.c_str());
    }
}

TEST(ExactRateTest, A2997VideoIsLoggedAndRecordedAt2997NotAt29) {
    const std::string video = writeNumberedVideo("ntsc", 40, 29.97);
    const std::string log = scratchPath("ntsc", ".csv");
    const std::string recording = scratchPath("ntsc", ".mkv");
    const ProgramRun run = runProgram("QT_QPA_PLATFORM=offscreen",
                                      "--pass-ms 10 --passes 150 --track 20,10,40,30 --tracker "
                                      "MOSSE --track-log " +
                                          log + " --record " + recording + " " + video);
    ASSERT_EQ(run.status, 0) << run.err;
    // The row of frame 30: 30 / 29.97 = 1.001 s (at 29 it would read 1.034).
    const std::string text = slurp(log);
    const size_t row = text.find("\n30,");
    ASSERT_NE(row, std::string::npos) << text;
    EXPECT_NEAR(std::atof(text.c_str() + row + 4), 30 / 29.97, 0.002) << text;
    cv::VideoCapture capture(recording);
    EXPECT_NEAR(capture.get(cv::CAP_PROP_FPS), 29.97, 0.01);
    std::remove(log.c_str());
    std::remove(recording.c_str());
}

}  // namespace
