// The tracker at the edges of the picture: selections on its edges and corners, one pixel
// thin, dragged beyond it, and an object that leaves it. No window: mouse events are fed to
// the kit between passes. Whatever happens, every pass while tracking shows the tracked box
// or the failure notice.

#include <opencv2/imgproc.hpp>

#include "panels/overlay.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"
#include "video_fixture.hpp"

namespace {

// Pixels of the tracked box's colour round `box`, within the picture.
int boxPixels(const cv::Mat& picture, const cv::Rect& box) {
    const cv::Rect around(box.x - 2, box.y - 2, box.width + 4, box.height + 4);
    const cv::Rect visible = around & cv::Rect(0, 0, picture.cols, picture.rows);
    if (visible.empty()) return 0;
    cv::Mat blue;
    cv::inRange(picture(visible), cv::Scalar(255, 0, 0), cv::Scalar(255, 0, 0), blue);
    return cv::countNonZero(blue);
}

// A drag and the box the tracker starts on; an empty box when nothing may start.
struct Selection {
    const char* name;
    cv::Point from, to;
    cv::Rect2d box;
};

}  // namespace

// Presses on the settings panel (x 10 to 280, y 50 to 390 at the start) belong to the panel,
// so no selection here starts on it, nor on the tracking panel's title bar, moved to x 600
// to 850, y 300 to 320; a release on its Quit button would end the program.
class TrackingEdgesTest : public AppTest {
  protected:
    // A still scene: the textured square in the middle of the picture, written once.
    void SetUp() override {
        AppTest::SetUp();
        static const std::string still = writeSquareVideo("edges", 12, 100, {440, 230}, {0, 0});
        state = app::AppState();
        openOn(still);
        // The tracking panel's title bar lies in the top right corner: out of the way.
        state.panels.trackingWindow.x = 600;
        state.panels.trackingWindow.y = 300;
        pass();
    }

    // Drags as `selection` says, checks that the tracker starts on its box or that nothing
    // starts, then plays two frames (a tracker on the whole picture takes a second for
    // each).
    void select(const Selection& selection) {
        SCOPED_TRACE(selection.name);
        const std::string out = drag(selection.from, selection.to);
        const bool starts = !selection.box.empty();
        EXPECT_EQ(out.find("Tracking init") != std::string::npos, starts) << out;
        EXPECT_EQ(state.tracking.phase != app::TrackPhase::Idle, starts);
        if (!starts) return;
        EXPECT_EQ(state.tracking.bbox, selection.box);
        const long until = state.playback.framesRead + 2;
        while (state.playback.framesRead < until) {
            pass();
            expectResultShown();
        }
    }

    // What a pass must show while tracking: the box where the tracker holds it, the
    // failure notice where it lost the object.
    void expectResultShown() {
        ASSERT_NE(state.tracking.phase, app::TrackPhase::Idle);
        const cv::Rect box(cvRound(state.tracking.bbox.x), cvRound(state.tracking.bbox.y),
                           cvRound(state.tracking.bbox.width), cvRound(state.tracking.bbox.height));
        if (state.tracking.phase != app::TrackPhase::Following) {
            EXPECT_GT(noticePixels(state), 0);
        } else if (!(box & cv::Rect(0, 0, 960, 540)).empty()) {
            EXPECT_GT(boxPixels(state.analysis.displayFrame, box), 0) << box;
        }
    }
};

TEST_F(TrackingEdgesTest, SelectionsOnEveryEdgeAndCornerAreTracked) {
    // The last column and row are 959 and 539; a release one past them takes them in.
    const Selection selections[] = {
        {"top left corner", {0, 0}, {60, 40}, {0, 0, 60, 40}},
        {"top right corner", {900, 0}, {960, 40}, {900, 0, 60, 40}},
        {"bottom left corner", {0, 500}, {60, 540}, {0, 500, 60, 40}},
        {"bottom right corner", {900, 500}, {960, 540}, {900, 500, 60, 40}},
        {"bottom right corner, dragged up and left", {960, 540}, {900, 500}, {900, 500, 60, 40}},
        {"top edge", {400, 0}, {560, 30}, {400, 0, 160, 30}},
        {"bottom edge", {400, 510}, {560, 540}, {400, 510, 160, 30}},
        {"left edge, below the panel", {0, 400}, {30, 530}, {0, 400, 30, 130}},
        {"right edge", {930, 200}, {960, 340}, {930, 200, 30, 140}},
    };
    for (const Selection& selection : selections) {
        SetUp();
        select(selection);
    }
}

