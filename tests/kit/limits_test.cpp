// Positions, sizes and values at the ends of the int range, as a caller or the window system
// may pass them: sums stop at the ends of the range instead of overflowing, what lies beyond
// them never reaches the image, and sizes of billions of pixels are drawn in a moment.

#include "kit_fixture.hpp"

#include <climits>
#include <functional>
#include <vector>

using namespace tirn;

namespace {

const int FAR = INT_MAX - 10;  // a position whose component reaches past INT_MAX

}  // namespace

TEST_F(KitTest, ComponentsBeyondTheEndOfTheIntRangeLeaveTheImageAlone) {
    struct Case {
        const char* name;
        std::function<void(cv::Mat&)> draw;
    };
    const std::vector<Case> cases = {
        {"window right", [](cv::Mat& m) { window(m, FAR, 10, 100, 50, "title"); }},
        {"window below", [](cv::Mat& m) { window(m, 10, FAR, 100, 50, "title"); }},
        {"opaque rect right", [](cv::Mat& m) { rect(m, FAR, 10, 100, 50, 0xFFFFFF, 0xFFFFFF); }},
        {"translucent rect below",
         [](cv::Mat& m) { rect(m, 10, FAR, 100, 50, 0xFFFFFF, 0x80FFFFFF); }},
        {"rect grown left past INT_MIN",
         [](cv::Mat& m) { rect(m, INT_MIN + 5, 10, -100, 50, 0xFFFFFF, 0xFFFFFF); }},
        {"rect of width INT_MIN",
         [](cv::Mat& m) { rect(m, 0, 10, INT_MIN, 50, 0xFFFFFF, 0xFFFFFF); }},
        {"text below", [](cv::Mat& m) { text(m, 10, FAR, "text"); }},
        {"text left", [](cv::Mat& m) { text(m, INT_MIN, 10, "text", -4); }},
        {"button right", [](cv::Mat& m) { button(m, FAR, 10, "&Button"); }},
        {"sized button below", [](cv::Mat& m) { button(m, 10, FAR, 100, 40, "&Button"); }},
        {"checkbox right",
         [](cv::Mat& m) {
             bool on = true;
             checkbox(m, FAR, 10, "label", &on);
         }},
        {"counter right",
         [](cv::Mat& m) {
             int value = 3;
             counter(m, FAR, 10, &value);
         }},
        {"sparkline right", [](cv::Mat& m) { sparkline(m, {1, 3, 2}, FAR, 10, 100, 50); }},
        {"sparkline below", [](cv::Mat& m) { sparkline(m, {1, 3, 2}, 10, FAR, 100, 50); }},
        {"trackbar right",
         [](cv::Mat& m) {
             int value = 30;
             trackbar<int>(m, FAR, 10, 150, &value, 0, 100);
         }},
        {"trackbar below",
         [](cv::Mat& m) {
             int value = 30;
             trackbar<int>(m, 10, FAR, 150, &value, 0, 100);
         }},
    };
    const cv::Mat black = image.clone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press(INT_MAX, INT_MAX);  // over every component that reaches that far
        c.draw(image);
        EXPECT_TRUE(samePicture(image, black));
    }
}

TEST_F(KitTest, APenStopsAtTheEndsOfTheIntRange) {
    beginRow(image, FAR, 0, -1, -1, 5);
    space(100);
    EXPECT_EQ(internal::topBlock().pen.x, INT_MAX);
    EXPECT_EQ(internal::topBlock().content.width, 105);
    endRow();

    beginColumn(image, 0, INT_MIN + 10, -1, -1, -5);
    space(-100);
    EXPECT_EQ(internal::topBlock().pen.y, INT_MIN);
    endColumn();

    // A rectangle of width INT_MIN is taken as INT_MAX wide, left of the pen.
    beginRow(image, 0, 0);
    rect(INT_MIN, 10, 0xFFFFFF, 0xFF000000);
    EXPECT_EQ(internal::topBlock().pen.x, INT_MAX);
    endRow();
}

TEST_F(KitTest, TheCursorAtTheEndOfTheIntRangeIsInsideWhatReachesIt) {
    move(INT_MAX, INT_MAX);
    EXPECT_EQ(iarea(INT_MAX - 5, INT_MAX - 5, 10, 10), MOUSE_HOVERING);
    EXPECT_EQ(iarea(INT_MAX - 5, INT_MAX - 5, 5, 10), MOUSE_OUTSIDE);

    // A trackbar whose right end lies past INT_MAX: the cursor in the middle of its range.
    const int x = INT_MAX - 128;
    press(x + 100, 20);
    int value = 0;
    EXPECT_TRUE(trackbar<int>(image, x, 10, 200, &value, 0, 100));
    EXPECT_EQ(value, 50);
}

