// Region selection and tracking, driven by mouse events fed to the kit between passes.

#include "tracking/selection.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "panels/overlay.hpp"
#include "program_run.hpp"
#include "tracking/follow.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"
#include "video_fixture.hpp"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// A tracker whose every update fails with an error, as OpenCV's do on some boxes.
class ThrowingTracker : public StandInTracker {
  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override {
        CV_Error(cv::Error::StsBadArg, "box left the picture");
    }
};

// A tracker that refuses every box it is given.
class RefusingTracker : public StandInTracker {
  protected:
    bool initImpl(const cv::Mat&, const cv::Rect2d&) override { return false; }
};

// A tracker that raises an error as it learns the box.
class ThrowingInitTracker : public StandInTracker {
  protected:
    bool initImpl(const cv::Mat&, const cv::Rect2d&) override {
        CV_Error(cv::Error::StsBadArg, "no model");
    }
};

// Trackers caught in OpenCV: init, or each update, returns only well after its limit.
class HangingInitTracker : public StandInTracker {
  protected:
    bool initImpl(const cv::Mat&, const cv::Rect2d&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(app::TRACKER_INIT_LIMIT_MS + 500));
        return true;
    }
};
class HangingUpdateTracker : public StandInTracker {
  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(app::TRACKER_UPDATE_LIMIT_MS + 500));
        return true;
    }
};

// A tracker that notes the mean grey of every picture it learns from or follows on.
class MeanNotingTracker : public StandInTracker {
  public:
    static std::vector<double> means;

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d&) override {
        means.push_back(cv::mean(image)[0]);
        return true;
    }
    bool updateImpl(const cv::Mat& image, cv::Rect2d&) override {
        means.push_back(cv::mean(image)[0]);
        return true;
    }
};
std::vector<double> MeanNotingTracker::means;

// A tracker that notes the picture and box it learns, and moves its box 10 pixels right at
// each update.
class NotingTracker : public StandInTracker {
  public:
    static cv::Size seenSize;
    static cv::Rect2d learnt;

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        seenSize = image.size();
        learnt = box;
        return true;
    }
    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        seenSize = image.size();
        box.x += 10;
        return true;
    }
};
cv::Size NotingTracker::seenSize;
cv::Rect2d NotingTracker::learnt;

template <class T>
cv::Ptr<cv::legacy::Tracker> makeStandIn(const std::string&) {
    return cv::makePtr<T>();
}

cv::Ptr<cv::legacy::Tracker> makeNothing(const std::string&) {
    return nullptr;
}

}  // namespace

class SelectionTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        openOn(writeNumberedVideo("selection", 40, 25));
        pass();
    }
};

TEST_F(SelectionTest, OnlyARectangleOfMoreThan100PixelsStartsATracker) {
    struct Case {
        cv::Point from, to;
        bool starts;
    };
    const Case cases[] = {
        {{400, 300}, {410, 310}, false},  // 10 x 10
        {{400, 300}, {411, 310}, true},   // 11 x 10
        {{400, 300}, {450, 250}, false},  // up and to the right: a negative product
        {{400, 300}, {350, 250}, true},   // up and to the left
        {{955, 535}, {990, 580}, false},  // 35 x 45, but only 4 x 4 of it in the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        SetUp();
        const std::string out = drag(c.from, c.to);
        EXPECT_EQ(out.find("Tracking init\n") == 0, c.starts) << out;
        EXPECT_EQ(state.tracking.phase,
                  c.starts ? app::TrackPhase::Following : app::TrackPhase::Idle);
    }
}

TEST_F(SelectionTest, ASelectionDraggedUpAndLeftIsTrackedWithPositiveSizesInsideThePicture) {
    drag({400, 300}, {350, 240});
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
    // No update has run: the box is the selection itself.
    EXPECT_EQ(state.tracking.bbox, cv::Rect2d(350, 240, 50, 60));
    EXPECT_EQ(state.tracking.anchor, cv::Point(0, 0));
    EXPECT_EQ(state.tracking.end, cv::Point(0, 0));

    EXPECT_EQ(app::selectionBox({400, 300}, {350, 240}, {960, 540}), cv::Rect2d(350, 240, 50, 60));
    EXPECT_EQ(app::selectionBox({-20, 500}, {50, 600}, {960, 540}), cv::Rect2d(0, 500, 50, 40));
}

