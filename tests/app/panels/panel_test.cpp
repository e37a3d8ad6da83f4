// The settings panel, driven by mouse events fed to the kit between passes.

#include <cstdlib>
#include <limits>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "panels/panels.hpp"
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

    const app::MovableWindow& panel() const { return state.panels.settingsWindow; }
    // A check box's outer border at its place in the panel's column.
    bool checkboxDrawnAt(int y) const {
        return state.analysis.displayFrame.at<cv::Vec3b>(y, 20) == cv::Vec3b(99, 99, 99) ||
               state.analysis.displayFrame.at<cv::Vec3b>(y, 20) == cv::Vec3b(128, 128, 128);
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
    EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(200, 14), cv::Vec3b(49, 49, 49));
    pass();
    EXPECT_EQ(panel().height, 20);
    EXPECT_NE(state.analysis.displayFrame.at<cv::Vec3b>(200, 14), cv::Vec3b(49, 49, 49));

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
        bool& (*value)(app::AppState&);
    };
    const Case cases[] = {
        {"Use Background Subtration", 80,
         [](app::AppState& s) -> bool& { return s.analysis.useBackgroundSubtraction; }},
        {"Use Canny Edge", 95, [](app::AppState& s) -> bool& { return s.analysis.useCannyEdge; }},
        {"Detect ROIs", 110, [](app::AppState& s) -> bool& { return s.analysis.detectRois; }},
        {"Pause Video", 305, [](app::AppState& s) -> bool& { return s.playback.pauseVideo; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(c.value(state));
        click({60, c.y + 7});  // on the label, right of the box
        EXPECT_TRUE(c.value(state));
        click({27, c.y + 7});
        EXPECT_FALSE(c.value(state));
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
    }
}

TEST_F(PanelTest, EachTrackbarSetsItsValueAndThePositionSeeksTheVideo) {
    struct Case {
        const char* name;
        int y;
        int& (*value)(app::AppState&);
        int min, max;
    };
    const Case cases[] = {
        {"low threshold", 125,
         [](app::AppState& s) -> int& { return s.analysis.cannyLowThreshold; }, 5, 150},
        {"high threshold", 170,
         [](app::AppState& s) -> int& { return s.analysis.cannyHighThreshold; }, 80, 300},
        {"rate", 215, [](app::AppState& s) -> int& { return s.playback.fps; }, 2, 50},
        {"position", 260, [](app::AppState& s) -> int& { return s.playback.framePosition; }, 0,
         40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int x : {TRACKBAR_LEFT + 50, TRACKBAR_LEFT + 200}) {
            state.playback.pauseVideo = true;  // no read moves the position on
            click({x, c.y + 22});
            EXPECT_EQ(c.value(state), trackbarValue(x, c.min, c.max));
        }
    }
    state.playback.pauseVideo = false;
    while (state.playback.framesRead == 1) pass();
    EXPECT_EQ(frameIndexOf(state.analysis.workFrame),
              trackbarValue(TRACKBAR_LEFT + 200, 0, 40) % 11);
}

TEST_F(PanelTest, QuitEndsThePassAtOnceLeavingThePanelOpen) {
    pressThenPass({145, 355});
    EXPECT_EQ(releaseThenPass({145, 355}), app::PassOutcome::Quit);
    EXPECT_EQ(tirn::openBlocks(), 2);  // the row and the column
}

TEST_F(PanelTest, ASourceThatCountsNoFramesHasALineInsteadOfThePositionControl) {
    state.playback.pauseVideo = true;
    const int position = state.playback.framePosition;
    for (int unknown : {-1, 0}) {
        SCOPED_TRACE(unknown);
        state.playback.frameCount = unknown;
        click({TRACKBAR_LEFT + 200, 260 + 22});  // where the control would be
        EXPECT_EQ(state.playback.framePosition, position);
        // "Position: none", in the panel's text colour, where the control's label was.
        cv::Mat text;
        cv::inRange(state.analysis.displayFrame(cv::Rect(10, 250, 150, 20)), cv::Scalar::all(150),
                    cv::Scalar::all(255), text);
        EXPECT_GT(cv::countNonZero(text), 20);
    }
}

TEST_F(PanelTest, ThePositionsLabelsStayInsideThePanelForAnyFrameCount) {
    // On a black picture, nothing the panel draws may lie right of its edge, wherever the
    // position stands.
    const cv::Rect area = app::panelArea(panel());
    for (int count : {99999, 100000, 9999999, 10000000, std::numeric_limits<int>::max()}) {
        for (int position : {0, count / 2, count}) {
            SCOPED_TRACE(testing::Message() << position << " of " << count);
            state.playback.frameCount = count;
            state.playback.framePosition = position;
            state.analysis.displayFrame = cv::Mat::zeros(540, 960, CV_8UC3);
            app::settingsPanelStep(state);
            tirn::update(state.windowName);
            const cv::Mat beyond = state.analysis.displayFrame(
                cv::Rect(area.x + area.width, area.y, 960 - area.x - area.width, area.height));
            cv::Mat grey;
            cv::cvtColor(beyond, grey, cv::COLOR_BGR2GRAY);
            EXPECT_EQ(cv::countNonZero(grey), 0);
        }
    }
}

// Selections dragged from the picture along a row of the panel and let go on its control:
// nothing of the panel moves, flips or quits.
TEST_F(PanelTest, ADragBegunOnThePictureLeavesEveryControlAlone) {
    state.playback.pauseVideo = true;  // no read moves the position on
    const auto settings = [this] {
        return std::vector<int>{state.analysis.useBackgroundSubtraction,
                                state.analysis.useCannyEdge,
                                state.analysis.detectRois,
                                state.playback.pauseVideo,
                                state.analysis.cannyLowThreshold,
                                state.analysis.cannyHighThreshold,
                                state.playback.fps,
                                state.playback.framePosition};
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

// The tracking panel, folded in the top right corner at the start: x 710 to 960, y 0 to 20.
namespace {

const cv::Point TRACKING_TITLE(800, 10);
const cv::Point TRACKING_FOLD(949, 10);
// Unfolded, at its start place.
const cv::Point PREVIOUS_KIND(732, 38);
const cv::Point NEXT_KIND(938, 38);
const cv::Point STOP(835, 169);
const cv::Point RECOVER(727, 199);

// A tracker that never finds its object again.
class LosingTracker : public StandInTracker {
  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override { return false; }
};

}  // namespace

class TrackingPanelTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        setenv(app::GOTURN_FOLDER_VARIABLE, "/nonexistent", 1);
    }
    void TearDown() override { unsetenv(app::GOTURN_FOLDER_VARIABLE); }

    const app::MovableWindow& tracking() const { return state.panels.trackingWindow; }

    // A selection followed, paused so that no update moves its box.
    void follow() {
        state.playback.pauseVideo = true;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(app::trackRegion(state.tracking, state.analysis.workFrame,
                                     cv::Rect(400, 250, 90, 120)));
        pass();
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Tracking init\n", 0), 0u);
    }
};

TEST_F(TrackingPanelTest, ItStartsFoldedInTheTopRightCornerAndUnfoldsToTheTrackersState) {
    EXPECT_TRUE(tracking().minimized);
    EXPECT_EQ(app::panelArea(tracking()), cv::Rect(710, 0, 250, 20));
    const cv::Vec3b picture = state.analysis.displayFrame.at<cv::Vec3b>(60, 800);
    EXPECT_NE(state.analysis.displayFrame.at<cv::Vec3b>(10, 715), picture);  // the title bar

    click(TRACKING_FOLD);
    pass();
    EXPECT_FALSE(tracking().minimized);
    EXPECT_EQ(app::panelArea(tracking()), cv::Rect(710, 0, 250, 235));
    EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(180, 715),
              cv::Vec3b(49, 49, 49));                        // the body
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);  // the click selected nothing

    // Following, the update costs are drawn as a line in the sparkline's place.
    follow();
    state.playback.pauseVideo = false;
    testing::internal::CaptureStdout();
    while (state.tracking.updateCosts.size() < 3) pass();
    testing::internal::GetCapturedStdout();
    cv::Mat line;
    cv::inRange(state.analysis.displayFrame(cv::Rect(720, 112, 230, 36)), cv::Scalar(255, 192, 64),
                cv::Scalar(255, 192, 64), line);
    EXPECT_GT(cv::countNonZero(line), 10);
}

