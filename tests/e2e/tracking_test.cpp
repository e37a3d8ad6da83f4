// Following a walking person of the default video in the real window.

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "harness.hpp"

using namespace e2e;

namespace {

const cv::Vec3b BOX_BLUE(255, 0, 0);

// Right of the settings panel and clear of the picture's edges.
const cv::Rect OPEN_PICTURE(300, 60, 640, 460);

}  // namespace

// The person furthest from the others: a tracker loses whoever walks into a group.
cv::Rect mostIsolated(const std::vector<cv::Rect>& people) {
    cv::Rect person = people.front();
    double room = -1;
    for (const cv::Rect& candidate : people) {
        double nearest = 1e9;
        for (const cv::Rect& other : people) {
            if (other == candidate) continue;
            nearest = std::min(nearest, cv::norm((candidate.tl() + candidate.br()) / 2 -
                                                 (other.tl() + other.br()) / 2));
        }
        if (nearest > room) {
            room = nearest;
            person = candidate;
        }
    }
    return person;
}

TEST(TrackingScenarioTest, ARectangleDraggedOverAWalkingPersonIsFollowed) {
    const cv::Mat background = videoBackground(defaultVideo());
    VirtualDisplay display;
    Program program(display);
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();

    // The people of this clip cross one another all the time, and the tracker rightly gives
    // up on someone hidden behind others: a new selection is tried when that happens.
    cv::Mat picture, blue;
    for (int attempt = 1; attempt <= 3; attempt++) {
        SCOPED_TRACE(attempt);
        const std::vector<cv::Rect> people =
            movingObjects(program.picture(), background, OPEN_PICTURE);
        ASSERT_FALSE(people.empty()) << "nobody walks in the picture";
        const cv::Rect person = mostIsolated(people);
        const size_t starts = program.out().size();
        program.drag(person.tl() - cv::Point(4, 4), person.br() + cv::Point(4, 4), 2);
        ASSERT_TRUE(program.waitForOutput("Tracking init\n", starts)) << program.out();

        pause(0.6);  // about six frames: the person has walked on
        picture = program.picture();
        blue = pixelsOf(picture, BOX_BLUE);
        if (cv::countNonZero(blue) > 50) break;
    }
    ASSERT_GT(cv::countNonZero(blue), 50) << "no tracked box in the picture";
    const cv::Rect box = cv::boundingRect(blue);

    // The box still holds someone who moves: it is near one of the moving people.
    const std::vector<cv::Rect> now = movingObjects(picture, background, cv::Rect(0, 0, 960, 540));
    bool onSomeone = false;
    for (const cv::Rect& someone : now) onSomeone |= (someone & box).area() > someone.area() / 3;
    EXPECT_TRUE(onSomeone) << "box " << box;
    // While the tracker finds its object, each pass prints the playback rate.
    EXPECT_NE(program.out().find("\n10\n"), std::string::npos);

    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0);
}
