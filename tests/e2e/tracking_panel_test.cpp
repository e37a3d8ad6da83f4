// The tracking panel in the real window: unfolded from its title bar in the top right
// corner, its arrow changes the kind of the running tracker, and its stop button ends
// tracking. A walking person is selected while the video is paused, as a user would; the
// picture with the panel unfolded and the person followed is kept as
// <build>/pictures/tracking.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "harness.hpp"
#include "panel_places.hpp"

using namespace e2e;

namespace {

// Places in the picture: the tracking panel's fold button, and unfolded, its ">" and its
// stop button, and all it covers.
const cv::Point FOLD(949, 10);
const cv::Point NEXT_KIND(938, 38);
const cv::Point STOP(835, 169);
const cv::Rect UNFOLDED(710, 0, 250, 190);
const cv::Vec3b PANEL_BODY(49, 49, 49);
const cv::Vec3b BOX_BLUE(255, 0, 0);

}  // namespace

TEST(TrackingPanelScenarioTest, ItUnfoldsChangesTheKindOfTheRunningTrackerAndStopsIt) {
    const cv::Mat background = videoBackground(defaultVideo());
    VirtualDisplay display;
    Program program(display, {"--tracker", "mosse"});
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();
    EXPECT_NE(program.picture().at<cv::Vec3b>(180, 715), PANEL_BODY);  // folded

    program.click(FOLD);
    pause(0.5);
    EXPECT_EQ(program.picture().at<cv::Vec3b>(180, 715), PANEL_BODY);
    pause(2.0);  // in the pedestrian clip, the early walkers have met by then

    // Someone clear of the others and of the panel, selected while paused. The people of
    // the pedestrian clip cross one another all the time, and a tracker rightly gives up on
    // someone who walks behind others: a new selection is tried when that happens. The
    // synthetic clip of a build without the pedestrian clip has no one to find: a fixed box
    // stands in, and the panel is tried all the same.
    const bool people = defaultVideoIsSample();
    cv::Mat picture;
    bool followed = false;
    bool kindChanged = false;
    for (int attempt = 1; attempt <= 3 && !followed; attempt++) {
        SCOPED_TRACE(attempt);
        program.click(PAUSE);
        pause(0.3);
        const cv::Rect person =
            people ? lonePerson(program.picture(), background, OPEN_PICTURE, UNFOLDED)
                   : cv::Rect(310, 200, 50, 95);
        ASSERT_FALSE(person.empty()) << "nobody in the picture";
        size_t before = program.out().size();
        program.drag(person.tl() - cv::Point(4, 4), person.br() + cv::Point(4, 4), 2);
        ASSERT_TRUE(program.waitForOutput("Tracking init\n", before)) << program.out();

        // The next kind, CSRT, starts at once on the box, with no second "Tracking init":
        // the object is the same.
        if (!kindChanged) {
            before = program.out().size();
            program.click(NEXT_KIND);
            pause(0.3);
            EXPECT_EQ(program.out().find("Tracking init", before), std::string::npos)
                << program.out().substr(before);
            kindChanged = true;
        }
        program.click(PAUSE);  // plays again; a press on a panel leaves the tracker alone
        pause(1.0);            // about ten frames

        picture = program.picture();
        followed = !people || boxHoldsMovingObject(picture, background, BOX_BLUE);
    }
    EXPECT_GT(cv::countNonZero(pixelsOf(picture, BOX_BLUE)), 0) << "no tracked box";
    EXPECT_TRUE(followed) << "no tracked box on a walking person in the picture";
    std::filesystem::create_directories(TIRN_PICTURES_DIR);
    EXPECT_TRUE(cv::imwrite(std::string(TIRN_PICTURES_DIR) + "/tracking.png", picture));

    // Stopped, no box is drawn and no rate line is printed any more.
    program.click(STOP);
    pause(0.5);
    const size_t stopped = program.out().size();
    pause(0.8);
    EXPECT_EQ(program.out().size(), stopped) << program.out().substr(stopped);
    EXPECT_EQ(cv::countNonZero(pixelsOf(program.picture(), BOX_BLUE)), 0);

    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0);
}
