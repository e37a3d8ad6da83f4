// The trackbar's picture: where each element stands, what hovering changes, what the options
// leave out, and one golden picture of the whole look.
//
// The bar and the handle are drawn anti-aliased: their outlines blend half a pixel into their
// neighbours (and into the handle face's narrow fill), so those colours are checked with a
// small tolerance; lines and the bar's fill are exact.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

const cv::Rect RECT(10, 20, 128, 45);  // inner rectangle from column 24, 100 wide; middle row 42

internal::TrackbarParams quarters(unsigned int options = 0) {
    internal::TrackbarParams params;
    params.min = 0;
    params.max = 100;
    params.segments = 4;
    params.options = options;
    params.format = "%.0Lf";
    return params;
}

cv::Mat draw(int state, double value, const internal::TrackbarParams& params,
             const cv::Rect& rect = RECT, cv::Size size = cv::Size(200, 100)) {
    cv::Mat image = cv::Mat::zeros(size, CV_8UC3);
    render::trackbar(internal::screenOn(image), state, rect, value, params);
    return image;
}

int grey(const cv::Mat& image, int x, int y) {
    return image.at<cv::Vec3b>(y, x)[0];
}

// Text is the only thing drawn brighter than 0x52.
bool hasText(const cv::Mat& image, const cv::Rect& area) {
    cv::Mat bright;
    cv::threshold(image(area), bright, 120, 255, cv::THRESH_BINARY);
    return cv::countNonZero(bright.reshape(1)) > 0;
}

// The text band above the marks, 5 columns round `column`.
cv::Rect scaleText(int column) {
    return cv::Rect(column - 2, 24, 5, 8);
}
cv::Rect valueText(int column) {
    return cv::Rect(column - 2, 57, 5, 8);
}

}  // namespace

TEST(TrackbarPictureTest, EachElementStandsWhereTheTableSays) {
    struct Pixel {
        const char* what;
        int x, y;
        int hovered, other, tolerance;
    };
    // Value 50 at column 74; ticks every 5 columns from 24, marks every 25.
    const std::vector<Pixel> pixels = {
        {"bar outline, top", 30, 42, 0x4E, 0x3E, 4},
        {"bar outline, bottom", 30, 48, 0x4E, 0x3E, 4},
        {"bar outline, left", 24, 45, 0x4E, 0x3E, 4},
        {"bar outline, right", 123, 45, 0x4E, 0x3E, 4},
        {"bar fill", 30, 45, 0x29, 0x29, 0},
        {"groove, first column", 25, 47, 0x0E, 0x0E, 0},
        {"groove, last column", 122, 47, 0x0E, 0x0E, 0},
        {"step tick, top", 29, 39, 0x51, 0x51, 0},
        {"above the step tick", 29, 38, 0, 0, 0},
        {"no tick between ticks", 31, 40, 0, 0, 0},
        {"segment mark, top", 49, 34, 0x51, 0x51, 0},
        {"above the segment mark", 49, 33, 0, 0, 0},
        {"handle, top left corner", 71, 38, 0x21, 0x21, 2},
        {"handle, top right corner", 76, 38, 0x21, 0x21, 2},
        {"left of the handle", 70, 38, 0, 0, 10},
        {"right of the handle", 77, 38, 0, 0, 10},
        {"handle face, outline", 72, 45, 0x51, 0x51, 3},
        {"handle face, fill", 73, 45, 0x52, 0x42, 5},
        {"handle face, fill", 74, 45, 0x52, 0x42, 5},
        {"handle face, outline", 75, 45, 0x51, 0x51, 3},
        {"bar fill past the handle", 78, 45, 0x29, 0x29, 0},
    };
    for (int state : {MOUSE_HOVERING, MOUSE_OUTSIDE}) {
        SCOPED_TRACE(state == MOUSE_HOVERING ? "hovered" : "not hovered");
        const cv::Mat image = draw(state, 50, quarters());
        for (const Pixel& p : pixels) {
            SCOPED_TRACE(p.what);
            EXPECT_NEAR(grey(image, p.x, p.y), state == MOUSE_HOVERING ? p.hovered : p.other,
                        p.tolerance)
                << "at (" << p.x << ", " << p.y << ")";
        }
        // Texts: centred on the mark with the baseline on row 31, the value's on row 64.
        EXPECT_TRUE(hasText(image, scaleText(49)));
        EXPECT_FALSE(hasText(image, cv::Rect(47, 32, 5, 2)));
        EXPECT_FALSE(hasText(image, cv::Rect(35, 20, 5, 14)));  // between two marks
        EXPECT_TRUE(hasText(image, valueText(74)));
        EXPECT_FALSE(hasText(image, cv::Rect(72, 53, 5, 3)));
    }
}

