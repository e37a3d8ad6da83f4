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

// Frames are told by their grey level, which repeats every 11 frames, and by their time.
struct Played {
    int index;
    double timeMs;
};

// Plays `source` to its end.
std::vector<Played> playThrough(app::FrameSource& source) {
    std::vector<Played> played;
    for (;;) {
        double timeMs = -1.0;
        const cv::Mat frame = source.next(&timeMs);
        if (frame.empty() || played.size() > 1000) return played;
        played.push_back({frameIndexOf(frame), timeMs});
    }
}

TEST(FrameSourceTest, InAFileOfConstantRateTheLastFramesHaveTheirTimesAndSeeksLandOnThem) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    const int frames = 60;
    const std::string video = encodeMp4(writeNumberedVideo("source-cfr", frames, 25), "source-cfr");
    // With the container's times and, where they cannot be had, without them.
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "with the container's times" : "without them");
        cv::VideoCapture capture(video);
        app::SourceMode mode;
        if (table) mode.timesPath = video;
        app::FrameSource source(capture, WORK, mode, 25);
        const std::vector<Played> played = playThrough(source);
        ASSERT_EQ(played.size(), static_cast<size_t>(frames));
        for (int n = 0; n < frames; n++) {
            EXPECT_EQ(played[n].index, n % 11) << "frame " << n;
            EXPECT_NEAR(played[n].timeMs, n * 40.0, 0.5) << "frame " << n;
        }
        for (int position : {59, 50, 47, 58, 3, 55, 0, 52}) {
            SCOPED_TRACE(position);
            source.seek(position);
            double timeMs = -1.0;
            EXPECT_EQ(frameIndexOf(source.next(&timeMs)), position % 11);
            EXPECT_NEAR(timeMs, position * 40.0, 0.5);
            if (position + 1 < frames) {
                EXPECT_EQ(frameIndexOf(source.next(&timeMs)), (position + 1) % 11);
                EXPECT_NEAR(timeMs, (position + 1) * 40.0, 0.5);
            } else {
                EXPECT_TRUE(source.next().empty());
            }
        }
    }
}

TEST(FrameSourceTest, AVariableRateFilePlaysEachFrameAtItsOwnTimeAndASeekGoesToTheFrameShownThen) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    // The reported rate and count are averages, and the reader's own seek by frame number
    // lands seconds off.
    const int frames = VARIABLE_RATE_FRAMES;
    const auto shownAt = variableRateFrameMs;
    const std::string video = writeVariableRateVideo("source-vfr");
    cv::VideoCapture capture(video);
    const double fps = capture.get(cv::CAP_PROP_FPS);
    app::SourceMode mode;
    mode.timesPath = video;
    app::FrameSource source(capture, WORK, mode, fps);
    const std::vector<Played> played = playThrough(source);
    ASSERT_EQ(played.size(), static_cast<size_t>(frames));
    for (int n = 0; n < frames; n++) {
        EXPECT_EQ(played[n].index, n % 11) << "frame " << n;
        EXPECT_NEAR(played[n].timeMs, shownAt(n), 0.5) << "frame " << n;
    }

    const double periodMs = 1000.0 / fps;
    for (int position : {30, 5, 55, 45, 0, 20, 58, 40, 52, 70}) {
        SCOPED_TRACE(position);
        const double wantedMs = position * periodMs;
        int expected = 0;
        while (expected < frames && shownAt(expected) < wantedMs - periodMs / 2) expected++;
        source.seek(position);
        double timeMs = -1.0;
        const cv::Mat sought = source.next(&timeMs);
        if (expected == frames) {
            EXPECT_TRUE(sought.empty()) << "a time after the last frame's";
            continue;
        }
        EXPECT_EQ(frameIndexOf(sought), expected % 11);
        EXPECT_NEAR(timeMs, shownAt(expected), 0.5);
        // Played on from there, frame by frame.
        if (expected + 1 < frames) {
            EXPECT_EQ(frameIndexOf(source.next(&timeMs)), (expected + 1) % 11);
            EXPECT_NEAR(timeMs, shownAt(expected + 1), 0.5);
        }
    }
}

TEST(FrameSourceTest, AVariableRateFileWithRepeatedTimeStampsPlaysEachFrameAtItsOwnTime) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    // 50 frames at 25 a second, 50 at 5, 50 at 50, in H.264. In the encoder's time base of
    // 1/25 s the frames of the last part come in pairs of one stamp, and the muxer moves a few
    // frames onto their neighbour's stamp or one tick earlier (frames 28 and 29 share one).
    const int frames = 150;
    const auto shownAt = [](int n) {
        return n < 50 ? n * 40.0 : n < 100 ? 2000.0 + (n - 50) * 200.0 : 12000.0 + (n - 100) * 20.0;
    };
    const double tickMs = 40.0;
    for (const char* container : {".mp4", ".mkv", ".mov"}) {
        SCOPED_TRACE(container);
        const std::string video = scratchPath("source-repeated", container);
        const std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25 -frames:v 150 "
            "-vf \"setpts='if(lt(N,50),N/25,if(lt(N,100),2+(N-50)/5,12+(N-100)/50))/TB'\" "
            "-fps_mode passthrough -c:v libx264 -pix_fmt yuv420p " +
            video;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        cv::VideoCapture capture(video);
        app::SourceMode mode;
        mode.timesPath = video;
        app::FrameSource source(capture, WORK, mode, capture.get(cv::CAP_PROP_FPS));
        const std::vector<Played> played = playThrough(source);
        ASSERT_EQ(played.size(), static_cast<size_t>(frames));
        for (int n = 0; n < frames; n++) {
            EXPECT_NEAR(played[n].timeMs, shownAt(n), tickMs + 0.5) << "frame " << n;
            if (n > 0) {
                EXPECT_GT(played[n].timeMs, played[n - 1].timeMs) << "frame " << n;
            }
        }
    }
}
