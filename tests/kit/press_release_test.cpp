// Where presses and releases happened: clicks judged at the release, presses owned by the
// control under them, quick clicks on a trackbar.

#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

// A control drawn at (0, 0) of the fixture's image; returns whether the user's action of
// the frame worked it (a click, a flip, a step).
struct Control {
    const char* name;
    std::function<bool(cv::Mat&)> draw;
};

const std::vector<Control>& clickables() {
    static const std::vector<Control> controls = {
        {"text button", [](cv::Mat& image) { return button(image, 0, 0, 50, 50, "OK"); }},
        {"image button",
         [](cv::Mat& image) {
             cv::Mat idle(50, 50, CV_8UC3, cv::Scalar::all(1));
             return button(image, 0, 0, idle, idle, idle);
         }},
        {"checkbox",
         [](cv::Mat& image) {
             bool state = false;
             return checkbox(image, 0, 0, "Box", &state);
         }},
        {"counter's minus",
         [](cv::Mat& image) {
             int value = 0;
             return counter(image, 0, 0, &value) != 0;
         }},
    };
    return controls;
}

const cv::Point INSIDE(10, 10);     // on every control above
const cv::Point OUTSIDE(150, 150);  // on none

}  // namespace

// The cursor can be far from a release by the time a slow pass reads it.
TEST_F(KitTest, AClickIsJudgedWhereTheReleaseHappenedNotWhereTheCursorWent) {
    for (const Control& control : clickables()) {
        SCOPED_TRACE(control.name);

        SetUp();
        press(OUTSIDE.x, OUTSIDE.y);
        release(OUTSIDE.x, OUTSIDE.y);
        move(20, 20);
        EXPECT_FALSE(control.draw(image)) << "released outside, moved over it";

        SetUp();
        press(INSIDE.x, INSIDE.y);
        release(INSIDE.x, INSIDE.y);
        move(OUTSIDE.x, OUTSIDE.y);
        EXPECT_TRUE(control.draw(image)) << "released on it, moved away";
    }
}