TEST_F(TrackingPanelTest, ItsArrowsChangeTheKindAndAChangeWhileFollowingRestartsOnTheBox) {
    click(TRACKING_FOLD);
    struct Case {
        cv::Point button;
        const char* kind;
    };
    // GOTURN, without its network files, is passed over.
    const Case cases[] = {{NEXT_KIND, "TLD"},      {NEXT_KIND, "MEDIANFLOW"},
                          {NEXT_KIND, "MOSSE"},    {PREVIOUS_KIND, "MEDIANFLOW"},
                          {NEXT_KIND, "MOSSE"},    {NEXT_KIND, "CSRT"},
                          {NEXT_KIND, "BOOSTING"}, {PREVIOUS_KIND, "CSRT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        click(c.button);
        EXPECT_EQ(state.tracking.trackerType, c.kind);
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
    }

    follow();
    state.tracking.bbox = cv::Rect2d(410.4, 255.6, 90, 120);  // as an update might have left it
    // The object stays the same: "Tracking init" is for selections alone.
    testing::internal::CaptureStdout();
    click(NEXT_KIND);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Tracking init"), std::string::npos);
    EXPECT_EQ(state.tracking.trackerType, "BOOSTING");
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
    EXPECT_EQ(state.tracking.bbox, cv::Rect2d(410, 256, 90, 120));
}

TEST_F(TrackingPanelTest, ItsStopButtonEndsTrackingAndItsPressesSelectNothing) {
    click(TRACKING_FOLD);
    follow();
    testing::internal::CaptureStdout();
    pressThenPass(STOP);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);  // the press was the panel's
    releaseThenPass(STOP);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Tracking init"), std::string::npos);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Idle);
    EXPECT_EQ(state.tracking.anchor, cv::Point(0, 0));
}