TEST_F(TrackingEdgesTest, OnePixelThinSelectionsAreTrackedOrFailCleanly) {
    // A product over 100 starts a tracker, whatever it makes of so thin a box.
    const Selection selections[] = {
        {"1 by 200 inside", {600, 100}, {601, 300}, {600, 100, 1, 200}},
        {"200 by 1 inside", {600, 450}, {800, 451}, {600, 450, 200, 1}},
        {"1 by 101", {700, 100}, {701, 201}, {700, 100, 1, 101}},
        {"1 by 100: a click", {800, 100}, {801, 200}, {}},
        {"1 by 540 across the square", {480, 0}, {481, 540}, {480, 0, 1, 540}},
        {"the first column", {0, 0}, {1, 540}, {0, 0, 1, 540}},
        {"the last column", {959, 0}, {960, 540}, {959, 0, 1, 540}},
        {"the first row", {0, 0}, {960, 1}, {0, 0, 960, 1}},
        {"the last row", {0, 539}, {960, 540}, {0, 539, 960, 1}},
    };
    for (const Selection& selection : selections) {
        SetUp();
        select(selection);
    }
}

TEST_F(TrackingEdgesTest, SelectionsDraggedBeyondThePictureAreClippedToIt) {
    const Selection selections[] = {
        {"inside to far below right", {800, 400}, {3000, 2000}, {800, 400, 160, 140}},
        {"inside to far above left", {400, 300}, {-2000, -1500}, {0, 0, 400, 300}},
        {"from above left into the picture", {-300, -200}, {100, 80}, {0, 0, 100, 80}},
        {"across the whole picture", {-100, -100}, {1100, 700}, {0, 0, 960, 540}},
        {"across the bottom left corner", {-50, 500}, {50, 600}, {0, 500, 50, 40}},
        {"wholly left of the picture", {-300, 100}, {-50, 300}, {}},
        {"wholly below the picture", {100, 600}, {400, 900}, {}},
        {"from the right edge outwards", {960, 100}, {1200, 300}, {}},
    };
    for (const Selection& selection : selections) {
        SetUp();
        select(selection);
    }
}

TEST_F(TrackingEdgesTest, AnObjectThatLeavesThePictureEndsInTheFailureNotice) {
    struct Case {
        const char* name;
        cv::Point start, step;
        int frames;  ///< enough for the square to be gone for a few frames
    };
    const Case cases[] = {
        {"out to the right", {700, 230}, {25, 0}, 16},
        {"out above and to the left", {400, 250}, {-30, -18}, 22},
        {"out at the bottom", {440, 380}, {0, 20}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppTest::SetUp();
        state = app::AppState();
        openOn(writeSquareVideo("leaving", c.frames, 100, c.start, c.step));
        pass();  // the first frame: the square at its start

        const cv::Point corner = c.start;
        drag(corner, corner + cv::Point(SQUARE_SIDE, SQUARE_SIDE));
        ASSERT_EQ(state.tracking.phase, app::TrackPhase::Following);

        bool heldIt = false;
        while (state.playback.framesRead < c.frames) {
            pass();
            expectResultShown();
            const int shown = static_cast<int>(state.playback.framesRead) - 1;
            const cv::Rect square(c.start + shown * c.step, cv::Size(SQUARE_SIDE, SQUARE_SIDE));
            if ((square & cv::Rect(0, 0, 960, 540)) == square)
                heldIt |= state.tracking.phase == app::TrackPhase::Following;
        }
        EXPECT_TRUE(heldIt) << "the tracker never held the square while it was whole";
        EXPECT_EQ(state.tracking.phase, app::TrackPhase::Lost);
        EXPECT_GT(noticePixels(state), 0);
    }
}

namespace {

// A tracker that reports, at every update, the box `reported` says.
class ReportingTracker : public StandInTracker {
  public:
    static cv::Rect2d reported;

  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d& box) override {
        box = reported;
        return true;
    }
};
cv::Rect2d ReportingTracker::reported;

}  // namespace