TEST_F(SelectionTest, APressWithoutMoveShowsBothLabelsThenAnEmptyRectangleAtThePressPoint) {
    press({500, 200});
    pass();
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Selecting);
    EXPECT_EQ(state.tracking.anchor, cv::Point(500, 200));
    EXPECT_EQ(state.tracking.end, cv::Point(500, 200));
    EXPECT_GT(redPixels(state.analysis.displayFrame, {505, 205, 40, 10}), 0);  // "(500,200)"
    pass();                                                                    // still held
    EXPECT_GT(redPixels(state.analysis.displayFrame, {505, 205, 60, 10}), 0);
    release({500, 200});
    pass();
    EXPECT_EQ(redPixels(state.analysis.displayFrame, {505, 205, 60, 10}), 0);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
}

TEST_F(SelectionTest, AClickAfterADragThatStartedNothingStartsNothing) {
    // 400 by 300 measured, but only 4 by 4 of it inside the picture: nothing starts.
    EXPECT_EQ(drag({956, 536}, {1356, 836}).find("Tracking init"), std::string::npos);
    // Press and release arrive before the same pass: no pass sees the button held.
    CaptureStdout();
    press({300, 200});
    release({300, 200});
    pass();
    EXPECT_EQ(GetCapturedStdout().find("Tracking init"), std::string::npos);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
    EXPECT_EQ(state.tracking.anchor, state.tracking.end);
}

TEST_F(SelectionTest, ADragWhoseEventsAllArriveBeforeOnePassSelectsFromPressToRelease) {
    // Press, moves and release between two passes (a fast hand, a tool driving the mouse);
    // by the pass the cursor has moved on.
    CaptureStdout();
    press({300, 200});
    move({360, 260});
    release({420, 300});
    move({600, 450});
    pass();
    EXPECT_EQ(GetCapturedStdout(), "Tracking init\n25\n");
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
    EXPECT_EQ(state.tracking.bbox, cv::Rect2d(300, 200, 120, 100));
    EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(250, 300), cv::Vec3b(255, 0, 0));

    // The release of one drag and the press of the next before one pass: the first drag
    // ends where it was released, the second begins where it was pressed and goes on.
    press({350, 380});
    pass();
    CaptureStdout();
    release({450, 460});
    press({600, 150});
    move({620, 170});
    pass();
    EXPECT_EQ(GetCapturedStdout(), "Tracking init\n");
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Selecting);
    EXPECT_EQ(state.tracking.anchor, cv::Point(600, 150));
    EXPECT_EQ(state.tracking.end, cv::Point(620, 170));
}

TEST_F(SelectionTest, ASelectionShowsItselfAsTheBoxUntilAnUpdateRunsAlsoWhilePaused) {
    struct Case {
        const char* name;
        bool paused;
    };
    for (const Case& c : {Case{"playing", false}, Case{"paused", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        state.playback.pauseVideo = c.paused;
        const long readBefore = state.playback.framesRead;
        const std::string out = drag({300, 200}, {420, 300});
        // The pass of the release draws the selection as the box and prints the rate.
        EXPECT_EQ(out, "Tracking init\n25\n");
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
        EXPECT_EQ(redPixels(state.analysis.displayFrame, app::failureNoticeArea()), 0);
        EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(250, 300), cv::Vec3b(255, 0, 0));
        EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(300, 360), cv::Vec3b(255, 0, 0));

        // Paused, no update ever runs and every pass shows the box where it was selected.
        CaptureStdout();
        for (int i = 0; i < 12; i++) pass();
        const std::string later = GetCapturedStdout();
        if (!c.paused) continue;
        EXPECT_EQ(state.playback.framesRead, readBefore);
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
        EXPECT_EQ(state.tracking.bbox, cv::Rect2d(300, 200, 120, 100));
        EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(250, 300), cv::Vec3b(255, 0, 0));
        EXPECT_EQ(later.size(), std::string("25\n").size() * 12);
    }
}