TEST(TrackbarPictureTest, HoveringChangesOnlyTheBarOutlineAndTheHandleFace) {
    cv::Mat changed;
    cv::absdiff(draw(MOUSE_HOVERING, 50, quarters()), draw(MOUSE_OUTSIDE, 50, quarters()), changed);
    cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
    // The anti-aliased outlines spread one pixel round the bar and the handle.
    const cv::Rect bar(23, 41, 102, 9);
    const cv::Rect handle(70, 37, 8, 17);
    for (int y = 0; y < changed.rows; y++) {
        for (int x = 0; x < changed.cols; x++) {
            if (changed.at<uchar>(y, x) == 0) continue;
            ASSERT_TRUE(bar.contains({x, y}) || handle.contains({x, y})) << x << ", " << y;
        }
    }
    EXPECT_NE(changed.at<uchar>(42, 30), 0);  // outline
    EXPECT_NE(changed.at<uchar>(45, 73), 0);  // face fill
    EXPECT_EQ(changed.at<uchar>(45, 30), 0);  // bar fill
    EXPECT_EQ(changed.at<uchar>(47, 30), 0);  // groove
}

TEST(TrackbarPictureTest, OptionsChooseTheScaleAndItsTexts) {
    struct Case {
        const char* name;
        unsigned int options;
        bool ticks, marks, text0, text25, text100, value;
    };
    const Case cases[] = {
        {"everything", 0, true, true, true, true, true, true},
        {"no steps keeps the marks", TRACKBAR_NO_STEPS, false, true, true, true, true, true},
        {"no scale", TRACKBAR_NO_SCALE, false, false, false, false, false, true},
        {"no scale wins over no steps", TRACKBAR_NO_SCALE | TRACKBAR_NO_STEPS, false, false, false,
         false, false, true},
        {"bar and handle only", TRACKBAR_NO_SCALE | TRACKBAR_NO_VALUE_LABEL, false, false, false,
         false, false, false},
        {"no segment labels: the ends only", TRACKBAR_NO_SEGMENT_LABELS, true, true, true, false,
         true, true},
        {"no min/max labels: the run keeps all", TRACKBAR_NO_MIN_MAX_LABELS, true, true, true, true,
         true, true},
        {"both: no scale text", TRACKBAR_NO_SEGMENT_LABELS | TRACKBAR_NO_MIN_MAX_LABELS, true, true,
         false, false, false, true},
        {"no value label", TRACKBAR_NO_VALUE_LABEL, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat image = draw(MOUSE_OUTSIDE, 50, quarters(c.options));
        EXPECT_EQ(grey(image, 29, 40) == 0x51, c.ticks);
        EXPECT_EQ(grey(image, 49, 36) == 0x51, c.marks);
        EXPECT_EQ(grey(image, 24, 36) == 0x51, c.marks);
        EXPECT_EQ(hasText(image, scaleText(24)), c.text0);
        EXPECT_EQ(hasText(image, scaleText(49)), c.text25);
        EXPECT_EQ(hasText(image, scaleText(124)), c.text100);
        EXPECT_EQ(hasText(image, valueText(74)), c.value);
    }
}

TEST(TrackbarPictureTest, TheEndTextsAreDrawnTwiceUnlessALabelOptionTakesOneAway) {
    // Anti-aliased text drawn twice on the same spot comes out brighter at its edges.
    const cv::Rect atMin = scaleText(24) + cv::Size(6, 0) - cv::Point(3, 0);
    const cv::Mat twice = draw(MOUSE_OUTSIDE, 50, quarters())(atMin);
    const cv::Mat byTheRun = draw(MOUSE_OUTSIDE, 50, quarters(TRACKBAR_NO_MIN_MAX_LABELS))(atMin);
    const cv::Mat byTheEnd = draw(MOUSE_OUTSIDE, 50, quarters(TRACKBAR_NO_SEGMENT_LABELS))(atMin);
    EXPECT_EQ(cv::norm(byTheRun, byTheEnd, cv::NORM_INF), 0);
    EXPECT_GT(cv::sum(twice)[0], cv::sum(byTheRun)[0]);
}

TEST(TrackbarPictureTest, SegmentsBelowOneMarkTheEndsOnly) {
    for (int segments : {0, -3, 1}) {
        SCOPED_TRACE(segments);
        internal::TrackbarParams params = quarters();
        params.segments = segments;
        const cv::Mat image = draw(MOUSE_OUTSIDE, 50, params);
        for (int x = 20; x < 130; x++) {
            EXPECT_EQ(grey(image, x, 36) == 0x51, x == 24 || x == 124) << x;
        }
    }
}

TEST(TrackbarPictureTest, TheProgramsSettingTicksEvery725AndLabelsBothEnds) {
    // Range 5 to 150 over 172 columns from column 14: a tick every 8.6 columns, truncated.
    internal::TrackbarParams params;
    params.min = 5;
    params.max = 150;
    params.segments = 1;
    params.format = "%.1Lf";
    const cv::Rect rect(0, 20, 200, 45);
    const cv::Mat image = draw(MOUSE_OUTSIDE, 5, params, rect, cv::Size(220, 100));

    std::set<int> expected;
    for (int offset : {0,  8,   17,  25,  34,  43,  51,  60,  68,  77, 86,
                       94, 103, 111, 120, 129, 137, 146, 154, 163, 172}) {
        expected.insert(14 + offset);
    }
    std::set<int> ticks;
    for (int x = 18; x < 220; x++) {  // right of the handle at column 14
        if (grey(image, x, 40) == 0x51) ticks.insert(x);
    }
    expected.erase(14);
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(grey(image, 14, 36), 0x51);  // end marks
    EXPECT_EQ(grey(image, 186, 36), 0x51);
    EXPECT_EQ(grey(image, 100, 36), 0);  // one segment: nothing between

    EXPECT_TRUE(hasText(image, scaleText(14)));
    EXPECT_TRUE(hasText(image, scaleText(186)));
    EXPECT_FALSE(hasText(image, cv::Rect(60, 20, 80, 14)));
    EXPECT_TRUE(hasText(image, valueText(14)));
}

TEST(TrackbarPictureTest, AValueOutsideTheRangeSitsAtAnEndWithItsOwnText) {
    const cv::Mat atMin = draw(MOUSE_OUTSIDE, 0, quarters());
    const cv::Mat below = draw(MOUSE_OUTSIDE, -50, quarters());
    const cv::Rect handle(20, 36, 10, 18);
    EXPECT_EQ(cv::norm(atMin(handle), below(handle), cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(atMin(valueText(24)), below(valueText(24)), cv::NORM_INF), 0);

    const cv::Mat above = draw(MOUSE_OUTSIDE, 1000, quarters());
    EXPECT_NEAR(grey(above, 124, 45), 0x42, 5);  // handle face fill at the right end
    EXPECT_EQ(grey(above, 118, 45), 0x29);       // bar fill left of the handle
}

// The whole look, compared pixel by pixel. To refresh the picture on purpose after a change
// of look, run the kit tests with TIRN_UPDATE_GOLDEN=1 in the environment, look at the
// written file, and commit it.
TEST(TrackbarPictureTest, MatchesTheGoldenPicture) {
    const std::string path = std::string(TIRN_GOLDEN_DIR) + "/trackbar.png";
    cv::Mat image = cv::Mat::zeros(110, 240, CV_8UC3);
    image.setTo(cv::Scalar(49, 49, 49));
    internal::TrackbarParams program;
    program.min = 5;
    program.max = 150;
    program.segments = 1;
    program.format = "%.1Lf";
    render::trackbar(internal::screenOn(image), MOUSE_HOVERING, cv::Rect(5, 5, 230, 45), 42,
                     program);
    internal::TrackbarParams snapping = quarters(TRACKBAR_SNAP_TO_STEP);
    snapping.step = 10;
    render::trackbar(internal::screenOn(image), MOUSE_OUTSIDE, cv::Rect(5, 60, 230, 45), 30,
                     snapping);

    if (std::getenv("TIRN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(cv::imwrite(path, image));
    }
    const cv::Mat golden = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_FALSE(golden.empty()) << "missing " << path;
    ASSERT_EQ(golden.size(), image.size());
    EXPECT_EQ(cv::norm(golden, image, cv::NORM_INF), 0);
}

TEST(TrackbarPictureTest, WhatANaNLeavesUnplaceableStandsAtTheLeftEndOnThePicture) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        const char* name;
        double value;
        long double min, max;
        std::vector<int> marks;  // columns with a mark on row 35
    };
    const Case cases[] = {
        {"NaN value", std::nan(""), 0, 100, {24, 49, 74, 99, 124}},
        {"NaN min", 50, nan, 100, {24}},
        {"NaN max", 50, 0, nan, {24}},
        {"NaN range", 50, nan, nan, {24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        internal::TrackbarParams params = quarters();
        params.min = c.min;
        params.max = c.max;
        const cv::Mat image = draw(MOUSE_OUTSIDE, c.value, params);
        for (int x = 0; x < image.cols; x++) {
            const bool mark = std::find(c.marks.begin(), c.marks.end(), x) != c.marks.end();
            EXPECT_EQ(grey(image, x, 35) == 0x51, mark) << "mark at column " << x;
            // The handle's top corners stand on columns 21 and 26, round column 24; nothing
            // of its colour on that row elsewhere.
            const bool handle = std::abs(grey(image, x, 38) - 0x21) <= 2;
            if (x == 21 || x == 26) {
                EXPECT_TRUE(handle) << "no handle corner at column " << x;
            } else if (x < 21 || x > 26) {
                EXPECT_FALSE(handle) << "handle at column " << x;
            }
        }
    }
}