TEST_F(KitTest, AnIntCounterStopsAtTheEndsOfItsRange) {
    struct Case {
        const char* name;
        cv::Point click;  // the counter is at (10, 10): "-" at (10, 10), "+" at (80, 10)
        int value, step, expected;
    };
    const Case cases[] = {
        {"plus at the top", {90, 20}, INT_MAX - 1, 5, INT_MAX},
        {"minus at the bottom", {20, 20}, INT_MIN + 1, 5, INT_MIN},
        {"minus a step of INT_MIN", {20, 20}, 0, INT_MIN, INT_MAX},
        {"plus a step of INT_MIN", {90, 20}, -1, INT_MIN, INT_MIN},
        {"minus a step of INT_MIN, from -1", {20, 20}, -1, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press(c.click.x, c.click.y);
        release(c.click.x, c.click.y);
        int value = c.value;
        EXPECT_EQ(counter(image, 10, 10, &value, c.step, "%d"), c.expected);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(KitTest, ARectangleFarLargerThanTheImageFillsItWithItsBorderOutside) {
    const int huge = INT_MAX - 29;
    rect(image, -(1 << 30), -(1 << 30), huge, huge, 0xFFFFFF, 0x00FF00);
    EXPECT_TRUE(samePicture(image, cv::Mat(image.size(), image.type(), cv::Scalar(0, 255, 0))));

    window(image, -(1 << 30), -21, huge, huge, "");  // the body's border on row -1
    EXPECT_TRUE(samePicture(image, cv::Mat(image.size(), image.type(), cv::Scalar::all(0x31))));
}

TEST_F(KitTest, ATrackbarWiderThanItsImageDrawsWhatAWiderImageShowsThere) {
    // The narrow image is a window onto the trackbar 9000 columns from its left end, where
    // the wide image holds the whole of it.
    struct Case {
        const char* name;
        unsigned int options;
        int segments;
    };
    const Case cases[] = {
        {"ticks a step apart", TRACKBAR_SNAP_TO_STEP | TRACKBAR_NO_SEGMENT_LABELS, 1},
        {"segments with texts", TRACKBAR_NO_STEPS, 400},
        {"segments without texts", TRACKBAR_NO_STEPS | TRACKBAR_NO_SEGMENT_LABELS, 4000},
        {"a tick on every column", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        double value = 5;
        cv::Mat wide = cv::Mat::zeros(60, 12000, CV_8UC3);
        trackbar<double>(wide, 0, 10, 12000, &value, 0, 1000, c.segments, "%.1Lf", c.options,
                         2.5);
        cv::Mat narrow = cv::Mat::zeros(60, 200, CV_8UC3);
        trackbar<double>(narrow, -9000, 10, 12000, &value, 0, 1000, c.segments, "%.1Lf",
                         c.options, 2.5);
        // OpenCV's anti-aliasing treats the columns at an image's edges apart: compared
        // within them.
        EXPECT_TRUE(samePicture(narrow(cv::Rect(2, 0, 196, 60)), wide(cv::Rect(9002, 0, 196, 60))));
    }
}

TEST_F(KitTest, ATrackbarBillionsOfColumnsWideDrawsOnlyWhatShows) {
    // Without a limit to the columns of the image, these would draw for minutes.
    const cv::Mat black = image.clone();
    double value = 0;
    for (int x : {0, -(1 << 30)}) {
        SCOPED_TRACE(x);
        trackbar<double>(image, x, 10, INT_MAX, &value, 0, 1, INT_MAX, "%.3Lf", 0, 1e-9);
        trackbar<double>(image, x, 10, INT_MAX, &value, 0, 1, 1, "%.3Lf", TRACKBAR_SNAP_TO_STEP,
                         1e-9);
        trackbar<double>(image, x, 10, INT_MAX, &value, 0, 1, 1, "%.3Lf", TRACKBAR_SNAP_TO_STEP,
                         1.0 / (1 << 29));
    }
    // Ranges below the precision of their min, whose sums of ticks and segments stop growing.
    trackbar<double>(image, 0, 10, INT_MAX, &value, 1e20, 1e20 + (1 << 20), 1, "%.0Lf",
                     TRACKBAR_SNAP_TO_STEP, 1);
    trackbar<double>(image, 0, 10, INT_MAX, &value, 1e20, 1e20 + (1 << 20), INT_MAX, "%.0Lf",
                     TRACKBAR_NO_STEPS);
    EXPECT_FALSE(samePicture(image, black));  // the bar itself crosses the image
}
