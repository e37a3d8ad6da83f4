// Following a walking person of the default video in the real window.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "harness.hpp"

using namespace e2e;

namespace {

const cv::Vec3b BOX_BLUE(255, 0, 0);

// Right of the settings panel and clear of the picture's edges.
const cv::Rect OPEN_PICTURE(300, 60, 640, 460);

}  // namespace

TEST(TrackingTest, ARectangleDraggedOverAWalkingPersonIsFollowed) {
    const cv::Mat background = videoBackground(defaultVideo());
    VirtualDisplay display;
    Program program(display);
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();

    const std::vector<cv::Rect> people = movingObjects(program.picture(), background, OPEN_PICTURE);
    ASSERT_FALSE(people.empty()) << "nobody walks in the picture";
    // The person furthest from the others: a tracker loses whoever walks into a group.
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
    program.drag(person.tl() - cv::Point(4, 4), person.br() + cv::Point(4, 4), 2);
    ASSERT_TRUE(program.waitForOutput("Tracking init\n")) << program.out();

    pause(1.0);  // about ten frames: the person has walked on
    const cv::Mat picture = program.picture();
    const cv::Mat blue = pixelsOf(picture, BOX_BLUE);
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
