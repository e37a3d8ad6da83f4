// The detector on a real frame of the default video, its motion mask made by hand: who is
// found where something moves, what a region no person explains becomes, that no person is
// reported twice where the areas searched overlap, and a focus that keeps the search inside
// it.

#include "tracking/detector.hpp"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

namespace {

// Frame 100 of the default video (from 0): a walker alone on the road at the right, a pair
// walking side by side left of them, empty grass at the bottom left.
const int FRAME = 100;
// The lone walker, measured by eye on that frame (head to feet, shoulder to shoulder).
const cv::Rect2d LONE_WALKER(591, 153, 27, 84);
// What the background model marks round them: its dilation widens every blob.
const cv::Rect LONE_WALKER_MOTION(583, 145, 43, 100);

const cv::Mat& defaultFrame() {
    static const cv::Mat frame = [] {
        cv::VideoCapture video(TIRN_DEFAULT_VIDEO);
        cv::Mat read;
        for (int i = 0; i <= FRAME && video.read(read); i++) {
        }
        return read.clone();
    }();
    return frame;
}

cv::Mat motionOf(const std::vector<cv::Rect>& blobs) {
    cv::Mat motion(defaultFrame().size(), CV_8UC1, cv::Scalar(0));
    for (const cv::Rect& blob : blobs) motion(blob).setTo(255);
    return motion;
}

double overlap(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double common = (a & b).area();
    return common / (a.area() + b.area() - common);
}

bool isRegion(const app::Detection& detection) {
    return detection.score == app::DetectorSettings().regionScore;
}

std::vector<app::Detection> peopleIn(const std::vector<app::Detection>& found) {
    std::vector<app::Detection> people;
    for (const app::Detection& detection : found) {
        if (!isRegion(detection)) people.push_back(detection);
    }
    return people;
}

std::vector<cv::Rect2d> regionsIn(const std::vector<app::Detection>& found) {
    std::vector<cv::Rect2d> regions;
    for (const app::Detection& detection : found) {
        if (isRegion(detection)) regions.push_back(detection.box);
    }
    return regions;
}

class DetectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One thread: the detector's answer does not depend on them, and OpenCV's pool hands
        // its work over with locking the thread sanitizer cannot see.
        threads_ = cv::getNumThreads();
        cv::setNumThreads(1);
        if (!TIRN_DEFAULT_VIDEO_IS_SAMPLE) {
            GTEST_SKIP() << "needs the people of the pedestrian sample clip; this build's "
                            "default video is the synthetic clip";
        }
        ASSERT_FALSE(defaultFrame().empty())
            << "cannot read frame " << FRAME << " of " << TIRN_DEFAULT_VIDEO;
    }
    void TearDown() override { cv::setNumThreads(threads_); }
    std::vector<app::Detection> detect(const std::vector<cv::Rect>& blobs) {
        return detector_.detect(defaultFrame(), motionOf(blobs));
    }
    app::Detector detector_;
    int threads_ = 0;
};

TEST_F(DetectorTest, AMovingPersonIsFoundWithTheDetectorsMarginTrimmed) {
    const std::vector<app::Detection> found = detect({LONE_WALKER_MOTION});
    const std::vector<app::Detection> people = peopleIn(found);
    ASSERT_EQ(people.size(), 1u);
    const app::Detection& person = people[0];
    EXPECT_GE(overlap(person.box, LONE_WALKER), 0.5) << person.box;
    // Untrimmed, the detector's box is two and a half times the person's area.
    EXPECT_LT(person.box.area(), 1.6 * LONE_WALKER.area()) << person.box;
    EXPECT_GT(person.score, app::TracksSettings().strongScore);
    // The walker explains the region they move in.
    EXPECT_TRUE(regionsIn(found).empty());
}

