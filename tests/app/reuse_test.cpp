// Work kept from pass to pass: the edge and region picture is made again only when its
// inputs change, the background image only for the difference; and either way every pass
// shows and prints exactly what a pass that recomputes everything would.

#include <cstdlib>
#include <functional>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "analysis/analysis.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"
#include "video_fixture.hpp"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

bool equal(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// A dark frame with a bright square whose edges and region are found at any threshold.
cv::Mat squareFrame(int shift) {
    cv::Mat frame(app::FRAME_HEIGHT, app::FRAME_WIDTH, CV_8UC3, cv::Scalar(30, 40, 50));
    cv::rectangle(frame, cv::Rect(200 + shift, 150, 120, 80), cv::Scalar(220, 200, 180),
                  cv::FILLED);
    return frame;
}

const cv::Point MARK(900, 500);  // far from the square
const cv::Vec3b MARK_COLOR(1, 2, 3);

}  // namespace

class ReuseTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        openOn(writeNumberedVideo("reuse", 3, 25));
        squareFrame(0).copyTo(state.analysis.workFrame);
    }

    // A new frame through the analysis, as a read would bring it.
    void newFrame(int shift) {
        squareFrame(shift).copyTo(state.analysis.capturedFrame);
        app::analyseNewFrame(state.analysis);
    }

    // Builds the display, marks the kept picture, builds again after `change`: true when the
    // mark shows, that is when the kept picture was reused.
    bool reusedAfter(const std::function<void(app::AppState&)>& change) {
        app::buildDisplay(state.analysis);
        state.analysis.builtFrame.at<cv::Vec3b>(MARK) = MARK_COLOR;
        change(state);
        app::buildDisplay(state.analysis);
        return state.analysis.displayFrame.at<cv::Vec3b>(MARK) == MARK_COLOR;
    }
};

