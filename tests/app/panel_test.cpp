// The settings panel, driven by mouse events fed to the kit between passes.

#include "panel.hpp"

#include <opencv2/highgui.hpp>
#include <opencv2/videoio.hpp>
#include <tirn/internal.hpp>

#include "video_fixture.hpp"

namespace {

// Where the panel's parts are with the panel at its start place (10, 50).
const cv::Point TITLE(110, 58);
const cv::Point FOLD_BUTTON(268, 60);
const int TRACKBAR_LEFT = 34, TRACKBAR_WIDTH = 222;  // the range's columns

// The value a trackbar of the panel takes for a press at column `x`.
int trackbarValue(int x, int min, int max) {
    const long double t = static_cast<long double>(x - TRACKBAR_LEFT) / TRACKBAR_WIDTH;
    return static_cast<int>(min + t * (max - min));
}

}  // namespace

class PanelTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        openOn(writeNumberedVideo("panel", 40, 25));
        pass();
    }

    // Each mouse event followed by the pass that reads it.
    void pressThenPass(cv::Point at) {
        press(at);
        pass();
    }
    void moveThenPass(cv::Point at) {
        move(at);
        pass();
    }
    app::PassOutcome releaseThenPass(cv::Point at) {
        release(at);
        return pass();
    }
    app::PassOutcome click(cv::Point at) {
        pressThenPass(at);
        return releaseThenPass(at);
    }

    const app::MovableWindow& panel() const { return state.settingsWindow; }
    // A check box's outer border at its place in the panel's column.
    bool checkboxDrawnAt(int y) const {
        return state.displayFrame.at<cv::Vec3b>(y, 20) == cv::Vec3b(99, 99, 99) ||
               state.displayFrame.at<cv::Vec3b>(y, 20) == cv::Vec3b(128, 128, 128);
    }
};

TEST_F(PanelTest, ItFollowsTheCursorWhileDraggedAndComesBackInsideWhenLetGo) {
    pressThenPass(TITLE);
    EXPECT_TRUE(panel().dragging);
    EXPECT_EQ(cv::Point(panel().x, panel().y), cv::Point(10, 50));  // not in the press's pass

    moveThenPass({-200, 100});
    EXPECT_EQ(cv::Point(panel().x, panel().y), cv::Point(-300, 92));  // not clamped yet
    releaseThenPass({-200, 100});
    EXPECT_FALSE(panel().dragging);
    EXPECT_EQ(cv::Point(panel().x, panel().y), cv::Point(0, 92));

    pressThenPass({100, 100});
    moveThenPass({2000, 900});
    releaseThenPass({2000, 900});
    EXPECT_EQ(cv::Point(panel().x, panel().y), cv::Point(690, 520));  // title bar stays in
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
    EXPECT_EQ(state.tracking.anchor, cv::Point(0, 0));  // the drag made no selection
}

TEST_F(PanelTest, TheFoldButtonFoldsTheControlsAtOnceAndTheHeightAPassLater) {
    pressThenPass(FOLD_BUTTON);
    EXPECT_TRUE(panel().dragging);  // the button lies in the title bar
    releaseThenPass(FOLD_BUTTON);
    EXPECT_TRUE(panel().minimized);
    EXPECT_EQ(cv::Point(panel().x, panel().y), cv::Point(10, 50));
    EXPECT_EQ(panel().height, 340);  // drawn at full height, without controls
    EXPECT_FALSE(checkboxDrawnAt(80));
    EXPECT_EQ(state.displayFrame.at<cv::Vec3b>(200, 14), cv::Vec3b(49, 49, 49));
    pass();
    EXPECT_EQ(panel().height, 20);
    EXPECT_NE(state.displayFrame.at<cv::Vec3b>(200, 14), cv::Vec3b(49, 49, 49));

    click(FOLD_BUTTON);
    EXPECT_FALSE(panel().minimized);
    EXPECT_EQ(panel().height, 20);     // still folded in this pass ...
    EXPECT_TRUE(checkboxDrawnAt(80));  // ... but the controls are back
    pass();
    EXPECT_EQ(panel().height, 340);
}

