// The program's picture for the README, taken from the real window: the settings panel, and
// one person followed by the tracker. The video is paused for the selection, so that the
// rectangle lies on the person when the tracker starts; once it plays again, the box must
// stay on them, and hold one person, not a group. The picture is kept as
// <build>/pictures/program.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "harness.hpp"
#include "panel_places.hpp"

using namespace e2e;

namespace {

const cv::Vec3b BOX_BLUE(255, 0, 0);

// Whether `box` has the shape and size of one walker of the clip in the 960 by 540 picture
// (its people are 21 to 47 pixels wide and 64 to 127 high in the video's 768 by 576): a
// region of two walking side by side is about as wide as it is high.
bool onePersonShaped(const cv::Rect& box) {
    return box.height >= 1.6 * box.width && box.width >= 16 && box.width <= 70 &&
           box.height >= 50 && box.height <= 140;
}

// Of the moving regions of one person's shape inside the open picture, the one furthest from
// every other moving region; empty when there is none.
cv::Rect onePerson(const cv::Mat& picture, const cv::Mat& background) {
    const std::vector<cv::Rect> moving = movingObjects(picture, background, OPEN_PICTURE);
    const cv::Rect inner(OPEN_PICTURE.x + 1, OPEN_PICTURE.y + 1, OPEN_PICTURE.width - 2,
                         OPEN_PICTURE.height - 2);
    cv::Rect chosen;
    double room = -1;
    for (const cv::Rect& person : moving) {
        if (!onePersonShaped(person) || (person & inner) != person) continue;
        double nearest = 1e9;
        for (const cv::Rect& other : moving) {
            if (other == person) continue;
            const cv::Point2d gap = (person.tl() + person.br()) / 2 - (other.tl() + other.br()) / 2;
            nearest = std::min(nearest, std::hypot(gap.x, gap.y));
        }
        if (nearest > room) {
            room = nearest;
            chosen = person;
        }
    }
    return chosen;
}

}  // namespace

TEST(PictureScenarioTest, APersonSelectedWhilePausedIsFollowedOnceItPlaysAgain) {
    if (!defaultVideoIsSample()) {
        GTEST_SKIP() << "needs the people of the pedestrian sample clip; this build's default "
                        "video is the synthetic clip";
    }
    const cv::Mat background = videoBackground(defaultVideo());
    VirtualDisplay display;
    Program program(display);
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();

    pause(2.5);  // in the pedestrian clip, the early walkers have met by then

    // The people of this clip cross one another all the time, and the tracker rightly gives
    // up on someone who walks behind others: a new selection is tried when that happens.
    cv::Mat picture;
    bool followed = false;
    size_t starts = 0;
    for (int attempt = 1; attempt <= 5 && !followed; attempt++) {
        SCOPED_TRACE(attempt);
        program.click(PAUSE);
        pause(0.3);
        const cv::Rect person = onePerson(program.picture(), background);
        if (person.empty()) {  // nobody alone just now: a little later
            program.click(PAUSE);
            pause(1.0);
            continue;
        }

        starts = program.out().size();
        program.drag(person.tl() - cv::Point(4, 4), person.br() + cv::Point(4, 4), 2);
        ASSERT_TRUE(program.waitForOutput("Tracking init\n", starts)) << program.out();
        program.click(PAUSE);  // plays again; a press on the panel leaves the tracker alone
        pause(1.0);            // about ten frames

        picture = program.picture();
        const cv::Mat lines = pixelsOf(picture, BOX_BLUE);
        followed = boxHoldsMovingObject(picture, background, BOX_BLUE) &&
                   cv::countNonZero(lines) > 0 && onePersonShaped(cv::boundingRect(lines));
    }
    EXPECT_TRUE(followed) << "no tracked box on one walking person in the picture";
    // While the tracker finds its object, each pass prints the playback rate.
    EXPECT_NE(program.out().find("\n10\n", starts), std::string::npos);

    std::filesystem::create_directories(TIRN_PICTURES_DIR);
    EXPECT_TRUE(cv::imwrite(std::string(TIRN_PICTURES_DIR) + "/program.png", picture));
    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0);
}
