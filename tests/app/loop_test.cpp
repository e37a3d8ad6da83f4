// The frame loop: pacing by the clock, the end of the video, empty reads, pause.

#include <climits>
#include <functional>
#include <opencv2/videoio.hpp>
#include <tirn/tirn.hpp>

#include "video_fixture.hpp"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST_F(AppTest, StartUpTakesTheVideosRateAndCount) {
    openOn(writeNumberedVideo("start", 12, 25));
    EXPECT_EQ(state.playback.fps, 25);
    EXPECT_EQ(state.playback.fpsMax, 50);
    EXPECT_EQ(state.playback.frameCount, 12);
    EXPECT_TRUE(state.clock.frameDue(state.now()));  // the first pass reads at once
    EXPECT_EQ(state.tracking.trackerType, "KCF");
    EXPECT_FALSE(state.tracking.tracker.empty());
    EXPECT_EQ(state.analysis.workFrame.size(), cv::Size(960, 540));
    EXPECT_EQ(state.analysis.workFrame.type(), CV_8UC3);
    EXPECT_EQ(cv::countNonZero(state.analysis.workFrame.reshape(1)), 0);
    EXPECT_NE(state.analysis.displayFrame.data, state.analysis.workFrame.data);
}

TEST_F(AppTest, AVideoOfExactlyOneFramePerSecondPlaysAtOne) {
    openOn(writeNumberedVideo("one-fps", 3, 1));
    EXPECT_EQ(state.playback.fps, 1);
    EXPECT_EQ(state.playback.fpsMax, 2);
    // A frame every 100 passes of 10 ms, the first at once.
    EXPECT_EQ(passesThatRead(205), (std::vector<int>{1, 101, 201}));
}

TEST_F(AppTest, AFrameIsReadInThePassInWhichItIsDueAtThePlaybackRate) {
    struct Case {
        int fps;
        std::vector<int> reads;
    };
    // A 25 fps video, passes of 10 ms: frame k is due at k x 40 ms x 25 / fps.
    const Case cases[] = {
        {25, {1, 5, 9, 13, 17}},      // the video's own rate: every 40 ms
        {30, {1, 5, 8, 11, 15, 18}},  // every 33.3 ms, in the first pass at or after it
        {100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {1, {1}},  // every second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        state = app::AppState();
        openOn(writeNumberedVideo("pacing", 30, 25));
        state.playback.fps = c.fps;
        EXPECT_EQ(passesThatRead(18), c.reads);
    }
}

TEST_F(AppTest, AVariableRateFileShowsEachFrameAtItsOwnTime) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    openOn(writeVariableRateVideo("pacing-vfr"));
    // Passes of 10 ms: frame n in pass variableRateFrameMs(n) / 10 + 1, a frame every two
    // passes, then, from frame 40 on, every 20.
    std::vector<int> expected;
    for (int n = 0; n < 44; n++)
        expected.push_back(static_cast<int>(variableRateFrameMs(n)) / 10 + 1);
    EXPECT_EQ(passesThatRead(expected.back()), expected);
    EXPECT_EQ(frameIndexOf(state.analysis.workFrame), 43 % 11);
    EXPECT_NEAR(state.playback.frameTimeMs, variableRateFrameMs(43), 0.5);
}

TEST_F(AppTest, RewindsOnlyAfterMoreFramesWereReadThanTheVideoReported) {
    openOn(writeNumberedVideo("rewind", 6, 100));
    state.playback.frameCount = 2;  // the video holds more than it says
    CaptureStdout();
    EXPECT_EQ(passesThatRead(3), (std::vector<int>{1, 2, 3}));  // frames 0, 1, 2
    EXPECT_EQ(frameIndexOf(state.analysis.workFrame), 2);
    EXPECT_EQ(state.playback.framePosition, 3);
    EXPECT_EQ(pass(), app::PassOutcome::EndedEarly);  // 3 > 2: rewind
    EXPECT_EQ(state.playback.framePosition, 0);
    EXPECT_TRUE(state.clock.frameDue(state.now()));  // the next pass reads at once
    EXPECT_EQ(pass(), app::PassOutcome::Full);
    EXPECT_EQ(frameIndexOf(state.analysis.workFrame), 0);
    EXPECT_EQ(GetCapturedStdout(), "!!! cvQueryFrame failed: no frame\n");
}