TEST_F(PanelTest, EachCheckBoxFlipsItsSwitch) {
    struct Case {
        const char* label;
        int y;
        bool app::AppState::*value;
    };
    const Case cases[] = {
        {"Use Background Subtration", 80, &app::AppState::useBackgroundSubtraction},
        {"Use Canny Edge", 95, &app::AppState::useCannyEdge},
        {"Detect ROIs", 110, &app::AppState::detectRois},
        {"Pause Video", 305, &app::AppState::pauseVideo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(state.*c.value);
        click({60, c.y + 7});  // on the label, right of the box
        EXPECT_TRUE(state.*c.value);
        click({27, c.y + 7});
        EXPECT_FALSE(state.*c.value);
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
    }
}

TEST_F(PanelTest, EachTrackbarSetsItsValueAndThePositionSeeksTheVideo) {
    struct Case {
        const char* name;
        int y;
        int app::AppState::*value;
        int min, max;
    };
    const Case cases[] = {{"low threshold", 125, &app::AppState::cannyLowThreshold, 5, 150},
                          {"high threshold", 170, &app::AppState::cannyHighThreshold, 80, 300},
                          {"rate", 215, &app::AppState::fps, 2, 50},
                          {"position", 260, &app::AppState::framePosition, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int x : {TRACKBAR_LEFT + 50, TRACKBAR_LEFT + 200}) {
            state.pauseVideo = true;  // no read moves the position on
            click({x, c.y + 22});
            EXPECT_EQ(state.*c.value, trackbarValue(x, c.min, c.max));
        }
    }
    state.pauseVideo = false;
    while (state.framesRead == 1) pass();
    EXPECT_EQ(frameIndexOf(state.workFrame), trackbarValue(TRACKBAR_LEFT + 200, 0, 40) % 11);
}

TEST_F(PanelTest, QuitEndsThePassAtOnceLeavingThePanelOpen) {
    pressThenPass({145, 355});
    EXPECT_EQ(releaseThenPass({145, 355}), app::PassOutcome::Quit);
    EXPECT_EQ(tirn::internal::gStackCount, 1);  // the row and the column
}

TEST_F(PanelTest, ASourceThatCountsNoFramesHasALineInsteadOfThePositionControl) {
    state.pauseVideo = true;
    const int position = state.framePosition;
    for (int unknown : {-1, 0}) {
        SCOPED_TRACE(unknown);
        state.frameCount = unknown;
        click({TRACKBAR_LEFT + 200, 260 + 22});  // where the control would be
        EXPECT_EQ(state.framePosition, position);
        // "Position: none", in the panel's text colour, where the control's label was.
        cv::Mat text;
        cv::inRange(state.displayFrame(cv::Rect(10, 250, 150, 20)), cv::Scalar::all(150),
                    cv::Scalar::all(255), text);
        EXPECT_GT(cv::countNonZero(text), 20);
    }
}

// Selections dragged from the picture along a row of the panel and let go on its control:
// nothing of the panel moves, flips or quits.
TEST_F(PanelTest, ADragBegunOnThePictureLeavesEveryControlAlone) {
    state.pauseVideo = true;  // no read moves the position on
    const auto settings = [this] {
        return std::vector<int>{state.useBackgroundSubtraction,
                                state.useCannyEdge,
                                state.detectRois,
                                state.pauseVideo,
                                state.cannyLowThreshold,
                                state.cannyHighThreshold,
                                state.fps,
                                state.framePosition};
    };
    const std::vector<int> before = settings();
    // The three check boxes, the four trackbars, "Pause Video" and Quit.
    const cv::Point ends[] = {{60, 87},   {60, 102},  {27, 117}, {145, 147}, {145, 192},
                              {145, 237}, {145, 282}, {27, 312}, {145, 355}};
    for (const cv::Point& end : ends) {
        SCOPED_TRACE(testing::Message() << "let go at " << end);
        pressThenPass({600, end.y});
        for (int x = 500; x > end.x; x -= 60) moveThenPass({x, end.y});
        moveThenPass(end);
        EXPECT_EQ(releaseThenPass(end), app::PassOutcome::Full);
        EXPECT_EQ(settings(), before);
    }
}