TEST(TrackerReportTest, ABoxPartlyOutsideIsClippedAndOneMostlyOutsideIsLost) {
    struct Case {
        const char* name;
        cv::Rect2d reported;
        app::TrackPhase phase;
        cv::Rect2d kept;  ///< the box followed afterwards
    };
    const cv::Rect2d start(400, 200, 100, 100);
    const Case cases[] = {
        {"inside", {420, 210, 100, 100}, app::TrackPhase::Following, {420, 210, 100, 100}},
        {"a quarter over the right edge",
         {885, 100, 100, 100},
         app::TrackPhase::Following,
         {885, 100, 75, 100}},
        {"half over the bottom edge",
         {100, 490, 100, 100},
         app::TrackPhase::Following,
         {100, 490, 100, 50}},
        {"over the top left corner",
         {-20, -30, 100, 100},
         app::TrackPhase::Following,
         {0, 0, 80, 70}},
        {"more than half over the left edge", {-51, 100, 100, 100}, app::TrackPhase::Lost, start},
        {"mostly past the bottom right corner", {900, 480, 100, 100}, app::TrackPhase::Lost, start},
        {"wholly outside", {2000, 1000, 100, 100}, app::TrackPhase::Lost, start},
        {"larger than the picture", {-500, -500, 2000, 2000}, app::TrackPhase::Lost, start},
    };
    const cv::Mat frame(540, 960, CV_8UC3, cv::Scalar(90, 90, 90));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::TrackingState tracking;
        tracking.recoveryOn = false;  // what the tracker reported, as it reported it
        tracking.tracker = cv::makePtr<ReportingTracker>();
        tracking.tracker->init(frame, start);
        tracking.bbox = start;
        tracking.phase = app::TrackPhase::Following;
        ReportingTracker::reported = c.reported;
        app::updateTracker(tracking, frame, 1, 40.0);
        EXPECT_EQ(tracking.phase, c.phase);
        EXPECT_EQ(tracking.bbox, c.kept);
        EXPECT_EQ(tracking.lostFrames, c.phase == app::TrackPhase::Lost ? 1 : 0);
    }
}

// OpenCV's TLD crashes in init on long thin boxes; the program refuses them before it.
TEST_F(TrackingEdgesTest, TLDRefusesLongThinBoxesWithAReasonAndTakesModerateOnes) {
    struct Case {
        cv::Rect box;
        bool refused;
    };
    const Case cases[] = {
        {{0, 0, 20, 540}, true},      {{100, 0, 20, 540}, true}, {{0, 300, 960, 20}, true},
        {{100, 300, 600, 11}, true},  {{0, 0, 960, 30}, true},   {{200, 100, 20, 400}, false},
        {{100, 300, 400, 20}, false},
    };
    ASSERT_TRUE(app::chooseTracker(state.tracking, "TLD"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool follows = app::trackRegion(state.tracking, state.analysis.workFrame, c.box);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(follows, !c.refused);
        EXPECT_EQ(state.tracking.phase,
                  c.refused ? app::TrackPhase::Failed : app::TrackPhase::Following);
        EXPECT_EQ(err.find("tracker init failed: TLD needs a box at most 20 times as long as "
                           "it is wide\n") != std::string::npos,
                  c.refused)
            << err;
        if (!c.refused) pass();  // an update on the box it took
    }
}

TEST_F(TrackingEdgesTest, BoostingAndMilRefuseBoxesOnePixelThinAndTakeTwoPixels) {
    // On a side of one pixel OpenCV's never return.
    struct Case {
        cv::Rect box;
        bool refused;
    };
    const Case cases[] = {
        {{400, 300, 150, 1}, true},
        {{400, 300, 1, 150}, true},
        {{400, 300, 150, 2}, false},
        {{400, 300, 2, 150}, false},
    };
    for (const char* kind : {"BOOSTING", "MIL"}) {
        ASSERT_TRUE(app::chooseTracker(state.tracking, kind));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind << " " << c.box);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const bool follows = app::trackRegion(state.tracking, state.analysis.workFrame, c.box);
            testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(follows, !c.refused) << err;
            EXPECT_EQ(
                err.find(std::string("tracker init failed: ") + kind +
                         " needs a box at least 2 pixels wide and high\n") != std::string::npos,
                c.refused)
                << err;
            if (!c.refused) pass();  // an update on the box it took
        }
    }
}