TEST_F(AppTest, AFileThatCountsItsFramesStartsAgainAfterTheLast) {
    // An exact count, and one the container overstates: either way the read after the last
    // frame comes back empty.
    for (int reported : {3, 5}) {
        SCOPED_TRACE(reported);
        state = app::AppState();
        openOn(writeNumberedVideo("exact", 3, 100));
        state.playback.frameCount = reported;
        CaptureStdout();
        passesThatRead(3);  // frames 0, 1, 2
        EXPECT_EQ(frameIndexOf(state.analysis.workFrame), 2);
        EXPECT_EQ(pass(), app::PassOutcome::EndedEarly);  // the empty read rewinds
        EXPECT_EQ(state.playback.framePosition, 0);
        EXPECT_TRUE(state.clock.frameDue(state.now()));  // the next pass reads at once
        EXPECT_EQ(pass(), app::PassOutcome::Full);
        EXPECT_EQ(frameIndexOf(state.analysis.workFrame), 0);
        EXPECT_EQ(passesThatRead(2), (std::vector<int>{1, 2}));  // frames 1, 2
        EXPECT_EQ(frameIndexOf(state.analysis.workFrame), 2);
        EXPECT_EQ(GetCapturedStdout(), "!!! cvQueryFrame failed: no frame\n");
    }
}

TEST_F(AppTest, AFileThatYieldsNothingAfterARewindIsReportedNotRewoundAgain) {
    openOn(writeNumberedVideo("gone", 3, 100));
    passesThatRead(1);        // frame 0
    cv::VideoCapture closed;  // every read from now on is empty
    state.playback.source =
        std::make_unique<app::FrameSource>(closed, state.analysis.workFrame.size());
    CaptureStdout();
    EXPECT_EQ(pass(), app::PassOutcome::EndedEarly);
    EXPECT_EQ(pass(), app::PassOutcome::EndedEarly);
    EXPECT_EQ(pass(), app::PassOutcome::Full);  // the next read is a frame period away
    EXPECT_EQ(GetCapturedStdout(), "!!! cvQueryFrame failed: no frame\nNo frame read.\n");
}

TEST_F(AppTest, AnUnknownFrameCountPlaysToTheEndWithoutRewinding) {
    // Streams and single pictures report a negative count. Taken as a count, every pass
    // would rewind before reading and none would reach the key wait; a count of 0 (a
    // damaged header) would rewind after every frame.
    for (int unknown : {0, -1, INT_MIN}) {
        SCOPED_TRACE(unknown);
        state = app::AppState();
        openOn(writeNumberedVideo("unknown", 3, 100));
        state.playback.frameCount = unknown;
        CaptureStdout();
        EXPECT_EQ(passesThatRead(3), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(pass(), app::PassOutcome::EndedEarly);  // the end: an empty read
        EXPECT_EQ(pass(), app::PassOutcome::Full);
        EXPECT_EQ(frameIndexOf(state.analysis.displayFrame), 2);
        EXPECT_EQ(GetCapturedStdout(), "No frame read.\n");
    }
}

TEST_F(AppTest, PauseStopsReadingButNotTheClockOrTheDisplay) {
    openOn(writeNumberedVideo("pause", 10, 25));
    pass();
    state.playback.pauseVideo = true;
    EXPECT_TRUE(passesThatRead(12).empty());
    state.analysis.useCannyEdge = true;  // the picture changes at once while paused
    state.analysis.workFrame.setTo(cv::Scalar::all(0));
    cv::rectangle(state.analysis.workFrame, cv::Rect(400, 100, 200, 100), cv::Scalar::all(255),
                  cv::FILLED);
    state.redrawNeeded = true;  // as the check box's click would
    pass();
    // Right of the settings panel, below the tracking panel's title bar.
    const cv::Mat rightOfPanel = state.analysis.displayFrame(cv::Rect(300, 20, 660, 520));
    EXPECT_GT(cv::countNonZero(rightOfPanel.reshape(1)), 0);
    EXPECT_LT(cv::countNonZero(rightOfPanel.reshape(1)), 3 * 1000);
    state.playback.pauseVideo = false;
    EXPECT_EQ(passesThatRead(1), std::vector<int>{1});  // the clock ran on: reads at once
}

TEST_F(AppTest, EscEndsThePassWithoutCountingIt) {
    openOn(writeNumberedVideo("esc", 3, 25));
    EXPECT_EQ(app::runPass(state, [](app::AppState&) { return 27; }), app::PassOutcome::Quit);
    EXPECT_EQ(state.playback.framesRead, 1);  // the pass read its frame, then ended
}

TEST_F(AppTest, WhilePausedThePictureFollowsTheDifferenceSwitchAtOnce) {
    openOn(writeNumberedVideo("paused-difference", 10, 100));
    while (state.playback.framesRead == 0) pass();
    state.playback.pauseVideo = true;
    // Far from the panel. The first frame is all background: its difference is black.
    const cv::Point corner(900, 500);
    const cv::Vec3b grey(frameGrey(0), frameGrey(0), frameGrey(0));
    const cv::Vec3b black(0, 0, 0);
    struct Step {
        bool difference, canny;
        cv::Vec3b shown;
    };
    // Flat frames have no edges: the edge picture is black whatever the difference says.
    const Step steps[] = {{false, false, grey}, {true, false, black}, {false, false, grey},
                          {true, true, black},  {true, false, black}, {false, false, grey}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.difference) + std::to_string(step.canny));
        state.analysis.useBackgroundSubtraction = step.difference;
        state.analysis.useCannyEdge = step.canny;
        state.redrawNeeded = true;
        ASSERT_EQ(pass(), app::PassOutcome::Full);
        EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(corner), step.shown);
        EXPECT_EQ(state.analysis.workFrame.at<cv::Vec3b>(corner), step.difference ? black : grey);
    }
    EXPECT_EQ(state.playback.framesRead, 1);  // paused throughout
}

