// The arrows: paused, one frame back or on, landing on the very frame asked for; playing, a
// skip of a few seconds.

#include <cstdlib>
#include <map>

#include "panels/input_rules.hpp"
#include "video_fixture.hpp"

namespace {

class SteppingTest : public AppTest {
  protected:
    // One pass that ends with `key`.
    void keyPass(int key) {
        app::runPass(state, [this, key](app::AppState& s) {
            tirn::update(s.windowName);
            nowMs += PASS_MS;
            return key;
        });
    }

    // Plays from the start until `count` frames are read, keeping each by its number.
    void playFrames(long count) {
        while (state.playback.framesRead < count) {
            const long before = state.playback.framesRead;
            pass();
            if (state.playback.framesRead != before) {
                played[state.playback.framePosition - 1] = app::frameAsRead(state.analysis).clone();
            }
        }
    }

    // After `key`, the pass that reads its frame shows frame `expected` as it was played.
    void expectStepTo(int key, int expected) {
        keyPass(key);
        const long before = state.playback.framesRead;
        pass();
        ASSERT_EQ(state.playback.framesRead, before + 1) << "no frame read";
        EXPECT_EQ(state.playback.framePosition - 1, expected);
        ASSERT_EQ(played.count(expected), 1u);
        const cv::Mat& shown = app::frameAsRead(state.analysis);
        EXPECT_EQ(cv::norm(shown, played[expected], cv::NORM_INF), 0.0)
            << "frame " << expected << " differs from the one played";
    }

    // Back `steps` frames from the last one played, one by one, then on again as far.
    void stepBackThenOn(int steps) {
        const int last = state.playback.framePosition - 1;
        keyPass(' ');
        ASSERT_TRUE(state.playback.pauseVideo);
        for (int i = 1; i <= steps; i++) {
            SCOPED_TRACE("back to " + std::to_string(last - i));
            expectStepTo(app::KEY_LEFT, last - i);
        }
        for (int i = steps - 1; i >= 0; i--) {
            SCOPED_TRACE("on to " + std::to_string(last - i));
            expectStepTo(app::KEY_RIGHT, last - i);
        }
    }

    std::map<long, cv::Mat> played;
};

}  // namespace

TEST_F(SteppingTest, OnTheDefaultVideoStepsBackAndOnLandOnTheFramesPlayed) {
    openOn(TIRN_DEFAULT_VIDEO);
    playFrames(60);
    stepBackThenOn(25);
}

// One key frame in 300, with B-frames: a seek lands on the key frame before and must read on.
TEST_F(SteppingTest, OnAnH264ClipWithOneKeyFrameStepsBackAndOnLandOnTheFramesPlayed) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    const std::string video = scratchPath("step-h264", ".mp4");
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25 -frames:v 300 "
        "-c:v libx264 -g 300 -bf 3 -pix_fmt yuv420p " +
        video;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    openOn(video);
    playFrames(180);
    stepBackThenOn(20);
}

TEST_F(SteppingTest, PausedNoStepGoesBeforeTheFirstFrameOrPastTheLast) {
    const int frames = 8;
    openOn(writeNumberedVideo("step-ends", frames, 25));
    playFrames(1);
    keyPass(' ');
    for (int key : {app::KEY_LEFT, app::KEY_KEYPAD_LEFT}) {
        keyPass(key);
        EXPECT_FALSE(state.playback.stepPending);
        pass();
        EXPECT_EQ(state.playback.framesRead, 1);
    }
    for (int i = 1; i < frames; i++) keyPass(app::KEY_KEYPAD_RIGHT);
    pass();
    EXPECT_EQ(state.playback.framePosition, frames);
    EXPECT_EQ(frameIndexOf(app::frameAsRead(state.analysis)), (frames - 1) % 11);
    keyPass(app::KEY_RIGHT);
    EXPECT_FALSE(state.playback.stepPending);
    pass();
    EXPECT_EQ(state.playback.framePosition, frames);  // no rewind to the first frame
}

// In a file that counts no frames, a step past its end finds nothing once, and the passes
// after it read no more.
TEST_F(SteppingTest, PausedAStepPastTheEndOfAFileWithoutACountReadsOnce) {
    const int frames = 5;
    openOn(writeNumberedVideo("step-uncounted", frames, 25));
    state.playback.frameCount = 0;
    playFrames(frames);
    keyPass(' ');
    keyPass(app::KEY_RIGHT);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20; i++) pass();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "No frame read.\n");
    EXPECT_FALSE(state.playback.stepPending);
}

// A step taken before the frame of the one before came (a slow seek) counts from that frame.
TEST_F(SteppingTest, StepsTakenBeforeTheirFramesAreReadAddUp) {
    openOn(writeNumberedVideo("step-pending", 40, 25));
    playFrames(20);
    keyPass(' ');
    struct Case {
        int steps;  // Right when positive
        int shown;
    };
    const Case cases[] = {{-3, 16}, {2, 18}, {-1, 17}, {3, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        for (int i = 0; i < std::abs(c.steps); i++) {
            app::applyKey(state.playback, c.steps > 0 ? app::KEY_RIGHT : app::KEY_LEFT);
        }
        pass();
        EXPECT_EQ(state.playback.framePosition - 1, c.shown);
        EXPECT_EQ(frameIndexOf(app::frameAsRead(state.analysis)), c.shown % 11);
        EXPECT_FALSE(state.playback.stepPending);
    }
}

TEST_F(SteppingTest, PlayingTheArrowsSkipFiveSecondsWithinTheVideo) {
    const int frames = 300, fps = 25;
    openOn(writeNumberedVideo("skip", frames, fps));
    playFrames(10);
    struct Case {
        int key;
        int position;  // of the frame read next
    };
    // Each skip counts from the frame read after the one before.
    const Case cases[] = {
        {app::KEY_RIGHT, 10 + 5 * fps}, {app::KEY_RIGHT, 136 + 5 * fps},
        {app::KEY_RIGHT, frames - 1},   {app::KEY_LEFT, frames - 5 * fps},
        {app::KEY_LEFT, 176 - 5 * fps}, {app::KEY_LEFT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        keyPass(c.key);
        EXPECT_FALSE(state.playback.pauseVideo);
        EXPECT_EQ(state.playback.framePosition, c.position);
        const long before = state.playback.framesRead;
        while (state.playback.framesRead == before) pass();
        EXPECT_EQ(frameIndexOf(app::frameAsRead(state.analysis)), c.position % 11);
    }
}

// A camera or a stream has no frame before to go back to, nor seconds ahead to skip to.
TEST(StepFramesTest, ALiveSourceNeitherStepsNorSkips) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        app::Playback playback;
        playback.sourceMode.live = true;
        playback.pauseVideo = paused;
        playback.framePosition = 300;
        playback.frameCount = 1000;  // what a stream may well report
        playback.videoFps = 25;
        for (int frames : {-1, 1}) app::stepFrames(playback, frames);
        EXPECT_EQ(playback.framePosition, 300);
        EXPECT_FALSE(playback.stepPending);
    }
}