TEST_F(ReuseTest, TheEdgeOrRegionPictureIsMadeAgainOnlyWhenAnInputChanged) {
    struct Case {
        const char* change;
        std::function<void(app::AppState&)> apply;
        bool reused;
    };
    const Case cases[] = {
        {"nothing", [](app::AppState&) {}, true},
        {"the difference switch",
         [](app::AppState& s) { s.analysis.useBackgroundSubtraction = true; },
         true},  // it shapes the next frame, not this one
        {"a new frame", [this](app::AppState&) { newFrame(10); }, false},
        {"the low threshold", [](app::AppState& s) { s.analysis.cannyLowThreshold++; }, false},
        {"the high threshold", [](app::AppState& s) { s.analysis.cannyHighThreshold--; }, false},
        {"edges to regions", [](app::AppState& s) { s.analysis.detectRois = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        state.analysis.useCannyEdge = true;
        state.analysis.detectRois = false;
        state.analysis.useBackgroundSubtraction = false;
        state.analysis.reuseUnchangedWork = true;
        EXPECT_EQ(reusedAfter(c.apply), c.reused);

        state.analysis.reuseUnchangedWork = false;  // the reference path makes it every time
        state.analysis.detectRois = false;
        EXPECT_FALSE(reusedAfter([](app::AppState&) {}));
    }

    // Regions off and on again over the same frame: the kept region picture comes back.
    state.analysis.reuseUnchangedWork = true;
    state.analysis.useCannyEdge = false;
    state.analysis.detectRois = true;
    EXPECT_TRUE(reusedAfter([](app::AppState& s) {
        s.analysis.detectRois = false;
        app::buildDisplay(s.analysis);
        s.analysis.detectRois = true;
    }));
}

TEST_F(ReuseTest, TheBackgroundImageIsMadeOnlyForTheDifference) {
    state.analysis.backgroundFrame.setTo(cv::Scalar::all(7));
    newFrame(0);
    newFrame(5);
    EXPECT_EQ(state.analysis.backgroundFrame.at<cv::Vec3b>(MARK), cv::Vec3b(7, 7, 7));  // not made

    state.analysis.useBackgroundSubtraction = true;
    newFrame(10);
    // The model learnt all three frames: the background is the still part of them.
    EXPECT_EQ(state.analysis.backgroundFrame.at<cv::Vec3b>(MARK), cv::Vec3b(30, 40, 50));
    EXPECT_EQ(state.analysis.workFrame.at<cv::Vec3b>(MARK), cv::Vec3b(0, 0, 0));
}

// Under the offscreen window platform: a window without a display.
TEST_F(ReuseTest, APictureTheWindowAlreadyShowsIsNotSentAgain) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    cv::namedWindow(state.windowName);
    app::buildDisplay(state.analysis);
    EXPECT_TRUE(app::showPicture(state));  // the first
    EXPECT_FALSE(app::showPicture(state));
    app::buildDisplay(state.analysis);  // built again, in the other buffer: the shown one is kept
    EXPECT_TRUE(equal(state.analysis.shownFrame, state.analysis.displayFrame));
    EXPECT_NE(state.analysis.shownFrame.data, state.analysis.displayFrame.data);
    EXPECT_FALSE(app::showPicture(state));
    state.analysis.displayFrame.at<cv::Vec3b>(MARK) = MARK_COLOR;  // one pixel differs
    EXPECT_TRUE(app::showPicture(state));
    EXPECT_TRUE(equal(state.analysis.shownFrame, state.analysis.displayFrame));
    EXPECT_FALSE(app::showPicture(state));

    state.analysis.reuseUnchangedWork = false;  // the reference path sends every picture
    EXPECT_TRUE(app::showPicture(state));
    cv::destroyAllWindows();
}

// Two programs on the default video, one keeping work from pass to pass and one making
// everything afresh, driven through the same changes: switches on and off, thresholds,
// pause, seeks, a rate change and a tracker. Every pass must show the same picture and
// print the same lines.
TEST(ReuseIdentityTest, EveryPassShowsAndPrintsWhatAFreshComputationWould) {
    tirn::resetBlocks();
    app::AppState kept, fresh;
    tirn::initHeadless(kept.windowName, -1);
    // Each on a clock of its own that moves 10 ms a pass.
    double keptNow = 0.0, freshNow = 0.0;
    auto clockOf = [&](const app::AppState& s) -> double& {
        return &s == &kept ? keptNow : freshNow;
    };
    for (app::AppState* s : {&kept, &fresh}) {
        ASSERT_TRUE(app::openVideo(s->playback, TIRN_DEFAULT_VIDEO));
        app::setUp(*s);
        s->now = [&clockOf, s] { return clockOf(*s); };
        s->waitForTime = false;
        s->playback.fps = 50;  // a frame every few passes
    }
    fresh.analysis.reuseUnchangedWork = false;

    using Change = std::function<void(app::AppState&)>;
    struct Step {
        const char* what;
        int passes;
        Change change;
    };
    auto seek = [](int position) {
        return [position](app::AppState& s) {
            s.playback.source->seek(position);
            s.playback.framePosition = position;
        };
    };
    const Step steps[] = {
        {"plain", 4, [](app::AppState&) {}},
        {"edges", 5, [](app::AppState& s) { s.analysis.useCannyEdge = true; }},
        {"low threshold", 4, [](app::AppState& s) { s.analysis.cannyLowThreshold = 20; }},
        {"high threshold", 4, [](app::AppState& s) { s.analysis.cannyHighThreshold = 220; }},
        {"regions over edges", 5, [](app::AppState& s) { s.analysis.detectRois = true; }},
        {"edges off", 4, [](app::AppState& s) { s.analysis.useCannyEdge = false; }},
        {"difference", 7, [](app::AppState& s) { s.analysis.useBackgroundSubtraction = true; }},
        {"pause", 4, [](app::AppState& s) { s.playback.pauseVideo = true; }},
        {"regions off while paused", 2, [](app::AppState& s) { s.analysis.detectRois = false; }},
        {"edges on while paused", 2, [](app::AppState& s) { s.analysis.useCannyEdge = true; }},
        {"threshold while paused", 2, [](app::AppState& s) { s.analysis.cannyLowThreshold = 90; }},
        {"difference off while paused", 2,
         [](app::AppState& s) { s.analysis.useBackgroundSubtraction = false; }},
        {"play", 6, [](app::AppState& s) { s.playback.pauseVideo = false; }},
        // Halfway, inside either default video (the sample clip or the synthetic one).
        {"seek forward", 6, [&](app::AppState& s) { seek(s.playback.frameCount / 2)(s); }},
        {"track a person", 9,
         [](app::AppState& s) {
             app::trackRegion(s.tracking, s.analysis.workFrame, cv::Rect(480, 200, 60, 120));
         }},
        {"regions while tracking", 6, [](app::AppState& s) { s.analysis.detectRois = true; }},
        {"difference while tracking", 6,
         [](app::AppState& s) { s.analysis.useBackgroundSubtraction = true; }},
        {"slower rate", 12, [](app::AppState& s) { s.playback.fps = 10; }},
        {"seek back", 6, seek(20)},
        {"everything off", 6,
         [](app::AppState& s) {
             s.analysis.useBackgroundSubtraction = s.analysis.useCannyEdge = s.analysis.detectRois =
                 false;
             s.playback.fps = 50;
         }},
    };

    // What each of the two prints while `run` runs on it.
    auto onBoth = [&](const Change& run) {
        std::vector<std::string> printed;
        for (app::AppState* s : {&kept, &fresh}) {
            CaptureStdout();
            run(*s);
            printed.push_back(GetCapturedStdout());
        }
        return printed;
    };
    const Change pass = [&](app::AppState& s) {
        app::runPass(s, [&](app::AppState& shown) {
            tirn::update(shown.windowName);
            clockOf(shown) += 10.0;
            return -1;
        });
    };

    int passNumber = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Changed between passes, as a click or a key would change it.
        const std::vector<std::string> printedByChange = onBoth([&](app::AppState& s) {
            step.change(s);
            s.redrawNeeded = true;
        });
        ASSERT_EQ(printedByChange[0], printedByChange[1]);
        for (int i = 0; i < step.passes; i++) {
            SCOPED_TRACE("pass " + std::to_string(++passNumber));
            const std::vector<std::string> printed = onBoth(pass);
            ASSERT_EQ(printed[0], printed[1]);
            ASSERT_EQ(kept.playback.framesRead, fresh.playback.framesRead);
            ASSERT_TRUE(equal(kept.analysis.displayFrame, fresh.analysis.displayFrame));
            ASSERT_TRUE(equal(kept.analysis.workFrame, fresh.analysis.workFrame));
        }
    }
    EXPECT_GT(kept.playback.framesRead, 20);
    EXPECT_NE(kept.tracking.phase, app::TrackPhase::Idle);
}
