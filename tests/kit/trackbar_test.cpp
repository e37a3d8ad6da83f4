// The trackbar's behaviour: the mapping from cursor to value, snapping, the caller's types,
// the size report, and the limits that must neither hang nor fail.

#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

const long double NaN = std::numeric_limits<long double>::quiet_NaN();
const long double INF = std::numeric_limits<long double>::infinity();

class TrackbarTest : public KitTest {
  protected:
    // One frame of the program's kind of trackbar, in a column at (0, 0), 128 wide: 14 pixels
    // of margin, then columns 14 to 114 for the range.
    template <typename T>
    bool frame(T* value, T min, T max, int width = 128, unsigned int options = 0, T step = 1) {
        beginColumn(image, 0, 0);
        const bool changed = trackbar(width, value, min, max, 1, "%.1Lf", options, step);
        endColumn();
        return changed;
    }
};

}  // namespace

TEST_F(TrackbarTest, AHeldButtonOverTheBarSetsTheValueOfTheCursorsColumn) {
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        int entry, expected;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"middle of the range", [](KitTest& t) { t.press(64, 10); }, 30, 50, true},
        {"left margin pins min", [](KitTest& t) { t.press(5, 10); }, 30, 0, true},
        {"left edge is inside", [](KitTest& t) { t.press(0, 10); }, 30, 0, true},
        {"right margin pins max", [](KitTest& t) { t.press(120, 10); }, 30, 100, true},
        {"last column", [](KitTest& t) { t.press(127, 44); }, 30, 100, true},
        {"top row", [](KitTest& t) { t.press(64, 0); }, 30, 50, true},
        {"any button", [](KitTest& t) { t.press(64, 10, cv::EVENT_RBUTTONDOWN); }, 30, 50, true},
        {"row 45 is below it", [](KitTest& t) { t.press(64, 45); }, 30, 30, false},
        {"column 128 is past it", [](KitTest& t) { t.press(128, 10); }, 30, 30, false},
        {"hovering", [](KitTest& t) { t.move(64, 10); }, 30, 30, false},
        {"a press and release before the frame",
         [](KitTest& t) {
             t.press(64, 10);
             t.release(64, 10);
         },
         30, 50, true},
        {"a press that began elsewhere",
         [](KitTest& t) {
             t.press(150, 80);
             t.endFrame();
             t.move(64, 10);
         },
         30, 50, true},
        {"the value it already has", [](KitTest& t) { t.press(64, 10); }, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.events(*this);
        int value = c.entry;
        EXPECT_EQ(frame(&value, 0, 100), c.changed);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(TrackbarTest, LeavingTheBarWithTheButtonDownKeepsTheLastValue) {
    int value = 0;
    press(64, 10);
    EXPECT_TRUE(frame(&value, 0, 100));
    endFrame();
    move(100, 60);
    EXPECT_FALSE(frame(&value, 0, 100));
    EXPECT_EQ(value, 50);
}

TEST_F(TrackbarTest, AnIntegerTruncatesTowardZeroAndAStillCursorChangesItInTheFirstFrameOnly) {
    // 1000 columns of range: the cursor picks tenths, 10.7 or -2.9, which the int truncates.
    // Held still there, the caller's int changes once; later frames report no change, so a
    // program does not act on the same position again and again.
    struct Case {
        int min, max, cx, entry, expected;
    };
    const Case cases[] = {{0, 100, 14 + 107, 50, 10}, {-10, 0, 14 + 710, -7, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SetUp();
        press(c.cx, 10);
        int value = c.entry;
        for (int f = 0; f < 3; f++) {
            SCOPED_TRACE(f);
            EXPECT_EQ(frame(&value, c.min, c.max, 1028), f == 0);
            EXPECT_EQ(value, c.expected);
            endFrame();
        }
    }
}

TEST_F(TrackbarTest, SnappingRoundsTheStepCountToNearestWithTiesToEven) {
    struct Case {
        int max, step, cx, expected;
    };
    const Case cases[] = {
        {10, 4, 120, 8},   // 2.5 steps: down to 2
        {7, 2, 120, 8},    // 3.5 steps: up to 4, past max
        {10, 6, 120, 12},  // 1.67 steps: 2, past max
        {10, 4, 64, 4},    // 1.25 steps
        {10, 0, 120, 10},  // no snapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " step " << c.step);
        SetUp();
        press(c.cx, 10);
        int value = -1;
        EXPECT_TRUE(frame(&value, 0, c.max, 128, TRACKBAR_SNAP_TO_STEP, c.step));
        EXPECT_EQ(value, c.expected);
    }
    SetUp();
    press(120, 10);
    int value = -1;
    frame(&value, 0, 10, 128, 0, 4);  // the step alone does not snap
    EXPECT_EQ(value, 10);
}

TEST_F(TrackbarTest, ADragShowsInTheNextFrame) {
    // The handle face's fill, 0x525252 while hovered, stands on the handle's two middle columns.
    const auto handleAt = [this](int px) {
        return image.at<cv::Vec3b>(25, px) == cv::Vec3b(0x52, 0x52, 0x52) &&
               image.at<cv::Vec3b>(25, px - 1) == cv::Vec3b(0x52, 0x52, 0x52);
    };
    int value = 0;
    press(64, 10);
    frame(&value, 0, 100);
    EXPECT_EQ(value, 50);
    EXPECT_TRUE(handleAt(14));
    EXPECT_FALSE(handleAt(64));
    endFrame();

    image.setTo(0);
    frame(&value, 0, 100);
    EXPECT_TRUE(handleAt(64));
    EXPECT_FALSE(handleAt(14));
}

TEST_F(TrackbarTest, ReportsItsWidthAnd45WithEveryOptionCombination) {
    for (unsigned int options = 0; options < 64; options++) {
        SCOPED_TRACE(options);
        int value = 3;
        beginColumn(image, 5, 7, -1, -1, 2);
        trackbar(90, &value, 0, 10, 2, "%.0Lf", options, 1);
        EXPECT_EQ(internal::topBlock().pen, cv::Point(5, 7 + 45 + 2));
        EXPECT_EQ(internal::topBlock().content.width, 90);
        beginRow(-1, -1, 4);
        trackbar(90, &value, 0, 10, 2, "%.0Lf", options, 1);
        EXPECT_EQ(internal::topBlock().pen, cv::Point(5 + 90 + 4, 7 + 45 + 2));
        EXPECT_EQ(internal::topBlock().content.height, 45);
        endRow();
        endColumn();
    }
}

TEST_F(TrackbarTest, TheImageFormDrawsAtItsPositionAndLeavesOpenBlocksAlone) {
    int value = 0;
    beginRow(image, 3, 4);
    press(20 + 64, 30 + 10);
    EXPECT_TRUE(trackbar(image, 20, 30, 128, &value, 0, 100));
    EXPECT_EQ(value, 50);
    EXPECT_EQ(internal::topBlock().pen, cv::Point(3, 4));
    // The groove runs on row y + 27 to x + 112, the last column inside the bar's outline.
    EXPECT_EQ(image.at<cv::Vec3b>(30 + 27, 20 + 100), cv::Vec3b(14, 14, 14));
    EXPECT_EQ(image.at<cv::Vec3b>(30 + 27, 20 + 112), cv::Vec3b(14, 14, 14));
    EXPECT_NE(image.at<cv::Vec3b>(30 + 27, 20 + 113), cv::Vec3b(14, 14, 14));
    endRow();
}

template <typename T>
class TrackbarTypeTest : public TrackbarTest {};

// Each type with what it stores of the value 10.7.
template <typename T>
T storedOf107();
template <>
int storedOf107<int>() {
    return 10;
}
template <>
unsigned storedOf107<unsigned>() {
    return 10u;
}
template <>
float storedOf107<float>() {
    return 10.7f;
}
template <>
double storedOf107<double>() {
    return 10.7;
}

using ValueTypes = ::testing::Types<int, unsigned, float, double>;
TYPED_TEST_SUITE(TrackbarTypeTest, ValueTypes);

TYPED_TEST(TrackbarTypeTest, TheCallersTypeKeepsWhatItCanOfTheValue) {
    TypeParam value = 0;
    this->press(64, 10);
    EXPECT_TRUE(this->frame(&value, TypeParam(0), TypeParam(100)));
    EXPECT_EQ(value, TypeParam(50));

    this->SetUp();
    this->press(14 + 107, 10);
    this->frame(&value, TypeParam(0), TypeParam(100), 1028);
    EXPECT_EQ(value, storedOf107<TypeParam>());
}

TEST_F(TrackbarTest, AnIntegerStopsAtTheEndOfItsRangeInsteadOfOverflowing) {
    // Snapping passes max by less than half a step; at the top of the type there is no room.
    press(120, 10);  // right margin
    int i = 0;
    EXPECT_TRUE(frame(&i, 0, INT_MAX, 128, TRACKBAR_SNAP_TO_STEP, 1200000000));
    EXPECT_EQ(i, INT_MAX);
    long long ll = 0;
    frame(&ll, 0LL, LLONG_MAX, 128, TRACKBAR_SNAP_TO_STEP, 6000000000000000000LL);
    EXPECT_EQ(ll, LLONG_MAX);
    std::int8_t small = 0;
    frame<std::int8_t>(&small, 0, 127, 128, TRACKBAR_SNAP_TO_STEP, 80);
    EXPECT_EQ(small, 127);
    // A reversed range ending at 0 snaps to -2: an unsigned stays at 0 instead of wrapping.
    unsigned u = 5;
    frame(&u, 10u, 0u, 128, TRACKBAR_SNAP_TO_STEP, 6u);
    EXPECT_EQ(u, 0u);
}

// Every limit left to the kit: each case must end, draw nothing outside the image it is
// given, and leave the value as the header says.
TEST_F(TrackbarTest, LimitsEndAndLeaveTheImageIntact) {
    struct Case {
        const char* name;
        int width;
        long double min, max, step;
        int segments;
        unsigned int options;
        long double entry;
        int cx;  // cursor column, held, on row 10 of the trackbar; -1: no button
        long double expected;
        bool changed;
        std::function<void(const cv::Mat&)> picture;  // what must be drawn
        std::string format = "%.1Lf";
    };
    const unsigned int SNAP = TRACKBAR_SNAP_TO_STEP;
    const cv::Vec3b MARK(0x51, 0x51, 0x51);
    const cv::Vec3b FILL(0x29, 0x29, 0x29);
    // The trackbar stands at (10, 20) of the image: the range covers columns 24 to 124 and the
    // ticks rows 39 to 42, the marks rows 34 to 42.
    const auto untouched = [](const cv::Mat& img) {
        EXPECT_EQ(cv::countNonZero(img.reshape(1)), 0);
    };
    const auto noTicks = [&](const cv::Mat& img) {
        for (int x = 25; x < 124; x++) {
            if (img.at<cv::Vec3b>(44, x) != FILL) continue;  // the handle stands there
            ASSERT_NE(img.at<cv::Vec3b>(40, x), MARK) << x;
        }
    };
    const auto tickOnEveryColumn = [&](const cv::Mat& img) {
        for (int x = 24; x <= 118; x++) ASSERT_EQ(img.at<cv::Vec3b>(40, x), MARK) << x;
    };
    const auto asOneSegmentPerColumn = [](const cv::Mat& img) {
        cv::Mat reference = cv::Mat::zeros(img.size(), img.type());
        internal::TrackbarParams params;
        params.max = 100;
        params.segments = 100;
        params.options = TRACKBAR_NO_STEPS;
        params.format = "%.1Lf";
        render::trackbar(internal::screenOn(reference), MOUSE_OUTSIDE, cv::Rect(10, 20, 128, 45),
                         100, params);
        EXPECT_EQ(cv::norm(img, reference, cv::NORM_INF), 0);
    };
    const auto endMarksOnly = [&](const cv::Mat& img) {
        for (int x = 20; x < 130; x++) {
            ASSERT_EQ(img.at<cv::Vec3b>(36, x) == MARK, x == 24 || x == 124) << x;
        }
    };
    const auto endMarksAtTheLeft = [&](const cv::Mat& img) {
        for (int x = 20; x < 130; x++) ASSERT_EQ(img.at<cv::Vec3b>(36, x) == MARK, x == 24) << x;
    };
    const auto handleAtTheLeft = [&](const cv::Mat& img) {
        EXPECT_NEAR(img.at<cv::Vec3b>(45, 24)[0], 0x42, 5);  // the face's fill
        EXPECT_EQ(img.at<cv::Vec3b>(45, 120), FILL);
    };
    const long double ulpAbove1 = std::nextafter(1.0L, 2.0L);

    std::vector<Case> cases = {
        {"width 28", 28, 0, 100, 1, 1, 0, 30, 10 + 14, 30, false, untouched},
        {"width 0", 0, 0, 100, 1, 1, 0, 30, 10, 30, false, untouched},
        {"negative width", -40, 0, 100, 1, 1, 0, 30, 0, 30, false, untouched},
        {"width 29: one column", 29, 0, 100, 1, 1, 0, 30, 10 + 14, 0, true, nullptr},
        {"max == min, dragged", 128, 50, 50, 1, 1, 0, 30, 74, 50, true, endMarksAtTheLeft},
        {"max == min, a value above", 128, 50, 50, 1, 1, 0, 80, -1, 80, false, handleAtTheLeft},
        {"max == min, snapping", 128, 50, 50, 1, 1, SNAP, 50, -1, 50, false, endMarksAtTheLeft},
        {"max < min: reversed", 128, 100, 0, 1, 4, 0, 30, 74, 50, true, endMarksOnly},
        {"max < min, a quarter in", 128, 100, 0, 1, 4, 0, 30, 49, 75, true, endMarksOnly},
        {"NaN value", 128, 0, 100, 1, 1, 0, NaN, -1, NaN, true, nullptr},
        {"NaN value, dragged", 128, 0, 100, 1, 1, 0, NaN, 74, 50, true, nullptr},
        {"NaN min", 128, NaN, 100, 1, 1, 0, 30, 74, NaN, true, noTicks},
        {"NaN max", 128, 0, NaN, 1, 1, 0, 30, 74, NaN, true, noTicks},
        {"NaN step, snapping", 128, 0, 100, NaN, 1, SNAP, 30, 74, 50, true, noTicks},
        {"infinite step, snapping", 128, 0, 100, INF, 1, SNAP, 30, 74, 50, true, nullptr},
        {"step 0, snapping, ticks drawn", 128, 0, 100, 0, 1, SNAP, 30, 74, 50, true, noTicks},
        {"negative step snaps by its size", 128, 0, 10, -4, 1, SNAP, 30, 130, 8, true, noTicks},
        {"tiny step: a tick per column", 128, 0, 100, 1e-9L, 1, SNAP, 100, -1, 100, false,
         tickOnEveryColumn},
        {"tiny step against a huge min", 128, 1e20L, 1e20L + 1e6L, 1e-10L, 1, SNAP, 1e20L + 1e6L,
         -1, 1e20L + 1e6L, false, tickOnEveryColumn},
        {"snap count past an int", 128, 0, 6442450945.0L, 1, 1, SNAP, 0, 74, 3221225472.0L, true,
         nullptr},
        {"a range of one unit in the last place", 128, 1, ulpAbove1, 1, 1, 0, 1, -1, 1, false,
         nullptr},
        {"infinite range", 128, -INF, INF, 1, 1, SNAP, 30, 74, NaN, true, nullptr},
        {"more segments than columns", 128, 0, 100, 1, INT_MAX, TRACKBAR_NO_STEPS, 100, -1, 100,
         false, asOneSegmentPerColumn},
    };
    const auto cutAt1023 = [](const cv::Mat&) { EXPECT_EQ(std::strlen(internal::gBuffer), 1023u); };
    cases.push_back({"label longer than the buffer", 128, 0, 100, 1, 1, 0, 30, -1, 30, false,
                     cutAt1023, std::string(2000, 'x') + "%.1Lf"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GuardedView view;
        if (c.cx >= 0) press(c.cx, 30);

        internal::TrackbarParams params;
        params.min = c.min;
        params.max = c.max;
        params.step = c.step;
        params.segments = c.segments;
        params.options = c.options;
        params.format = c.format;
        long double value = c.entry;
        EXPECT_EQ(
            internal::trackbar(internal::screenOn(view.target), 10, 20, c.width, &value, params),
            c.changed);

        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, c.expected);
        }
        EXPECT_TRUE(view.untouchedOutside());
        if (c.picture) c.picture(view.target);
    }
}

// The format is handed one long double: only a format that takes exactly that is used, and
// anything else is refused (code 9) before a thing is drawn. A refused one here would read
// an argument that is not there, or read the value as another type.
TEST_F(TrackbarTest, AFormatMustTakeExactlyOneLongDouble) {
    struct Accepted {
        const char* format;
        const char* text;  // the value 42.5 as the handle's label shows it
    };
    const Accepted accepted[] = {
        {"%.1Lf", "42.5"},
        {"%.0Lf", "42"},
        {"%Lf", "42.500000"},
        {"%LF", "42.500000"},
        {"%.2Le", "4.25e+01"},
        {"%.2LE", "4.25E+01"},
        {"%Lg", "42.5"},
        {"%LG", "42.5"},
        {"%La", "0xa.ap+2"},
        {"%LA", "0XA.AP+2"},
        {"%.Lf", "42"},
        {"%.2Lf %%", "42.50 %"},
        {"%%%.0Lf%%", "%42%"},
        {"gain %+.1Lf dB", "gain +42.5 dB"},
        {"%-7.1Lf|", "42.5   |"},
        {"% 08.2Lf", " 0042.50"},
        {"%#.0Lf", "42."},
        {"%9999.1Lf", nullptr},  // 4 digits of width: cut at the buffer's end
    };
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.format);
        SetUp();
        setFatalHandler(throwKitError);
        long double value = 42.5;
        EXPECT_NO_THROW(trackbar(image, 0, 0, 150, &value, 0.0L, 100.0L, 1, c.format));
        if (c.text != nullptr) {
            EXPECT_STREQ(internal::gBuffer, c.text);
        }
    }

    const char* const refused[] = {
        "%d",       "%s",      "%f",       "%lf",       "%Ld",   "%Lx",    "%Lf %Lf", "",
        "no value", "%*Lf",    "%.*Lf",    "%1$Lf",     "%n%Lf", "%'Lf",   "%hhLf",   "%LLf",
        "%Lf%",     "50% %Lf", "%10000Lf", "%.10000Lf", "%L",    "%-+ #0", "%Lf%c",
    };
    for (const char* format : refused) {
        SCOPED_TRACE(format);
        SetUp();
        setFatalHandler(throwKitError);
        long double value = 42.5;
        internal::gBuffer[0] = '\0';
        try {
            trackbar(image, 0, 0, 150, &value, 0.0L, 100.0L, 1, format);
            ADD_FAILURE() << "accepted";
        } catch (const KitError& e) {
            EXPECT_EQ(e.code, 9);
            EXPECT_THAT(e.message, testing::HasSubstr("\"" + std::string(format) + "\""));
        }
        EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0) << "drawn before the refusal";
        EXPECT_STREQ(internal::gBuffer, "");
    }
}