namespace {

// A tracker that finds its object or not as `found` says, update after update.
class ScriptedTracker : public StandInTracker {
  public:
    static std::vector<bool> found;
    static size_t next;

  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override { return found.at(next++); }
};
std::vector<bool> ScriptedTracker::found;
size_t ScriptedTracker::next = 0;

}  // namespace

TEST(TrackerReportTest, TheLostFrameCountGrowsWhileLostAndReturnsTo0WhenFoundAgain) {
    ScriptedTracker::found = {false, false, true, false, true, true};
    ScriptedTracker::next = 0;
    const int lostFrames[] = {1, 2, 0, 1, 0, 0};
    const cv::Mat frame(540, 960, CV_8UC3, cv::Scalar(90, 90, 90));
    app::TrackingState tracking;
    tracking.recoveryOn = false;  // what the tracker reported, as it reported it
    tracking.tracker = cv::makePtr<ScriptedTracker>();
    tracking.tracker->init(frame, cv::Rect2d(400, 200, 100, 100));
    tracking.bbox = cv::Rect2d(400, 200, 100, 100);
    tracking.phase = app::TrackPhase::Following;
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        app::updateTracker(tracking, frame, i, 40.0 * i);
        EXPECT_EQ(tracking.lostFrames, lostFrames[i]);
        EXPECT_EQ(tracking.phase,
                  ScriptedTracker::found[i] ? app::TrackPhase::Following : app::TrackPhase::Lost);
    }
}

namespace {

// A colour in CIELAB: L* 0 to 100, a* and b* round 0.
cv::Vec3f lab(const cv::Vec3b& bgr) {
    const cv::Mat pixel(1, 1, CV_32FC3, cv::Scalar(bgr[0] / 255.0, bgr[1] / 255.0, bgr[2] / 255.0));
    cv::Mat out;
    cv::cvtColor(pixel, out, cv::COLOR_BGR2Lab);
    return out.at<cv::Vec3f>(0, 0);
}

double deltaE(const cv::Vec3b& a, const cv::Vec3b& b) {
    return cv::norm(lab(a) - lab(b));
}

cv::Vec3b bgr(const cv::Scalar& colour) {
    return cv::Vec3b(cv::saturate_cast<uchar>(colour[0]), cv::saturate_cast<uchar>(colour[1]),
                     cv::saturate_cast<uchar>(colour[2]));
}

}  // namespace

