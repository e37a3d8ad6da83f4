// The program's picture for the README, taken from the real window: the settings panel, and
// a person followed by the tracker. The video is paused for the selection, so that the
// rectangle lies on the person when the tracker starts; once it plays again, the box must
// stay on them. The picture is kept as <build>/pictures/program.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "harness.hpp"

using namespace e2e;

namespace {

const cv::Vec3b BOX_BLUE(255, 0, 0);
const cv::Point PAUSE(27, 312);  // the "Pause Video" check box
// Right of the settings panel, 12 pixels clear of the picture's edges.
const cv::Rect OPEN_PICTURE(300, 60, 648, 468);

cv::Point centre(const cv::Rect& box) {
    return (box.tl() + box.br()) / 2;
}

// Of the people in the picture, the one furthest from all the others (a tracker loses
// whoever walks into a group), leaving out anyone cut by the open picture's edge (walking
// in or out). An empty box when nobody is there.
cv::Rect lonePerson(const cv::Mat& picture, const cv::Mat& background) {
    const std::vector<cv::Rect> people = movingObjects(picture, background, OPEN_PICTURE);
    const cv::Rect inner(OPEN_PICTURE.x + 1, OPEN_PICTURE.y + 1, OPEN_PICTURE.width - 2,
                         OPEN_PICTURE.height - 2);
    cv::Rect chosen;
    double room = -1;
    for (const cv::Rect& person : people) {
        if ((person & inner) != person) continue;
        double nearest = 1e9;
        for (const cv::Rect& other : people) {
            if (other != person)
                nearest = std::min(nearest, cv::norm(centre(person) - centre(other)));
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
    for (int attempt = 1; attempt <= 3 && !followed; attempt++) {
        SCOPED_TRACE(attempt);
        program.click(PAUSE);
        pause(0.3);
        const cv::Rect person = lonePerson(program.picture(), background);
        ASSERT_FALSE(person.empty()) << "nobody in the picture";

        starts = program.out().size();
        program.drag(person.tl() - cv::Point(4, 4), person.br() + cv::Point(4, 4), 2);
        ASSERT_TRUE(program.waitForOutput("Tracking init\n", starts)) << program.out();
        program.click(PAUSE);  // plays again; a press on the panel leaves the tracker alone
        pause(1.0);            // about ten frames

        picture = program.picture();
        followed = boxHoldsMovingObject(picture, background, BOX_BLUE);
    }
    EXPECT_TRUE(followed) << "no tracked box on a walking person in the picture";
    // While the tracker finds its object, each pass prints the playback rate.
    EXPECT_NE(program.out().find("\n10\n", starts), std::string::npos);

    std::filesystem::create_directories(TIRN_PICTURES_DIR);
    EXPECT_TRUE(cv::imwrite(std::string(TIRN_PICTURES_DIR) + "/program.png", picture));
    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0);
}