// The recovery's box switches it; switched on again while following, the box followed is
// the chosen track again, and a search shows as such with its time.
TEST_F(TrackingPanelTest, ItsRecoverBoxSwitchesTheRecoveryAndTheStateLineShowsTheSearch) {
    click(TRACKING_FOLD);
    follow();
    ASSERT_TRUE(state.tracking.recoveryOn);
    click(RECOVER);
    EXPECT_FALSE(state.tracking.recoveryOn);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);  // the press was the panel's
    click(RECOVER);
    EXPECT_TRUE(state.tracking.recoveryOn);

    // Lost with nothing that moves near: searched for, the time shown.
    cv::Mat still = cv::Mat::zeros(state.analysis.workFrame.size(), CV_8UC1);
    state.tracking.motion = still;
    state.tracking.tracker = cv::makePtr<LosingTracker>();
    state.tracking.tracker->init(state.analysis.workFrame, state.tracking.bbox);
    for (int i = 0; i < 5; i++) {
        app::updateTracker(state.tracking, state.analysis.workFrame, i, 100.0 * i);
    }
    ASSERT_TRUE(state.tracking.chosen.searching());
    const cv::Mat before = state.analysis.displayFrame.clone();
    pass();
    const cv::Rect line(720, 50, 230, 16);
    EXPECT_GT(cv::norm(before(line), state.analysis.displayFrame(line), cv::NORM_L1), 0.0)
        << "the state line did not change";
    EXPECT_EQ(state.tracking.lostFrames, 5);
}

TEST_F(TrackingPanelTest, WhereThePanelsOverlapTheTrackingPanelTakesThePress) {
    // Unfolded over the settings panel's check boxes: a click there is the tracking panel's.
    click(TRACKING_FOLD);
    app::MovableWindow& above = state.panels.trackingWindow;
    above.x = 10;
    above.y = 60;
    pass();
    click({60, 102});  // "Use Canny Edge" lies below
    EXPECT_FALSE(state.analysis.useCannyEdge);

    // Title bar over title bar: the press drags the tracking panel alone.
    above.y = 50;
    pass();
    pressThenPass({110, 58});
    EXPECT_TRUE(above.dragging);
    EXPECT_FALSE(panel().dragging);
    moveThenPass({400, 200});
    releaseThenPass({400, 200});
    EXPECT_EQ(cv::Point(above.x, above.y), cv::Point(300, 192));
    EXPECT_EQ(cv::Point(panel().x, panel().y), cv::Point(10, 50));

    // Away from it, the settings panel has its presses back.
    click({60, 102});
    EXPECT_TRUE(state.analysis.useCannyEdge);
}

TEST_F(TrackingPanelTest, ItComesBackInsideThePictureWhenLetGo) {
    pressThenPass(TRACKING_TITLE);
    moveThenPass({2000, 900});
    releaseThenPass({2000, 900});
    EXPECT_EQ(cv::Point(tracking().x, tracking().y), cv::Point(710, 520));
    pressThenPass({800, 530});
    moveThenPass({-500, -300});
    releaseThenPass({-500, -300});
    EXPECT_EQ(cv::Point(tracking().x, tracking().y), cv::Point(0, 0));
}