// Everyone's boxes, drawn from the video's own pixels into the 960 by 540 picture: the first
// twenty numbers each in a colour of its own, apart from every other at a glance in lightness
// and hue, none of them near the chosen one's blue or the failure notice's red, a seen
// track's box thicker than one carried by its prediction.
TEST(EveryoneOverlayTest, EachTrackIsDrawnWhereItIsInAColourOfItsOwnNeverBlue) {
    app::EveryoneState everyone;
    everyone.videoSize = cv::Size(480, 270);  // half the picture's size both ways
    for (int id = 1; id <= 20; id++) {
        app::TrackView track;
        track.id = id;
        track.box = cv::Rect2d(10 + 23 * (id - 1), 100, 20, 40);
        track.seen = id % 2 == 1;
        track.trail = {{20.0 + 23 * (id - 1), 200.0}, {20.0 + 23 * (id - 1), 140.0}};
        everyone.tracks.push_back(track);
    }
    cv::Mat picture(540, 960, CV_8UC3, cv::Scalar::all(0));
    app::drawEveryone(everyone, picture);
    cv::Mat hsv;
    cv::cvtColor(picture, hsv, cv::COLOR_BGR2HSV_FULL);  // hue 0 to 255 round the circle
    const cv::Vec3b blue(255, 0, 0);
    std::vector<cv::Vec3b> colours;
    for (const app::TrackView& track : everyone.tracks) {
        SCOPED_TRACE(track.id);
        // The box's left side, at twice the video's coordinates.
        const cv::Point at(2 * cvRound(track.box.x), 2 * 100 + 40);
        const cv::Vec3b left = picture.at<cv::Vec3b>(at);
        EXPECT_NE(left, cv::Vec3b(0, 0, 0));
        const double hue = hsv.at<cv::Vec3b>(at)[0] * 360.0 / 256.0;
        EXPECT_GT(std::abs(hue - 240.0), 40.0) << "blue is the chosen one's: hue " << hue;
        EXPECT_GE(deltaE(left, blue), 50.0);
        EXPECT_GE(deltaE(left, cv::Vec3b(0, 0, 255)), 45.0) << "red is the failure notice's";
        const bool thick = picture.at<cv::Vec3b>(at + cv::Point(1, 0)) == left;
        EXPECT_EQ(thick, track.seen);
        // Any two are told apart at a glance: 30 in CIELAB is far beyond a just noticeable
        // difference (about 2), as orange from red or green from teal.
        for (size_t other = 0; other < colours.size(); other++) {
            EXPECT_GE(deltaE(left, colours[other]), 30.0)
                << left << " and track " << other + 1 << "'s " << colours[other];
        }
        colours.push_back(left);
    }
}

// Whether every pixel of `area` lies between `fill` and `text`, as a label's fill and its
// antialiased digits do, and some of it is the text's: nothing else is drawn there.
testing::AssertionResult onlyLabel(const cv::Mat& area, const cv::Vec3b& fill,
                                   const cv::Vec3b& text) {
    int textPixels = 0;
    for (int y = 0; y < area.rows; y++) {
        for (int x = 0; x < area.cols; x++) {
            const cv::Vec3b p = area.at<cv::Vec3b>(y, x);
            // Share of the text in the pixel, from the channel that tells them apart most.
            int c = 0;
            for (int k = 1; k < 3; k++) {
                if (std::abs(fill[k] - text[k]) > std::abs(fill[c] - text[c])) c = k;
            }
            const double t = (p[c] - fill[c]) / static_cast<double>(text[c] - fill[c]);
            for (int k = 0; k < 3; k++) {
                if (std::abs(p[k] - (fill[k] + t * (text[k] - fill[k]))) > 3.0) {
                    return testing::AssertionFailure() << p << " at " << x << ", " << y;
                }
            }
            if (t > 0.5) textPixels++;
        }
    }
    if (textPixels < 5) return testing::AssertionFailure() << textPixels << " text pixels";
    return testing::AssertionSuccess();
}

