// Frames read ahead on a thread of their own: the same frames in the same order as the
// capture gives them, and nothing from before a seek after it, whatever the timing; a seek
// by time in a variable-rate file.

#include "sources/frame_source.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <opencv2/videoio.hpp>

#include "video_fixture.hpp"

namespace {

const cv::Size WORK(960, 540);

std::unique_ptr<app::FrameSource> sourceOn(const std::string& path) {
    cv::VideoCapture capture(path);
    EXPECT_TRUE(capture.isOpened()) << path;
    // Positions are times, in frames of the video's own rate.
    const double fps = capture.get(cv::CAP_PROP_FPS);
    return std::make_unique<app::FrameSource>(capture, WORK, app::SourceMode(), fps);
}

}  // namespace

TEST(FrameSourceTest, GivesEveryFrameInOrderScaledThenEmptyReads) {
    auto source = sourceOn(writeNumberedVideo("source-order", 25, 100));
    for (int i = 0; i < 25; i++) {
        const cv::Mat frame = source->next();
        ASSERT_EQ(frame.size(), WORK) << "frame " << i;
        ASSERT_EQ(frame.type(), CV_8UC3);
        EXPECT_EQ(frameIndexOf(frame), i % 11) << "frame " << i;
    }
    EXPECT_TRUE(source->next().empty());
    EXPECT_TRUE(source->next().empty());
}

TEST(FrameSourceTest, TheFramesTakenAreTheirOwnNotOverwrittenByLaterReads) {
    // A reader that delivers frames at working size is handed on without a scaling copy.
    auto source = sourceOn(writeNumberedVideo("source-own", 12, 100, WORK));
    std::vector<cv::Mat> taken;
    for (int i = 0; i < 12; i++) taken.push_back(source->next());
    for (int i = 0; i < 12; i++) EXPECT_EQ(frameIndexOf(taken[i]), i % 11) << "frame " << i;
}

TEST(FrameSourceTest, AfterASeekTheNextFrameIsTheOneSought) {
    auto source = sourceOn(writeNumberedVideo("source-seek", 30, 100));
    struct Step {
        int taken;  // frames taken before the seek, leaving the worker ahead
        int position;
    };
    const Step steps[] = {{1, 20}, {0, 3}, {4, 9}, {2, 0}, {0, 29}, {0, 5}, {1, 17}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.position);
        for (int i = 0; i < step.taken; i++) source->next();
        source->seek(step.position);
        EXPECT_EQ(frameIndexOf(source->next()), step.position % 11);
        if (step.position + 1 < 30) {
            EXPECT_EQ(frameIndexOf(source->next()), (step.position + 1) % 11);
        }
    }
    // Seeks in a row, as a drag on the position control makes them: the last one counts.
    for (int position : {2, 14, 8, 26, 11}) source->seek(position);
    EXPECT_EQ(frameIndexOf(source->next()), 0);  // frame 11
    EXPECT_EQ(frameIndexOf(source->next()), 1);
}

TEST(FrameSourceTest, ASeekAfterTheEndStartsAgain) {
    auto source = sourceOn(writeNumberedVideo("source-end", 3, 100));
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; i++) EXPECT_EQ(frameIndexOf(source->next()), i);
        EXPECT_TRUE(source->next().empty());
        source->seek(0);
    }
}

TEST(FrameSourceTest, EndsWhateverItsWorkerIsDoing) {
    const std::string video = writeNumberedVideo("source-stop", 30, 100);
    for (int taken = 0; taken < 6; taken++) {
        auto source = sourceOn(video);
        for (int i = 0; i < taken; i++) source->next();
        if (taken % 2) source->seek(taken);
    }  // each destroyed while reading, waiting for room or seeking
    cv::VideoCapture closed;
    app::FrameSource none(closed, WORK);
    EXPECT_TRUE(none.next().empty());
}

TEST(FrameSourceTest, InAVariableRateFileASeekGoesToTheFrameShownAtThePositionsTime) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is missing";
    // 40 frames 20 ms apart, then 20 frames 200 ms apart: the reported rate and count are
    // averages, and the reader's own seek by frame number lands seconds off.
    const std::string numbered = writeNumberedVideo("source-vfr", 60, 100);
    const std::string video = scratchPath("source-vfr", ".mp4");
    const std::string command =
        "ffmpeg -loglevel error -y -i " + numbered +
        " -vf \"setpts='if(lt(N,40),N*0.02,0.8+(N-40)*0.2)/TB'\" -vsync vfr -c:v mpeg4 -q:v 2"
        " -video_track_timescale 1000 " + video;
    ASSERT_EQ(std::system(command.c_str()), 0);

    cv::VideoCapture capture(video);
    const double fps = capture.get(cv::CAP_PROP_FPS);
    std::vector<double> times;
    cv::Mat frame;
    while (capture.read(frame)) times.push_back(capture.get(cv::CAP_PROP_POS_MSEC));
    ASSERT_EQ(times.size(), 60u);
    ASSERT_NEAR(times[45], 1800.0, 1.0);
    capture.open(video);
    app::FrameSource source(capture, WORK, app::SourceMode(), fps);

    const double periodMs = 1000.0 / fps;
    for (int position : {30, 5, 55, 45, 0, 20, 58}) {
        SCOPED_TRACE(position);
        const double wantedMs = position * periodMs;
        size_t expected = 0;
        while (expected < times.size() && times[expected] < wantedMs - periodMs / 2) expected++;
        ASSERT_LT(expected, times.size());
        source.seek(position);
        double timeMs = -1.0;
        const cv::Mat sought = source.next(&timeMs);
        EXPECT_EQ(frameIndexOf(sought), static_cast<int>(expected % 11));
        EXPECT_NEAR(timeMs, times[expected], 1.0);
        // Played on from there, frame by frame.
        if (expected + 1 < times.size()) {
            EXPECT_EQ(frameIndexOf(source.next()), static_cast<int>((expected + 1) % 11));
        }
    }
}