// h hides both panels: the picture shows where they lay, a press there is the picture's (a
// selection, not a control), and h shows them again as they were.
TEST_F(TrackingPanelTest, TheHKeyHidesBothPanelsWhosePlacesThenTakeTheirPressesAsThePictures) {
    state.playback.pauseVideo = true;  // one picture throughout
    const auto passWithKey = [this](int key) {
        return app::runPass(state, [key](app::AppState& s) {
            tirn::update(s.windowName);
            return key;
        });
    };
    // The title bars' fill, right of their titles.
    const cv::Point settingsBar(200, 58), trackingBar(900, 10);
    const cv::Mat shown = state.analysis.displayFrame.clone();
    const cv::Vec3b titleBar = shown.at<cv::Vec3b>(settingsBar);
    ASSERT_EQ(shown.at<cv::Vec3b>(trackingBar), titleBar);

    passWithKey('h');
    pass();
    EXPECT_TRUE(state.panels.hidden);
    const cv::Mat hidden = state.analysis.displayFrame;
    EXPECT_NE(hidden.at<cv::Vec3b>(settingsBar), titleBar);
    EXPECT_NE(hidden.at<cv::Vec3b>(trackingBar), titleBar);
    // Hiding changes only where the panels lie: outside them the picture is the one shown
    // with the panels.
    cv::Mat outside = shown.clone(), hiddenOutside = hidden.clone();
    for (const cv::Rect& area : {app::panelArea(panel()), app::panelArea(tracking())}) {
        outside(area).setTo(cv::Scalar::all(0));
        hiddenOutside(area).setTo(cv::Scalar::all(0));
    }
    EXPECT_EQ(cv::norm(outside, hiddenOutside, cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(shown, hidden, cv::NORM_INF), 0.0);

    // A click on the tracking panel's fold button folds nothing; a drag from "Use Canny Edge"
    // ticks nothing and selects.
    click(TRACKING_FOLD);
    EXPECT_TRUE(tracking().minimized);
    pressThenPass({27, 102});
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Selecting);
    moveThenPass({150, 250});
    releaseThenPass({150, 250});
    EXPECT_FALSE(state.analysis.useCannyEdge);
    EXPECT_EQ(state.tracking.phase, app::TrackPhase::Following);
    // The selection starts nothing of a panel on its way out either: h shows them as they were.
    passWithKey('H');
    pass();
    EXPECT_FALSE(state.panels.hidden);
    EXPECT_EQ(app::panelArea(panel()), cv::Rect(10, 50, 270, 340));
    EXPECT_EQ(app::panelArea(tracking()), cv::Rect(710, 0, 250, 20));
    EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(settingsBar), titleBar);
    EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(trackingBar), titleBar);
}

// Tracks, the chosen one's box and the failure notice all lie under the panels: where a
// panel lies the picture is the panel's alone, and beside it they show.
TEST_F(TrackingPanelTest, TheTracksAndTheBoxLieUnderThePanelsNeverOverTheirText) {
    click(TRACKING_FOLD);
    state.playback.pauseVideo = true;  // one picture throughout
    pass();
    const cv::Rect settings = app::panelArea(panel()), trackingArea = app::panelArea(tracking());
    const cv::Mat plain = state.analysis.displayFrame.clone();  // nothing tracked

    // Three tracks, and the chosen one's box over the settings panel's edge.
    app::EveryoneState& everyone = state.tracking.everyone;
    everyone.shown = true;
    everyone.videoSize = cv::Size(960, 540);
    const auto placeTracks = [&](const std::vector<cv::Rect2d>& boxes) {
        everyone.tracks.clear();
        for (const cv::Rect2d& box : boxes) {
            app::TrackView track;
            track.id = static_cast<int>(everyone.tracks.size()) + 1;
            track.box = box;
            track.seen = true;
            track.trail = {box.tl(), (box.tl() + box.br()) / 2, box.br()};
            everyone.tracks.push_back(track);
        }
        state.redrawNeeded = true;
        pass();
    };
    state.tracking.phase = app::TrackPhase::Following;
    state.tracking.bbox = cv::Rect2d(230, 150, 100, 100);
    // Away from the panels, then half under each (the tracking panel's text says the same).
    placeTracks({{400, 300, 60, 120}, {500, 300, 60, 120}, {600, 300, 60, 120}});
    const cv::Mat away = state.analysis.displayFrame.clone();
    placeTracks({{200, 90, 150, 200}, {650, 100, 120, 150}, {240, 300, 80, 140}});
    const cv::Mat under = state.analysis.displayFrame;
    EXPECT_EQ(cv::norm(under(settings), plain(settings), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(under(trackingArea), away(trackingArea), cv::NORM_INF), 0.0);
    EXPECT_EQ(under.at<cv::Vec3b>(200, 330), cv::Vec3b(255, 0, 0));           // the box beside them
    EXPECT_NE(under.at<cv::Vec3b>(200, 650), plain.at<cv::Vec3b>(200, 650));  // and a track

    // Lost, the notice beside the box goes under the panel too.
    state.tracking.phase = app::TrackPhase::Lost;
    state.redrawNeeded = true;
    pass();
    EXPECT_EQ(cv::norm(state.analysis.displayFrame(settings), plain(settings), cv::NORM_INF), 0.0);
}