// Paused and untouched, a pass builds nothing; whatever can change the picture builds it in
// that pass and the next, and then passes keep it again.
TEST_F(AppTest, APassBuildsThePictureOnlyWhenSomethingCouldChangeIt) {
    openOn(writeNumberedVideo("idle", 10, 25));
    while (state.playback.framesRead == 0) pass();
    state.playback.pauseVideo = true;
    pass();                          // the first pass asked for one more
    const cv::Point away(600, 400);  // far from both panels
    const cv::Vec3b mark(1, 2, 3);
    struct Case {
        const char* what;
        std::function<void()> input;
        int key;  // the key wait's result in the pass
        bool builds;
    };
    const Case cases[] = {
        {"nothing", [] {}, -1, false},
        {"a move", [&] { move(away); }, -1, true},
        {"a move back to the same place", [&] { move(away); }, -1, false},
        {"a press", [&] { press(away); }, -1, true},
        {"a held button, the cursor still", [] {}, -1, false},
        {"a release", [&] { release(away); }, -1, true},
        {"a key", [] {}, 'k', false},  // the pass after the key builds
        {"a change between passes", [&] { state.redrawNeeded = true; }, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.analysis.displayFrame.at<cv::Vec3b>(away) = mark;
        c.input();
        app::runPass(state, [&](app::AppState& s) {
            tirn::update(s.windowName);
            return c.key;
        });
        EXPECT_EQ(state.pictureKept, !c.builds);
        EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(away) != mark, c.builds);
        // The pass after a change builds too (after a key: the two after it), then the
        // picture is kept.
        const int buildingAfter = c.builds ? 1 : c.key != -1 ? 2 : 0;
        for (int i = 0; i < buildingAfter; i++) {
            pass();
            EXPECT_FALSE(state.pictureKept) << "pass " << i + 1 << " after";
        }
        pass();
        EXPECT_TRUE(state.pictureKept);
    }
    EXPECT_EQ(state.playback.framesRead, 1);

    // Playing, a frame builds the picture in its own pass only.
    state.playback.pauseVideo = false;
    state.redrawNeeded = true;  // as the click on the pause switch would
    pass();
    pass();
    for (int i = 0; i < 12; i++) {
        const long before = state.playback.framesRead;
        pass();
        EXPECT_EQ(state.pictureKept, state.playback.framesRead == before) << "pass " << i;
    }
    EXPECT_GE(state.playback.framesRead, 3);  // two frames or more in the twelve passes
}

TEST_F(AppTest, APassWhoseFileFrameIsLateStillTakesTheWindowsEvents) {
    openOn(writeNumberedVideo("late-frame", 10, 25));
    state.waitForTime = true;  // the real clock's rules, on the test's clock
    pass();
    nowMs += 1000.0;  // far behind: the next frame is overdue
    state.frameLate = false;
    EXPECT_EQ(app::keyWaitMs(state), 0) << "behind, a pass catches up without waiting";
    state.frameLate = true;  // the source gave no frame within its wait
    EXPECT_EQ(app::keyWaitMs(state), 1);
    state.playback.pauseVideo = true;
    EXPECT_EQ(app::keyWaitMs(state), app::MAX_PASS_WAIT_MS);
}
