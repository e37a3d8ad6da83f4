// The sparkline: where its points land, its messages, its size report, and the series that
// have no ordinary scale.

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

// Checks the sparkline by single pixels of its picture and by the pen and content size of the
// current block. The tests use the image form and the block form of the call, and also call
// findMinMax and render::sparkline directly with input of their own. Expected positions follow one
// rule: columns advance by width / count, and rows span the height less 5, with the largest value
// on top. Loops that draw call SetUp again for each case, since GoogleTest runs it only once per
// test.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
// Pure green has the same bytes in RGB and BGR order, so lit() can compare with (0, 255, 0)
// directly.
const unsigned int LINE = 0x00FF00;

bool lit(const cv::Mat& image, int x, int y) {
    return image.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 255, 0);
}

// Whether anything is drawn in columns [from, to).
bool anyIn(const cv::Mat& image, int from, int to) {
    // countNonZero accepts one channel only, so the three colour channels are laid side by side
    // first.
    return cv::countNonZero(image.colRange(from, to).reshape(1)) > 0;
}

}  // namespace

TEST_F(KitTest, SparklinePointsLandWhereTheWorkedExamplesSay) {
    struct Case {
        std::vector<double> values;
        cv::Rect rect;
        std::vector<cv::Point> on, off;
        int blankFrom;  // the chart ends a step short of the right edge
    };
    // Second case: the step is 90 / 3 = 30, giving columns 10, 40 and 70. The rows span 45 - 5 =
    // 40, so 1 lands on 20 + 40 = 60, 3 on 20 and 2 halfway on 40. The off points are direct
    // neighbours, so a shift of one pixel fails.
    const std::vector<Case> cases = {
        {{0, 10}, {0, 0, 100, 50}, {{0, 45}, {50, 0}}, {{0, 44}, {0, 46}, {51, 0}}, 51},
        {{1, 3, 2},
         {10, 20, 90, 45},
         {{10, 60}, {40, 20}, {70, 40}},
         {{9, 60}, {40, 19}, {71, 40}, {10, 61}},
         71},
        // Only the distance from the smallest value counts.
        {{-10, -30, -20},
         {10, 20, 90, 45},
         {{10, 20}, {40, 60}, {70, 40}},
         {{10, 19}, {40, 61}, {71, 40}},
         71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.size() << " values in " << c.rect);
        SetUp();
        sparkline(image, c.values, c.rect.x, c.rect.y, c.rect.width, c.rect.height, LINE);
        for (const cv::Point& p : c.on) EXPECT_TRUE(lit(image, p.x, p.y)) << p;
        for (const cv::Point& p : c.off) EXPECT_FALSE(lit(image, p.x, p.y)) << p;
        EXPECT_FALSE(anyIn(image, c.blankFrom, image.cols));
    }
}

TEST_F(KitTest, SparklineNegativeValuesScaleLikeTheirShiftedCopies) {
    // Cloned before anything is drawn, so both pictures start equal. The second series is the
    // first plus 31.
    cv::Mat shifted = image.clone();
    sparkline(image, {-10, -30, -20, -25}, 10, 20, 90, 45, LINE);
    sparkline(shifted, {21, 1, 11, 6}, 10, 20, 90, 45, LINE);
    // Without this, two blank pictures would pass the comparison below.
    EXPECT_TRUE(anyIn(image, 0, image.cols));
    EXPECT_EQ(cv::norm(image, shifted, cv::NORM_INF), 0);
}

TEST_F(KitTest, SparklinePointsAreSpacedByRepeatedAddition) {
    // 100 values over 10 columns: ten additions of 0.1 give 0.9999999999999999, so the peak
    // at index 10 stands on column 0, where 10 x 0.1 would put it on column 1.
    std::vector<double> values(100, 0.0);
    // All other values are 0 and lie on row 45, so only this peak reaches row 0.
    values[10] = 1;
    sparkline(image, values, 0, 0, 10, 50, LINE);
    EXPECT_TRUE(lit(image, 0, 0));
    EXPECT_FALSE(lit(image, 1, 0));
}