TEST_F(SelectionTest, PressesOnThePanelNeitherMoveTheAnchorNorStopTracking) {
    drag({400, 300}, {500, 380});
    ASSERT_NE(state.tracking.phase, app::TrackPhase::Idle);
    const app::MovableWindow& panel = state.panels.settingsWindow;

    // A drag from the panel's title bar over the picture starts nothing.
    const std::string out = drag({panel.x + 50, panel.y + 5}, {600, 450});
    EXPECT_EQ(out.find("Tracking init"), std::string::npos);
    EXPECT_NE(state.tracking.phase, app::TrackPhase::Idle);
    EXPECT_EQ(state.tracking.anchor, cv::Point(0, 0));

    // So does a click in its body while unfolded; folded, the body's place is picture.
    drag({panel.x + 50, panel.y + 100}, {panel.x + 50, panel.y + 100});
    EXPECT_NE(state.tracking.phase, app::TrackPhase::Idle);
    state.panels.settingsWindow.minimized = true;
    press({panel.x + 50, panel.y + 100});
    pass();
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Selecting);
    EXPECT_EQ(state.tracking.anchor, cv::Point(panel.x + 50, panel.y + 100));
}

TEST_F(SelectionTest, ATrackerThatCannotStartIsReportedAsFailedAndShowsTheNotice) {
    struct Case {
        const char* name;
        app::TrackerMaker maker;
        const char* why;
    };
    const Case cases[] = {
        {"init returns false", makeStandIn<RefusingTracker>, "refused the box"},
        {"init raises", makeStandIn<ThrowingInitTracker>, "no model"},
        {"init never returns", makeStandIn<HangingInitTracker>,
         "tracker init failed: KCF did not return within 2000 ms; it is given up"},
        {"no tracker of the kind", makeNothing, "no tracker of kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        state.tracking.trackerMaker = c.maker;
        state.playback.pauseVideo = true;  // the notice must show without any update
        CaptureStderr();
        const std::string out = drag({300, 200}, {420, 300});
        EXPECT_NE(GetCapturedStderr().find(c.why), std::string::npos);
        EXPECT_EQ(out, "Tracking init\n");  // and no rate: nothing is followed
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Failed);
        EXPECT_GT(redPixels(state.analysis.displayFrame, app::failureNoticeArea()), 0);
        EXPECT_NE(state.analysis.displayFrame.at<cv::Vec3b>(250, 300), cv::Vec3b(255, 0, 0));

        // No update runs on a tracker that never started; the next press ends the failure.
        state.playback.pauseVideo = false;
        for (int i = 0; i < 6; i++) pass();
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Failed);
        EXPECT_FALSE(app::trackRegion(state.tracking, state.analysis.workFrame,
                                      cv::Rect(300, 200, 120, 100)));
        press({600, 400});
        pass();
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Selecting);
    }
}

