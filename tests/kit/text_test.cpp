// Plain and formatted text: placement, size report, the button and trackbar text routines,
// and the bound of the formatting buffer.

#include "kit_fixture.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace tirn;

TEST_F(KitTest, EveryTextFormWritesWithItsBoxTopLeftAtThePointAndReportsHeightPlusOne) {
    struct Case {
        const char* name;
        std::function<void(cv::Mat&)> write;  // at (10, 20), explicitly or at a row's pen
        bool inRow;
        std::string shown;
        double scale;
        cv::Scalar color;
    };
    const cv::Scalar light(206, 206, 206);
    // clang-format off
    const std::vector<Case> cases = {
        {"text, defaults", [](cv::Mat& m) { text(m, 10, 20, "Hello"); }, false, "Hello", 0.4, light},
        {"text", [](cv::Mat& m) { text(m, 10, 20, "Hello", 0.6, 0x102030); }, false, "Hello", 0.6,
         {0x30, 0x20, 0x10}},
        {"printf, short", [](cv::Mat& m) { tirn::printf(m, 10, 20, "n=%d", 3); }, false, "n=3", 0.4,
         light},
        {"printf", [](cv::Mat& m) { tirn::printf(m, 10, 20, 0.5, 0x00FF00, "%s %.1f", "x", 2.5); },
         false, "x 2.5", 0.5, {0, 255, 0}},
        {"text at the pen", [](cv::Mat&) { text("Hello"); }, true, "Hello", 0.4, light},
        {"printf at the pen, short", [](cv::Mat&) { tirn::printf("%03d", 7); }, true, "007", 0.4,
         light},
        {"printf at the pen", [](cv::Mat&) { tirn::printf(0.7, 0xFF0000, "[%c]", 'q'); }, true,
         "[q]", 0.7, {0, 0, 255}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.inRow) beginRow(image, 10, 20, -1, -1, 5);
        c.write(image);
        const cv::Size size = referenceTextSize(c.shown, c.scale);
        tirn_block_t& reported = c.inRow ? internal::topBlock() : internal::gScreen;
        const int left = c.inRow ? 10 : 0;  // the screen block starts at 0 every frame
        EXPECT_EQ(reported.pen.x, left + size.width + (c.inRow ? 5 : 0));
        EXPECT_EQ(reported.content.height, size.height + 1);
        if (c.inRow) endRow();

        cv::Mat expected = cv::Mat::zeros(image.size(), image.type());
        putReferenceText(expected, c.shown, cv::Point(10, 20 + size.height), c.scale, c.color);
        EXPECT_TRUE(samePicture(image, expected));
    }
}

TEST_F(KitTest, FormattedTextIsCutAt1023Characters) {
    // "<" and ">" round the text: the front is kept and the end is what gets cut.
    for (size_t length : {1020, 1021, 1022, 5000}) {
        SCOPED_TRACE(length);
        const std::string longText(length, 'a');
        tirn::printf(image, 0, 0, "<%s>", longText.c_str());
        const std::string kept(internal::gBuffer);
        ASSERT_EQ(kept.size(), std::min<size_t>(length + 2, 1023));
        EXPECT_EQ(kept.front(), '<');
        EXPECT_EQ(kept.back(), length + 2 <= 1023 ? '>' : 'a');
    }
}

TEST_F(KitTest, AButtonLabelShrinksWhilePressedAndAnEmptyOneDrawsNothing) {
    struct Case {
        int state;
        double scale;
    };
    const Case cases[] = {
        {MOUSE_OUTSIDE, 0.4}, {MOUSE_HOVERING, 0.4}, {MOUSE_PRESSED, 0.39}, {MOUSE_CLICKED, 0.4}};
    tirn_block_t& block = internal::screenOn(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        image.setTo(0);
        // "Frame 123" is 71 pixels wide at 0.4 and 69 at 0.39.
        const int width =
            render::putText(block, c.state, cv::Scalar(1, 2, 250), "Frame 123", cv::Point(5, 30));
        EXPECT_EQ(width, referenceTextSize("Frame 123", c.scale).width);
        cv::Mat expected = cv::Mat::zeros(image.size(), image.type());
        putReferenceText(expected, "Frame 123", cv::Point(5, 30), c.scale, cv::Scalar(1, 2, 250));
        EXPECT_TRUE(samePicture(image, expected));

        image.setTo(0);
        EXPECT_EQ(render::putText(block, c.state, cv::Scalar(255, 255, 255), "", {5, 30}), 0);
        EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0);
    }
}

TEST_F(KitTest, CentredTextStartsHalfItsWidthLeftRoundedTowardZero) {
    tirn_block_t& block = internal::screenOn(image);
    ASSERT_EQ(referenceTextSize("Level 12", 0.3).width, 41);
    EXPECT_EQ(render::putTextCentered(block, cv::Point(100, 50), "Level 12"), 41);
    cv::Mat expected = cv::Mat::zeros(image.size(), image.type());
    putReferenceText(expected, "Level 12", cv::Point(80, 50), 0.3, cv::Scalar(206, 206, 206));
    EXPECT_TRUE(samePicture(image, expected));
}