// An integer trackbar also takes the conversions of an int that a user writes, and shows
// whole numbers unless told otherwise; its old long double formats keep working.
TEST_F(TrackbarTest, AnIntegerTrackbarTakesIntConversionsAndShowsWholeNumbersByDefault) {
    struct Case {
        const char* format;
        long long value;
        const char* text;  // the handle's label
    };
    // clang-format off
    const Case cases[] = {
        {nullptr, 7, "7"},
        {"%d px", 7, "7 px"},
        {"%+05i", -7, "-0007"},
        {"%d%%", 100, "100%"},
        {"%.1Lf", 7, "7.0"},
        {"%d", 9000000000000000000LL, "9000000000000000000"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format == nullptr ? "(default)" : c.format);
        SetUp();
        setFatalHandler(throwKitError);
        long long value = c.value;
        EXPECT_NO_THROW(trackbar(image, 0, 0, 150, &value, -100LL, c.value, 1, c.format));
        EXPECT_STREQ(internal::gBuffer, c.text);
    }

    // The default's segment labels are whole numbers too: 3.33 shows as 3, as "%d" shows it.
    const auto drawn = [](const char* format) {
        cv::Mat picture = cv::Mat::zeros(60, 200, CV_8UC3);
        int value = 4;
        trackbar(picture, 0, 0, 200, &value, 0, 10, 3, format);
        return picture;
    };
    EXPECT_TRUE(samePicture(drawn(nullptr), drawn("%d")));
    EXPECT_FALSE(samePicture(drawn(nullptr), drawn("%.1Lf")));
    double fraction = 4;
    cv::Mat fractional = cv::Mat::zeros(60, 200, CV_8UC3);
    trackbar(fractional, 0, 0, 200, &fraction, 0.0, 10.0, 3);
    EXPECT_TRUE(samePicture(fractional, drawn("%.1Lf")));  // a double keeps "%.1Lf"

    for (const char* format : {"%x", "%u", "%ld", "%lld", "%d %d", "%d %Lf", "%s", "%*d"}) {
        SCOPED_TRACE(format);
        SetUp();
        setFatalHandler(throwKitError);
        int value = 3;
        try {
            trackbar(image, 0, 0, 150, &value, 0, 10, 1, format);
            ADD_FAILURE() << "accepted";
        } catch (const KitError& e) {
            EXPECT_EQ(e.code, 9);
            EXPECT_THAT(e.message, testing::HasSubstr("%d or %i on an integer trackbar"));
        }
        EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0) << "drawn before the refusal";
    }
}