TEST_F(SelectionTest, ALargeBoxIsFollowedOnAReducedPictureAndComesBackAtFullSize) {
    state.tracking.trackerMaker = makeStandIn<NotingTracker>;
    struct Case {
        cv::Rect box;
        double scale;  // of the picture the tracker sees
    };
    const Case cases[] = {
        {{400, 200, 100, 100}, 1.0},
        {{400, 200, 160, 160}, 1.0},  // as large as a box is followed at full size
        {{0, 0, 960, 540}, std::sqrt(app::MAX_TRACKED_AREA / (960.0 * 540.0))},
        {{100, 100, 640, 320}, std::sqrt(app::MAX_TRACKED_AREA / (640.0 * 320.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        CaptureStdout();
        ASSERT_TRUE(app::trackRegion(state.tracking, state.analysis.workFrame, c.box));
        GetCapturedStdout();
        EXPECT_NEAR(NotingTracker::seenSize.width, 960 * c.scale, 1.0);
        EXPECT_NEAR(NotingTracker::seenSize.height, 540 * c.scale, 1.0);
        EXPECT_NEAR(NotingTracker::learnt.area(), c.box.area() * c.scale * c.scale, 2.0);
        EXPECT_LE(NotingTracker::learnt.area(), app::MAX_TRACKED_AREA + 1.0);

        // Ten pixels on the reduced picture are 10 / scale on the picture.
        EXPECT_TRUE(state.tracking.tracker->update(state.analysis.workFrame, state.tracking.bbox));
        EXPECT_NEAR(state.tracking.bbox.x, c.box.x + 10 / c.scale, 1e-6);
        EXPECT_NEAR(state.tracking.bbox.y, c.box.y, 1e-6);
        EXPECT_NEAR(state.tracking.bbox.width, c.box.width, 1e-6);
    }
}

TEST_F(SelectionTest, TheFailureNoticeIsLargeEnoughToReadAndStaysInThePicture) {
    state.tracking.trackerMaker = makeNothing;
    state.playback.pauseVideo = true;
    CaptureStderr();
    drag({300, 200}, {420, 300});
    GetCapturedStderr();
    ASSERT_EQ(state.tracking.phase, app::TrackPhase::Failed);

    // The red strokes, on a picture without any other red.
    cv::Mat red;
    cv::inRange(state.analysis.displayFrame, cv::Scalar(0, 0, 250), cv::Scalar(5, 5, 255), red);
    const cv::Rect drawn = cv::boundingRect(red);
    EXPECT_EQ(drawn & app::failureNoticeArea(), drawn) << drawn;
    EXPECT_EQ(drawn & cv::Rect(0, 0, 960, 540), drawn) << drawn;
    // Capitals at least 16 pixels high, over 12 pixels a letter, as a label is read from
    // a metre away; the place stays where it was.
    EXPECT_GE(drawn.height, 16 + 5) << drawn;  // with the descender of the g
    EXPECT_GE(drawn.width, 25 * 12) << drawn;
    EXPECT_NEAR(drawn.x, 300, 3);
    EXPECT_NEAR(drawn.y + drawn.height, 400 + 8, 4) << drawn;
}

TEST_F(SelectionTest, AnErrorInAnUpdateCountsAsAFailureAndThePassGoesOn) {
    state.tracking.tracker = cv::makePtr<ThrowingTracker>();
    state.tracking.tracker->init(state.analysis.workFrame, cv::Rect2d(10, 10, 50, 50));
    state.tracking.phase = app::TrackPhase::Following;
    CaptureStderr();
    app::updateTracker(state.tracking, state.analysis.workFrame, state.playback.framePosition - 1,
                       state.playback.frameTimeMs);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Lost);
    EXPECT_EQ(state.tracking.lostFrames, 1);
    EXPECT_NE(GetCapturedStderr().find("tracker update failed"), std::string::npos);
}

TEST_F(SelectionTest, AnUpdateThatDoesNotReturnInTimeIsGivenUpAsAFailure) {
    state.tracking.trackerMaker = makeStandIn<HangingUpdateTracker>;
    const std::string log = scratchPath("hanging-update", ".csv");
    std::string why;
    ASSERT_TRUE(app::openTrackLog(state.tracking, log, why)) << why;
    CaptureStdout();
    ASSERT_TRUE(
        app::trackRegion(state.tracking, state.analysis.workFrame, cv::Rect(300, 200, 120, 100)));
    GetCapturedStdout();
    CaptureStderr();
    app::updateTracker(state.tracking, state.analysis.workFrame, 7, 280.0);
    EXPECT_NE(GetCapturedStderr().find(
                  "tracker update failed: KCF did not return within 1000 ms; it is given up"),
              std::string::npos);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Failed);
    // Nothing runs on a tracker given up; the notice shows, and the failure is the log's
    // last row.
    for (int i = 0; i < 3; i++) pass();
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Failed);
    EXPECT_GT(redPixels(state.analysis.displayFrame, app::failureNoticeArea()), 0);
    state.tracking.log.out.reset();
    const std::string rows = slurp(log);
    EXPECT_NE(rows.find("\n7,0.280,KCF,failed,"), std::string::npos) << rows;
    // A new selection starts afresh, on a thread of its own.
    state.tracking.trackerMaker = makeStandIn<NotingTracker>;
    CaptureStdout();
    EXPECT_TRUE(
        app::trackRegion(state.tracking, state.analysis.workFrame, cv::Rect(300, 200, 120, 100)));
    GetCapturedStdout();
    app::updateTracker(state.tracking, state.analysis.workFrame, 8, 320.0);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
}