TEST_F(DetectorTest, WhatMovesWhereNoPersonIsBecomesARegionOfItsOwnBox) {
    const cv::Rect grass(100, 400, 60, 30);
    const std::vector<app::Detection> found = detect({LONE_WALKER_MOTION, grass});
    EXPECT_EQ(peopleIn(found).size(), 1u);
    ASSERT_EQ(regionsIn(found).size(), 1u);
    EXPECT_EQ(regionsIn(found)[0], cv::Rect2d(grass));
}

TEST_F(DetectorTest, NothingIsFoundWhereNothingMoves) {
    EXPECT_TRUE(detect({}).empty());
    // A blob under the smallest region's area is noise, and no reason to look for people.
    EXPECT_TRUE(detect({cv::Rect(595, 190, 15, 15)}).empty());
}

TEST_F(DetectorTest, OnlySmallGapsInTheMaskAreClosed) {
    struct Case {
        const char* what;
        int gap;
        size_t regions;
    };
    const Case cases[] = {
        {"a gap of 3 pixels is closed: one region", 3, 1},
        {"a gap of 8 pixels is not: two regions", 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Rect left(100, 400, 30, 30);
        const cv::Rect right(left.x + left.width + c.gap, 400, 30, 30);
        EXPECT_EQ(regionsIn(detect({left, right})).size(), c.regions);
    }
}

TEST_F(DetectorTest, APersonInTwoOverlappingAreasIsReportedOnce) {
    // The areas round the first two blobs merge; their union then covers the lone walker's
    // area too, which came between them in the order the blobs are found.
    const cv::Rect above(470, 120, 30, 60);
    const cv::Rect below(480, 250, 160, 10);
    const std::vector<app::Detection> people = peopleIn(detect({above, LONE_WALKER_MOTION, below}));
    int onWalker = 0;
    for (const app::Detection& person : people) onWalker += overlap(person.box, LONE_WALKER) >= 0.5;
    EXPECT_EQ(onWalker, 1);
    for (size_t i = 0; i < people.size(); i++) {
        for (size_t j = i + 1; j < people.size(); j++) {
            const double inner = (people[i].box & people[j].box).area();
            EXPECT_LE(inner, 0.5 * std::min(people[i].box.area(), people[j].box.area()))
                << people[i].box << " and " << people[j].box;
        }
    }
}

// Given a focus, the detector looks for people inside it alone: it finds the person there as
// in the whole picture, and no one outside.
TEST_F(DetectorTest, AFocusKeepsThePeopleInsideItAndNoOneElse) {
    const cv::Mat& frame = defaultFrame();
    const cv::Mat motion(frame.size(), CV_8UC1, cv::Scalar(255));  // everything moves
    const std::vector<app::Detection> everyone = peopleIn(detector_.detect(frame, motion));
    // A person whose surroundings leave someone else out.
    const cv::Rect frameArea(0, 0, frame.cols, frame.rows);
    cv::Rect focus;
    cv::Rect2d chosen;
    for (const app::Detection& person : everyone) {
        const cv::Rect around = cv::Rect(person.box) + cv::Size(120, 120) - cv::Point(60, 60);
        for (const app::Detection& other : everyone) {
            if ((cv::Rect2d(around) & other.box).empty()) {
                focus = around & frameArea;
                chosen = person.box;
            }
        }
    }
    ASSERT_FALSE(focus.empty()) << "frame " << FRAME << " holds people apart";

    const std::vector<app::Detection> found = detector_.detect(frame, motion, focus);
    const std::vector<app::Detection> inFocus = peopleIn(found);
    bool chosenFound = false;
    for (const app::Detection& person : inFocus) {
        EXPECT_EQ(person.box & cv::Rect2d(focus), person.box) << "outside the focus";
        chosenFound = chosenFound || (person.box & chosen).area() > 0.5 * chosen.area();
    }
    EXPECT_TRUE(chosenFound);
    EXPECT_LT(inFocus.size(), everyone.size());
    // The moving region, the whole picture here, is given all the same.
    EXPECT_EQ(found.size() - inFocus.size(), 1u);
}

}  // namespace