TEST_F(KitTest, SparklineMessagesAreTextAtTheCornerAndReportTheWholeRectangle) {
    struct Case {
        std::vector<double> values;
        const char* message;
    };
    const Case cases[] = {{{}, "No data."}, {{42}, "Insufficient data points."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SetUp();
        cv::Mat expected = image.clone();
        text(expected, 12, 30, c.message, 0.4, 0xCECECE);

        beginRow(image, 12, 30, -1, -1, 5);
        sparkline(c.values, 150, 60, LINE);
        // Read before endRow(), while the row is still the top block. The pen moves by the full
        // width plus the row's padding of 5, however short the message is.
        EXPECT_EQ(internal::topBlock().pen, cv::Point(12 + 150 + 5, 30));
        EXPECT_EQ(internal::topBlock().content.height, 60);
        endRow();
        EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
    }
}

TEST_F(KitTest, SparklineBlockFormDrawsAtThePenAndTheImageFormLeavesTheBlockAlone) {
    beginColumn(image, 0, 0, -1, -1, 0);
    space(10);
    sparkline({0, 10}, 100, 50, LINE);  // at the pen (0, 10)
    EXPECT_EQ(internal::topBlock().pen, cv::Point(0, 10 + 50));
    EXPECT_TRUE(lit(image, 0, 10 + 45));
    EXPECT_TRUE(lit(image, 50, 10));

    sparkline(image, {0, 10}, 100, 40, 60, 30, LINE);
    EXPECT_EQ(internal::topBlock().pen, cv::Point(0, 60));
    // The smallest value stands at 30 - 5 = 25 rows below the top of the rectangle.
    EXPECT_TRUE(lit(image, 100, 40 + 25));
    endColumn();
}

TEST_F(KitTest, SparklineFindsTheBoundsOfTheFiniteValues) {
    struct Case {
        std::vector<double> values;
        double smallest, largest;
    };
    const std::vector<Case> cases = {
        {{3, -1, 7, 7}, -1, 7}, {{4, 4}, 4, 4},       {{NaN, 2, 5}, 2, 5},
        {{INF, 2}, 2, 2},       {{2, -INF, 1}, 1, 2}, {{5, NaN, INF, -2}, -2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        double smallest = 0;
        double largest = 0;
        internal::findMinMax(c.values, &smallest, &largest);
        EXPECT_EQ(smallest, c.smallest);
        EXPECT_EQ(largest, c.largest);
    }
    double smallest = 0;
    double largest = 0;
    internal::findMinMax({NaN, INF}, &smallest, &largest);  // none finite: the first value
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(smallest));
    EXPECT_TRUE(std::isnan(largest));
}

// Series without an ordinary scale: each must end, draw nothing outside the image it is
// given, and draw what the header says.
TEST_F(KitTest, SparklineLimitsEndAndLeaveTheImageIntact) {
    struct Case {
        const char* name;
        std::vector<double> values;
        cv::Rect rect;
        // Empty where only ending and staying inside the image are checked.
        std::function<void(const cv::Mat&)> picture;
    };
    const cv::Rect R(0, 0, 100, 50);
    const auto nothing = [](const cv::Mat& img) { EXPECT_FALSE(anyIn(img, 0, img.cols)); };
    const auto levelLine = [](const cv::Mat& img) {
        // Halfway between row 0 (largest) and row 45 (smallest): 22.5, truncated.
        EXPECT_TRUE(lit(img, 0, 22));
        // The step is 100 / 3, so the third and last point is at 66.67, truncated to 66.
        EXPECT_TRUE(lit(img, 66, 22));
        EXPECT_FALSE(lit(img, 67, 22));
        EXPECT_FALSE(anyIn(img.rowRange(0, 22), 0, img.cols));
        EXPECT_FALSE(anyIn(img.rowRange(23, img.rows), 0, img.cols));
    };
    // Four values stand on columns 0, 25, 50 and 75. The NaN at 25 removes the segments on both
    // sides of it, which leaves only the one from 10 (row 0) to 0 (row 45).
    const auto fromColumn50 = [](const cv::Mat& img) {
        EXPECT_FALSE(anyIn(img, 0, 50));
        EXPECT_TRUE(lit(img, 50, 0));
        EXPECT_TRUE(lit(img, 75, 45));
    };
    // The infinite first value takes its segment with it and does not count for the bounds, so 0
    // and 10 still span rows 45 to 0.
    const auto fromColumn33 = [](const cv::Mat& img) {
        EXPECT_FALSE(anyIn(img, 0, 33));
        EXPECT_TRUE(lit(img, 33, 45));
        EXPECT_TRUE(lit(img, 66, 0));
    };
    // In the widest range, largest minus smallest overflows a double to infinity.
    const std::vector<Case> cases = {
        {"all values equal: a level line", {5, 5, 5}, R, levelLine},
        {"a NaN leaves out its two segments", {0, NaN, 10, 0}, R, fromColumn50},
        {"infinity", {INF, 0, 10}, R, fromColumn33},
        {"minus infinity", {-INF, 0, 10}, R, fromColumn33},
        {"nothing finite", {NaN, INF, -INF, NaN}, R, nothing},
        {"the widest range", {-DBL_MAX, DBL_MAX, 0}, R, nullptr},
        {"a million values", std::vector<double>(1000000, 1.5), R, nullptr},
        {"negative width", {0, 10, 5}, {150, 0, -100, 50}, nullptr},
        {"height below 5", {0, 10, 5}, {0, 10, 100, 2}, nullptr},
        {"past the image's edges", {0, 10, 5}, {-40, -30, 400, 300}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GuardedView view;
        sparkline(view.target, c.values, c.rect.x, c.rect.y, c.rect.width, c.rect.height, LINE);
        EXPECT_TRUE(view.untouchedOutside());
        if (c.picture) c.picture(view.target);
    }
}

TEST_F(KitTest, SparklineDrawingCopesWithWhatOnlyItCanBeGiven) {
    // Bounds that do not hold the values stay on the edge rows; fewer than two values draw
    // nothing.
    tirn_block_t& block = internal::screenOn(image);
    render::sparkline(block, {-1e300, 1e300}, cv::Rect(0, 0, 100, 50), 0, 1, LINE);
    EXPECT_TRUE(lit(image, 0, 45));
    EXPECT_TRUE(lit(image, 50, 0));
    image.setTo(0);
    // With no usable range, both points go to the middle row, 45 / 2 truncated to 22, like a
    // series of equal values.
    render::sparkline(block, {1, 2}, cv::Rect(0, 0, 100, 50), 5, -5, LINE);  // reversed: no range
    EXPECT_TRUE(lit(image, 0, 22));
    EXPECT_TRUE(lit(image, 50, 22));
    image.setTo(0);
    // The messages for short series do not come from this function, so the image must stay black
    // after both calls.
    render::sparkline(block, {}, cv::Rect(0, 0, 100, 50), 0, 1, LINE);
    render::sparkline(block, {7}, cv::Rect(0, 0, 100, 50), 0, 1, LINE);
    EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0);
}