TEST_F(AppTest, TheTrackerReadsTheFrameAsReadWhateverTheViewShows) {
    // A square moving over a flat grey ground of 128: the difference view shows it on black.
    openOn(writeSquareVideo("as-read", 12, 25, {300, 200}, {4, 0}));
    state.tracking.trackerMaker = makeStandIn<MeanNotingTracker>;
    MeanNotingTracker::means.clear();
    for (const bool difference : {true, false}) {
        SCOPED_TRACE(difference ? "difference" : "frame");
        state.analysis.useBackgroundSubtraction = difference;
        state.redrawNeeded = true;
        for (int i = 0; i < 8; i++) pass();
        drag({310, 210}, {370, 270});
        CaptureStdout();
        for (int i = 0; i < 8; i++) pass();
        GetCapturedStdout();
        ASSERT_GE(MeanNotingTracker::means.size(), 2u);
        for (double mean : MeanNotingTracker::means) EXPECT_GT(mean, 100.0);
        MeanNotingTracker::means.clear();
        if (difference) {
            EXPECT_LT(cv::mean(state.analysis.workFrame)[0], 20.0)
                << "the view shows the difference";
        }
    }
}

// Each kind starts on the textured square and is updated on every frame, and follows it as
// it moves; but the two that follow points (MEDIANFLOW, and TLD built on it) find none they
// can follow in its flat blocks, and are measured on real video by the quality bench.
// GOTURN is left to the tests of its files.
TEST_F(AppTest, EveryKindStartsAndFollowsAMovingSquare) {
    const std::string video = writeSquareVideo("kinds", 8, 25, {300, 200}, {6, 3});
    for (const std::string& kind : app::trackerKinds()) {
        if (kind == "GOTURN") continue;
        SCOPED_TRACE(kind);
        state = app::AppState();
        openOn(video);
        pass();
        ASSERT_TRUE(app::chooseTracker(state.tracking, kind));
        CaptureStdout();
        EXPECT_TRUE(app::trackRegion(state.tracking, state.analysis.workFrame,
                                     cv::Rect(300, 200, SQUARE_SIDE, SQUARE_SIDE)));
        while (state.playback.framesRead < 8) pass();
        GetCapturedStdout();
        EXPECT_EQ(state.tracking.updateCosts.size(), 7u);
        if (kind == "TLD" || kind == "MEDIANFLOW") continue;
        ASSERT_EQ(state.tracking.phase, app::TrackPhase::Following);
        // After 7 moves the square's corner is at 342, 221.
        const cv::Rect square(342, 221, SQUARE_SIDE, SQUARE_SIDE);
        const cv::Rect box(state.tracking.bbox);
        EXPECT_GT((box & square).area(), square.area() / 2) << box;
    }
}

// A box larger than MAX_TRACKED_AREA is followed on a reduced picture, where its sides are
// seldom whole pixels: no kind fails on that (BOOSTING's update once crashed the process).
TEST_F(AppTest, EveryKindFollowsALargeBoxOnAReducedPicture) {
    const std::string video = writeSquareVideo("kinds-large", 4, 25, {300, 200}, {6, 3});
    const cv::Rect box(250, 170, 200, 150);  // reduced by 0.924 to 184.75 by 138.56
    for (const std::string& kind : app::trackerKinds()) {
        if (kind == "GOTURN") continue;
        SCOPED_TRACE(kind);
        state = app::AppState();
        openOn(video);
        pass();
        ASSERT_TRUE(app::chooseTracker(state.tracking, kind));
        CaptureStdout();
        EXPECT_TRUE(app::trackRegion(state.tracking, state.analysis.workFrame, box));
        while (state.playback.framesRead < 4) pass();
        GetCapturedStdout();
        EXPECT_EQ(state.tracking.updateCosts.size(), 3u);
    }
}