// Each number on a label of its track's colour, in black or white whichever stands out,
// inside the picture wherever the box is, and above every box and trail, so another track
// drawn after it never hides it.
TEST(EveryoneOverlayTest, EachNumberIsReadableOnALabelInsideThePictureAboveEveryBox) {
    struct Case {
        const char* where;
        int id;
        cv::Rect2d box;  // the video's pixels are the picture's
    };
    const Case cases[] = {
        {"in the middle", 7, {300, 200, 50, 100}},   {"at the top", 14, {300, 0, 50, 100}},
        {"past the right", 9, {940, 200, 50, 100}},  {"past the left", 16, {-30, -20, 50, 100}},
        {"at the bottom", 123, {300, 530, 50, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        app::EveryoneState everyone;
        everyone.videoSize = cv::Size(960, 540);
        app::TrackView track;
        track.id = c.id;
        track.box = c.box;
        track.seen = true;
        // A second track drawn later, whose box side and trail run across the first's label.
        app::TrackView across;
        across.id = c.id + 1;
        across.box = cv::Rect2d(c.box.x + 10, c.box.y - 100, 100, 300);
        across.seen = true;
        across.trail = {{c.box.x - 50, c.box.y - 10}, {c.box.x + 100, c.box.y - 5}};
        everyone.tracks = {track, across};
        cv::Mat picture(540, 960, CV_8UC3, cv::Scalar(90, 90, 90));
        app::drawEveryone(everyone, picture);

        std::vector<cv::Rect> labels;
        app::numberLabelAreas(everyone, picture.size(), labels);
        ASSERT_EQ(labels.size(), 2u);
        const cv::Rect label = labels[0];
        EXPECT_TRUE((label & labels[1]).empty()) << label << " under " << labels[1];
        // On the box's corner, or beside it where the picture ends.
        EXPECT_LE(std::abs(label.x - std::max(0.0, std::min(c.box.x, 960.0 - label.width))), 1);
        ASSERT_EQ(label & cv::Rect(0, 0, 960, 540), label) << label;
        EXPECT_GE(label.height, 12);
        const cv::Vec3b fill = bgr(app::trackColour(c.id));
        const cv::Vec3b black(0, 0, 0), white(255, 255, 255);
        const cv::Vec3b text = lab(fill)[0] > 50 ? black : white;
        EXPECT_GE(std::abs(lab(text)[0] - lab(fill)[0]), 45.0);
        EXPECT_TRUE(onlyLabel(picture(label), fill, text)) << "label " << label;
    }
}

// While the chosen one is searched for, a dashed blue box shows where their track is
// predicted; once the search ended, or with no recovery, nothing but the notice shows.
TEST(TrackingOverlayTest, WhileSearchingTheChosenTracksPredictedPlaceIsDrawnDashed) {
    struct Case {
        const char* name;
        bool recoveryOn;
        bool stopped;
        bool dashed;
    };
    const Case cases[] = {
        {"searching", true, false, true},
        {"search ended", true, true, false},
        {"no recovery", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::TrackingState tracking;
        tracking.phase = app::TrackPhase::Lost;
        tracking.recoveryOn = c.recoveryOn;
        tracking.chosen.lost = true;
        tracking.chosen.stopped = c.stopped;
        tracking.bbox = cv::Rect2d(100, 100, 60, 120);
        app::EveryoneState& everyone = tracking.everyone;
        everyone.videoSize = cv::Size(480, 270);  // half the picture's size both ways
        app::TrackView chosen, other;
        chosen.id = 3;
        chosen.chosen = true;
        chosen.box = cv::Rect2d(200, 100, 30, 60);  // at (400, 200) in the picture
        other.id = 4;
        other.box = cv::Rect2d(300, 150, 30, 60);
        everyone.tracks = {other, chosen};
        cv::Mat picture(540, 960, CV_8UC3, cv::Scalar(90, 90, 90));
        app::drawTrackingOverlay(tracking, app::PointerInput(), picture);

        const auto bluePixels = [&picture](const cv::Rect& area) {
            cv::Mat blue;
            cv::inRange(picture(area), cv::Scalar(255, 0, 0), cv::Scalar(255, 0, 0), blue);
            return cv::countNonZero(blue);
        };
        // Along each side of the predicted box, dashes: some of it blue, not all.
        const cv::Rect sides[] = {
            {400, 200, 60, 1}, {400, 319, 60, 1}, {400, 200, 1, 120}, {459, 200, 1, 120}};
        for (const cv::Rect& side : sides) {
            const int blue = bluePixels(side);
            if (c.dashed) {
                EXPECT_GT(blue, side.area() / 3) << side;
                EXPECT_LT(blue, side.area() * 85 / 100) << side;
            } else {
                EXPECT_EQ(blue, 0) << side;
            }
        }
        EXPECT_EQ(bluePixels(cv::Rect(600, 300, 60, 120)), 0);  // not another track's place
        EXPECT_GT(redPixels(picture, app::failureNoticeArea(tracking.bbox, picture.size())), 0);
    }
}
