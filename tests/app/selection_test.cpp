// Region selection and tracking, driven by mouse events fed to the kit between passes.

#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <tirn/internal.hpp>

#include "tracking.hpp"
#include "video_fixture.hpp"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// A tracker whose every update fails with an error, as OpenCV's do on some boxes.
class ThrowingTracker : public cv::legacy::Tracker {
  public:
    void read(const cv::FileNode&) override {}
    void write(cv::FileStorage&) const override {}

  protected:
    bool initImpl(const cv::Mat&, const cv::Rect2d&) override { return true; }
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override {
        CV_Error(cv::Error::StsBadArg, "box left the picture");
    }
};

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
        EXPECT_EQ(state.trackingActive, c.starts);
    }
}

TEST_F(SelectionTest, ASelectionDraggedUpAndLeftIsTrackedWithPositiveSizesInsideThePicture) {
    drag({400, 300}, {350, 240});
    EXPECT_TRUE(state.trackingActive);
    // The tracker may have moved the box since; its size stays that of the selection.
    EXPECT_EQ(state.bbox.width, 50);
    EXPECT_EQ(state.bbox.height, 60);
    EXPECT_EQ(state.selectionX, 0);
    EXPECT_EQ(state.selectionWidth, 0);

    EXPECT_EQ(app::selectionBox(400, 300, -50, -60, {960, 540}), cv::Rect2d(350, 240, 50, 60));
    EXPECT_EQ(app::selectionBox(-20, 500, 70, 100, {960, 540}), cv::Rect2d(0, 500, 50, 40));
}

TEST_F(SelectionTest, APressWithoutMoveShowsBothLabelsThenAnEmptyRectangleAtThePressPoint) {
    press({500, 200});
    pass();
    EXPECT_EQ(state.selectionX, 500);
    EXPECT_EQ(state.selectionWidth, 0);
    EXPECT_GT(redPixels(state.displayFrame, {505, 205, 40, 10}), 0);  // "(500,200)"
    pass();                                                           // still held
    EXPECT_GT(redPixels(state.displayFrame, {505, 205, 60, 10}), 0);
    release({500, 200});
    pass();
    EXPECT_EQ(redPixels(state.displayFrame, {505, 205, 60, 10}), 0);
    EXPECT_FALSE(state.trackingActive);
}

TEST_F(SelectionTest, TheFirstSelectionShowsTheLastUpdatesResultThenTracks) {
    // In the pass of the release no update has run yet: the failure notice shows.
    drag({300, 200}, {420, 300});
    EXPECT_GT(redPixels(state.displayFrame, FAILURE_NOTICE), 0);
    // Later passes update on every frame read and print the rate while the box is drawn.
    CaptureStdout();
    for (int i = 0; i < 12; i++) pass();
    const std::string out = GetCapturedStdout();
    if (state.trackingOk) {
        EXPECT_NE(out.find("25\n"), std::string::npos);
    } else {
        EXPECT_GT(redPixels(state.displayFrame, FAILURE_NOTICE), 0);
    }
}

TEST_F(SelectionTest, PressesOnThePanelNeitherMoveTheAnchorNorStopTracking) {
    drag({400, 300}, {500, 380});
    ASSERT_TRUE(state.trackingActive);
    const app::MovableWindow& panel = state.settingsWindow;

    // A drag from the panel's title bar over the picture starts nothing.
    const std::string out = drag({panel.x + 50, panel.y + 5}, {600, 450});
    EXPECT_EQ(out.find("Tracking init"), std::string::npos);
    EXPECT_TRUE(state.trackingActive);
    EXPECT_EQ(state.selectionX, 0);

    // So does a click in its body while unfolded; folded, the body's place is picture.
    drag({panel.x + 50, panel.y + 100}, {panel.x + 50, panel.y + 100});
    EXPECT_TRUE(state.trackingActive);
    state.settingsWindow.minimized = true;
    press({panel.x + 50, panel.y + 100});
    pass();
    EXPECT_FALSE(state.trackingActive);
    EXPECT_EQ(state.selectionX, panel.x + 50);
}

TEST_F(SelectionTest, AnErrorInAnUpdateCountsAsAFailureAndThePassGoesOn) {
    state.tracker = cv::makePtr<ThrowingTracker>();
    state.tracker->init(state.workFrame, cv::Rect2d(10, 10, 50, 50));
    state.trackingActive = true;
    state.trackingOk = true;
    CaptureStderr();
    app::updateTracker(state);
    EXPECT_FALSE(state.trackingOk);
    EXPECT_NE(GetCapturedStderr().find("tracker update failed"), std::string::npos);
}

TEST(TrackerKindsTest, EachNamedKindMakesItsTrackerAndTheOthersKeepTheCurrentOne) {
    app::AppState state;
    for (const char* kind : {"BOOSTING", "MIL", "KCF", "TLD", "MEDIANFLOW", "GOTURN"}) {
        SCOPED_TRACE(kind);
        const cv::Ptr<cv::legacy::Tracker> before = state.tracker;
        state.trackerType = kind;
        app::createTracker(state);
        EXPECT_FALSE(state.tracker.empty());
        EXPECT_NE(state.tracker.get(), before.get());
    }
    for (const char* kind : {"MOSSE", "CSRT", "kcf"}) {
        SCOPED_TRACE(kind);
        const cv::Ptr<cv::legacy::Tracker> before = state.tracker;
        state.trackerType = kind;
        app::createTracker(state);
        EXPECT_EQ(state.tracker.get(), before.get());
    }
}