// KCF follows on a picture stretched so that its box's sides have small prime factors
// (its Fourier transforms are slow otherwise); the box comes back in the picture's pixels,
// at the size it was given, and moves as far as a box KCF follows unstretched.
TEST_F(AppTest, KcfFollowsABoxOfAnySizeAndGivesItBackAtThatSize) {
    const std::string video = writeSquareVideo("kcf-sizes", 8, 25, {300, 200}, {6, 3});
    const cv::Rect boxes[] = {
        {300, 200, 80, 80},  // sides of 2s and 5s, followed unstretched: the reference
        {310, 210, 61, 59},  // primes, inside the square
        {295, 190, 89, 97},  // primes, around it
        {290, 195, 83, 62},  // a prime and 2 times one
    };
    cv::Point2d reference;
    for (const cv::Rect& selected : boxes) {
        SCOPED_TRACE(selected);
        state = app::AppState();
        openOn(video);
        state.tracking.recoveryOn = false;  // the box as KCF gives it, not the square's track
        pass();
        CaptureStdout();
        ASSERT_TRUE(app::trackRegion(state.tracking, state.analysis.workFrame, selected));
        while (state.playback.framesRead < 8) pass();
        GetCapturedStdout();
        ASSERT_EQ(state.tracking.phase, app::TrackPhase::Following);
        const cv::Rect2d& box = state.tracking.bbox;
        EXPECT_NEAR(box.width, selected.width, 1e-6);
        EXPECT_NEAR(box.height, selected.height, 1e-6);
        const cv::Point2d moved = box.tl() - cv::Point2d(selected.tl());
        if (selected == boxes[0]) {
            reference = moved;
            EXPECT_GT(moved.x, 30.0);  // it did follow the square
        }
        EXPECT_NEAR(moved.x, reference.x, 3.0);
        EXPECT_NEAR(moved.y, reference.y, 3.0);
    }
}

class GoturnTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        folder = scratchPath("goturn", "");
        ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
        setenv(app::GOTURN_FOLDER_VARIABLE, folder.c_str(), 1);
        openOn(writeNumberedVideo("goturn", 10, 25));
        pass();
    }
    void TearDown() override {
        unsetenv(app::GOTURN_FOLDER_VARIABLE);
        EXPECT_EQ(system(("rm -rf " + folder).c_str()), 0);
    }
    std::string folder;
};

TEST_F(GoturnTest, WithoutItsNetworkFilesItIsRefusedAndTheKindStays) {
    ASSERT_TRUE(app::chooseTracker(state.tracking, "CSRT"));
    ASSERT_EQ(app::goturnFolder(), "") << "network files lie beside the tests or in the folder";
    CaptureStderr();
    EXPECT_FALSE(app::chooseTracker(state.tracking, "GOTURN"));
    const std::string said = GetCapturedStderr();
    EXPECT_NE(said.find("goturn.caffemodel"), std::string::npos) << said;
    EXPECT_NE(said.find("TIRN_GOTURN_DIR"), std::string::npos) << said;
    EXPECT_NE(said.find("staying with CSRT"), std::string::npos) << said;
    EXPECT_EQ(state.tracking.trackerType, "CSRT");

    // One of the two files is not enough.
    std::ofstream(folder + "/goturn.prototxt") << "name: \"GOTURN\"\n";
    EXPECT_EQ(app::goturnFolder(), "");
    EXPECT_TRUE(app::makeTracker("GOTURN").empty());
}

TEST_F(GoturnTest, WithItsFilesInTheNamedFolderItIsChosenAndABrokenNetworkFailsAtInit) {
    std::ofstream(folder + "/goturn.prototxt") << "not a network\n";
    std::ofstream(folder + "/goturn.caffemodel") << "not weights\n";
    EXPECT_EQ(app::goturnFolder(), folder);
    ASSERT_TRUE(app::chooseTracker(state.tracking, "GOTURN"));
    CaptureStderr();
    CaptureStdout();
    EXPECT_FALSE(
        app::trackRegion(state.tracking, state.analysis.workFrame, cv::Rect(30, 20, 40, 30)));
    GetCapturedStdout();
    EXPECT_NE(GetCapturedStderr().find("tracker init failed"), std::string::npos);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Failed);
}

TEST(TrackerKindsTest, UnknownNamesAreRefusedAndTheKindStays) {
    app::AppState state;
    state.tracking.trackerType = "KCF";
    for (const char* kind : {"kcf", "", "SIAM"}) {
        SCOPED_TRACE(kind);
        CaptureStderr();
        EXPECT_FALSE(app::chooseTracker(state.tracking, kind));
        EXPECT_NE(GetCapturedStderr().find("staying with KCF"), std::string::npos);
        EXPECT_EQ(state.tracking.trackerType, "KCF");
        EXPECT_TRUE(app::makeTracker(kind).empty());
    }
}
