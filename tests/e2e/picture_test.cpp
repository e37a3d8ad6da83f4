// The program's picture for the README, taken from the real window: the settings panel, and
// a person followed by the tracker. The video is paused for the selection, so that the
// rectangle lies on the person when the tracker starts; once it plays again, the box must
// stay on them. The picture is kept as <build>/pictures/program.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "harness.hpp"
#include "panel_places.hpp"

using namespace e2e;

namespace {

const cv::Vec3b BOX_BLUE(255, 0, 0);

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
