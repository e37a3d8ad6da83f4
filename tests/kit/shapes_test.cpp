// Colours, windows, rectangles and images: pixels from their tables and their size reports.

#include "kit_fixture.hpp"

#include <climits>
#include <functional>
#include <vector>

using namespace tirn;

// The fourth value is the alpha a four-channel image gets: opaque, whatever the top byte.
TEST(ColourTest, TheBytesGoToBlueGreenRedAndAnOpaqueAlpha) {
    struct Case {
        unsigned int color;
        cv::Scalar scalar;
    };
    const Case cases[] = {{0xFF0000, {0, 0, 255, 255}},
                          {0xD00000FF, {255, 0, 0, 255}},
                          {0x12345678, {0x78, 0x56, 0x34, 255}},
                          {0xFFFFFFFF, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        EXPECT_EQ(internal::hexToScalar(c.color), c.scalar);
    }
}

TEST_F(KitTest, AWindowIsDrawnAsItsTableSays) {
    struct Case {
        int height;
        bool body;
    };
    // 20 or less: the body rectangles have no positive area, so only the title bar shows.
    const Case cases[] = {{100, true}, {20, false}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        SetUp();
        image = cv::Mat::zeros(130, 230, CV_8UC3);
        window(image, 10, 10, 200, c.height, "Settings");

        cv::Mat expected = cv::Mat::zeros(image.size(), image.type());
        cv::rectangle(expected, cv::Rect(10, 10, 200, 20), cv::Scalar(74, 74, 74), 1, cv::LINE_8);
        cv::rectangle(expected, cv::Rect(11, 11, 198, 18), cv::Scalar(33, 33, 33), cv::FILLED);
        putReferenceText(expected, "Settings", cv::Point(16, 23), 0.4, cv::Scalar(206, 206, 206));
        if (c.body) {
            cv::rectangle(expected, cv::Rect(10, 30, 200, 80), cv::Scalar(74, 74, 74), 1);
            cv::rectangle(expected, cv::Rect(11, 31, 198, 78), cv::Scalar(49, 49, 49), cv::FILLED);
        }
        EXPECT_TRUE(samePicture(image, expected));

        // The title bar's last row, and the row below it that only a body would draw.
        EXPECT_EQ(pixel(image, 10, 29), grey(74));
        EXPECT_EQ(pixel(image, 10, 30), c.body ? grey(74) : grey(0));
        EXPECT_EQ(pixel(image, 208, 108), c.body ? grey(49) : grey(0));
        EXPECT_EQ(pixel(image, 210, 110), grey(0));
        EXPECT_EQ(internal::gScreen.content.height, c.height);
    }
}

TEST_F(KitTest, AWindowInAColumnReportsItsWholeSize) {
    beginColumn(image, 5, 5, -1, -1, 4);
    window(120, 20, "Folded");
    EXPECT_EQ(internal::topBlock().pen, cv::Point(5, 29));
    window(150, 60, "Open");
    EXPECT_EQ(internal::topBlock().pen, cv::Point(5, 93));
    EXPECT_EQ(internal::topBlock().content.width, 150);
    endColumn();
    EXPECT_EQ(pixel(image, 5, 29), grey(74));  // the second window starts at the pen
}

namespace {

const cv::Vec3b BACKGROUND(10, 10, 10);

}  // namespace

TEST_F(KitTest, TheFillsTopByteIsItsTransparency) {
    struct Case {
        const char* name;
        unsigned int fill;
        cv::Vec3b inside;
    };
    const Case cases[] = {
        {"top byte 0: opaque", 0x00204060, {0x60, 0x40, 0x20}},
        {"written 0xRRGGBB: opaque", 0x204060, {0x60, 0x40, 0x20}},
        {"top byte 0xFF: no fill", 0xFF204060, BACKGROUND},
        // 10 x 208/255 + 255 x 47/255 = 55.2 in blue, 10 x 208/255 = 8.2 in green and red.
        {"top byte 0xD0: the selection box", 0xD00000FF, {55, 8, 8}},
        {"top byte 0x80: half", 0x80FFFFFF, {132, 132, 132}},
    };
    const cv::Rect area(20, 10, 40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        image.setTo(BACKGROUND);
        rect(image, area.x, area.y, area.width, area.height, 0xC8C8C8, c.fill);

        // Two pixels in, clear of the anti-aliased border; two out, clear of its fringe.
        EXPECT_EQ(pixel(image, 22, 12), c.inside);
        EXPECT_EQ(pixel(image, 40, 25), c.inside);
        EXPECT_EQ(pixel(image, 57, 37), c.inside);
        EXPECT_EQ(pixel(image, 18, 8), BACKGROUND);
        EXPECT_EQ(pixel(image, 61, 41), BACKGROUND);
        EXPECT_NE(pixel(image, 40, 10), c.inside);  // the border, whatever the fill
        EXPECT_EQ(internal::gScreen.pen.x, 40);
        EXPECT_EQ(internal::gScreen.content.height, 30);
    }
}

TEST_F(KitTest, TheBorderIsDrawnLastAndAntiAliased) {
    struct Case {
        const char* name;
        unsigned int fill;
    };
    const Case cases[] = {{"opaque", 0x00204060}, {"no fill", 0xFF204060}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        rect(image, 20, 10, 40, 30, 0x00C8C8, c.fill);
        cv::Mat expected = cv::Mat::zeros(image.size(), image.type());
        if (c.fill == 0x00204060) {
            cv::rectangle(expected, cv::Rect(20, 10, 40, 30), cv::Scalar(0x60, 0x40, 0x20),
                          cv::FILLED, cv::LINE_AA);
        }
        cv::rectangle(expected, cv::Rect(20, 10, 40, 30), cv::Scalar(0xC8, 0xC8, 0), 1,
                      cv::LINE_AA);
        EXPECT_TRUE(samePicture(image, expected));
    }
}

TEST_F(KitTest, ATranslucentFillCoversOnlyTheVisiblePart) {
    struct Case {
        cv::Rect area;
        std::vector<cv::Point> blended, untouched;
    };
    const Case cases[] = {
        {{-10, -10, 30, 30}, {{0, 0}, {17, 17}}, {{22, 22}}},
        {{180, 80, 40, 40}, {{182, 82}, {199, 99}}, {{177, 77}}},
        {{300, 300, 10, 10}, {}, {{0, 0}, {199, 99}}},  // wholly outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area);
        SetUp();
        image.setTo(BACKGROUND);
        rect(image, c.area.x, c.area.y, c.area.width, c.area.height, 0xFFFFFF, 0xD00000FF);
        for (const cv::Point& p : c.blended) EXPECT_EQ(pixel(image, p.x, p.y), cv::Vec3b(55, 8, 8));
        for (const cv::Point& p : c.untouched) EXPECT_EQ(pixel(image, p.x, p.y), BACKGROUND);
    }
}

TEST_F(KitTest, ANegativeSizeGrowsTheRectangleBackFromThePen) {
    struct Case {
        int width, height;
        cv::Rect drawn;
    };
    const Case cases[] = {{-30, 10, {70, 50, 30, 10}},
                          {30, -10, {100, 40, 30, 10}},
                          {-30, -10, {70, 40, 30, 10}},
                          {30, 10, {100, 50, 30, 10}}};
    const cv::Vec3b green(0, 255, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SetUp();
        beginRow(image, 100, 50, -1, -1, 5);
        rect(c.width, c.height, 0x00FF00, 0x00FF00);
        EXPECT_EQ(internal::topBlock().pen, cv::Point(135, 50));
        EXPECT_EQ(internal::topBlock().content.height, 10);
        endRow();

        const cv::Point middle(c.drawn.x + 15, c.drawn.y + 5);
        EXPECT_EQ(pixel(image, middle.x, middle.y), green);
        // The mirror image across the pen stays empty.
        const cv::Point mirror(c.width < 0 ? middle.x + 30 : middle.x - 30,
                               c.height < 0 ? middle.y + 10 : middle.y - 10);
        EXPECT_EQ(pixel(image, mirror.x, mirror.y), grey(0));
    }
}

TEST_F(KitTest, AnImageIsCopiedOneToOneAndMustFitWhole) {
    cv::Mat target = cv::Mat::zeros(540, 640, CV_8UC3);
    cv::Mat picture(30, 40, CV_8UC3);
    cv::randu(picture, 0, 256);

    tirn::image(target, 600, 510, picture);  // exactly into the bottom-right corner
    EXPECT_TRUE(samePicture(target(cv::Rect(600, 510, 40, 30)), picture));
    EXPECT_EQ(internal::gScreen.pen.x, 40);
    EXPECT_EQ(internal::gScreen.content.height, 30);

    struct Case {
        const char* name;
        int x, y;
        cv::Mat picture;
    };
    const Case refused[] = {
        {"one row past the bottom", 600, 511, picture},
        {"ten rows past the bottom", 600, 520, picture},
        {"one column past the right", 601, 510, picture},
        {"left of the image", -1, 0, picture},
        {"sixteen bits into eight", 0, 0, cv::Mat::zeros(30, 40, CV_16UC3)},
        {"two channels into three", 0, 0, cv::Mat::zeros(30, 40, CV_8UC2)},
        // OpenCV's own test of a region would overflow on these and let the copy through.
        {"past the end of the int range", INT_MAX - 5, 0, picture},
        {"below the end of the int range", 0, INT_MAX - 5, picture},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        cv::Mat copy = c.picture;
        EXPECT_THROW(tirn::image(target, c.x, c.y, copy), cv::Exception);
    }
}

// A picture of 1, 3 or 4 channels takes the target's channels: grey is spread to colour,
// colour is made grey, an alpha is added opaque or dropped (not blended).
TEST_F(KitTest, AnImageIsConvertedToTheTargetsChannels) {
    struct Case {
        const char* name;
        cv::Mat picture, target;
        cv::Scalar expected;
    };
    const cv::Scalar bgr(30, 60, 90);
    // OpenCV's grey of (30, 60, 90): 0.114 x 30 + 0.587 x 60 + 0.299 x 90 = 65.6.
    const Case cases[] = {
        {"grey into colour", cv::Mat(4, 5, CV_8UC1, cv::Scalar(77)),
         cv::Mat::zeros(10, 10, CV_8UC3), cv::Scalar(77, 77, 77)},
        {"grey into colour with alpha", cv::Mat(4, 5, CV_8UC1, cv::Scalar(77)),
         cv::Mat::zeros(10, 10, CV_8UC4), cv::Scalar(77, 77, 77, 255)},
        {"colour with alpha into colour", cv::Mat(4, 5, CV_8UC4, cv::Scalar(30, 60, 90, 10)),
         cv::Mat::zeros(10, 10, CV_8UC3), bgr},
        {"colour into colour with alpha", cv::Mat(4, 5, CV_8UC3, bgr),
         cv::Mat::zeros(10, 10, CV_8UC4), cv::Scalar(30, 60, 90, 255)},
        {"colour into grey", cv::Mat(4, 5, CV_8UC3, bgr), cv::Mat::zeros(10, 10, CV_8UC1),
         cv::Scalar(66)},
        {"colour with alpha into grey", cv::Mat(4, 5, CV_8UC4, cv::Scalar(30, 60, 90, 0)),
         cv::Mat::zeros(10, 10, CV_8UC1), cv::Scalar(66)},
        {"float grey into float colour", cv::Mat(4, 5, CV_32FC1, cv::Scalar(0.25)),
         cv::Mat::zeros(10, 10, CV_32FC3), cv::Scalar(0.25, 0.25, 0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat target = c.target;
        tirn::image(target, 3, 2, c.picture);
        cv::Mat expected = cv::Mat::zeros(target.size(), target.type());
        expected(cv::Rect(3, 2, 5, 4)).setTo(c.expected);
        EXPECT_EQ(cv::norm(target, expected, cv::NORM_INF), 0);
    }

    // An image button's pictures are pasted the same way.
    const cv::Mat grey(10, 12, CV_8UC1, cv::Scalar(77));
    EXPECT_FALSE(button(image, 4, 4, grey, grey, grey));
    EXPECT_EQ(pixel(image, 4, 4), cv::Vec3b(77, 77, 77));
}

// Any other difference is the caller's mistake: the error says which call and which types.
TEST_F(KitTest, AnImageThatCannotBeConvertedIsRefusedByNameAndType) {
    struct Case {
        const char* name;
        std::function<void()> paste;
        std::vector<std::string> named;
    };
    const cv::Mat deep(4, 5, CV_16UC3), pair(4, 5, CV_8UC2), doubles(4, 5, CV_64FC1);
    cv::Mat doubleTarget = cv::Mat::zeros(10, 10, CV_64FC3);
    const Case cases[] = {
        {"depth", [&] { tirn::image(image, 0, 0, deep); }, {"tirn::image", "CV_16UC3", "CV_8UC3"}},
        {"two channels",
         [&] { tirn::image(image, 0, 0, pair); },
         {"tirn::image", "CV_8UC2", "CV_8UC3"}},
        {"a depth without a conversion",
         [&] { tirn::image(doubleTarget, 0, 0, doubles); },
         {"tirn::image", "CV_64FC1", "CV_64FC3"}},
        {"image button",
         [&] { button(image, 0, 0, deep, deep, deep); },
         {"tirn::button", "CV_16UC3", "CV_8UC3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat before = image.clone();
        try {
            c.paste();
            ADD_FAILURE() << "pasted";
        } catch (const cv::Exception& e) {
            for (const std::string& name : c.named) {
                EXPECT_NE(e.err.find(name), std::string::npos) << e.err << " lacks " << name;
            }
        }
        EXPECT_TRUE(samePicture(image, before));
    }
}

TEST_F(KitTest, AnEmptyImagePastesNothingWhereverAnImageCouldGo) {
    const cv::Mat before = image.clone();
    cv::Mat empty(0, 0, CV_8UC3);
    EXPECT_NO_THROW(tirn::image(image, 10, 10, empty));
    EXPECT_NO_THROW(tirn::image(image, image.cols, image.rows, empty));  // past the last pixel
    EXPECT_NO_THROW(EXPECT_FALSE(button(image, 10, 10, empty, empty, empty)));
    EXPECT_TRUE(samePicture(image, before));
    EXPECT_EQ(internal::gScreen.content.size(), cv::Size(0, 0));
    EXPECT_THROW(tirn::image(image, -1, 0, empty), cv::Exception);  // still not outside
}

TEST_F(KitTest, AnImageInAColumnStartsAtThePenAndMovesItDown) {
    cv::Mat picture(8, 12, CV_8UC3, cv::Scalar(1, 2, 3));
    beginColumn(image, 3, 4, -1, -1, 2);
    tirn::image(picture);
    tirn::image(picture);
    EXPECT_EQ(internal::topBlock().pen, cv::Point(3, 24));
    // An image placed explicitly leaves the open column's pen alone.
    tirn::image(image, 100, 50, picture);
    EXPECT_EQ(internal::topBlock().pen, cv::Point(3, 24));
    endColumn();
    EXPECT_EQ(pixel(image, 3, 4), cv::Vec3b(1, 2, 3));
    EXPECT_EQ(pixel(image, 14, 21), cv::Vec3b(1, 2, 3));
    EXPECT_EQ(pixel(image, 14, 22), grey(0));
    EXPECT_EQ(pixel(image, 3, 12), grey(0));  // the spacing between the two
    EXPECT_EQ(pixel(image, 15, 4), grey(0));
}

// A four-channel picture is drawn into as a three-channel one, and its alpha says where: the
// kit's drawing is opaque (alpha 255, blended at anti-aliased edges as the colours are), the
// rest keeps its alpha, and no colour's top byte ever reaches the alpha channel.
TEST_F(KitTest, DrawingIntoAFourChannelImageKeepsTheColoursAndMakesItsAlphaOpaque) {
    struct Case {
        const char* name;
        std::function<void(cv::Mat&)> draw;
        cv::Point opaque;  // a pixel the drawing covers whole; (-1, -1) for none
    };
    bool checked = true;
    int count = 7;
    double level = 4;
    const Case cases[] = {
        {"window", [](cv::Mat& m) { window(m, 5, 5, 100, 60, "Panel"); }, {50, 40}},
        {"opaque rect", [](cv::Mat& m) { rect(m, 20, 10, 40, 30, 0xC8C8C8, 0x204060); }, {30, 20}},
        {"rect with a top byte in its border",
         [](cv::Mat& m) { rect(m, 20, 10, 40, 30, 0xFFC8C8C8, 0xFF000000); }, {-1, -1}},
        {"button", [](cv::Mat& m) { button(m, 5, 70, 80, 25, "&Go"); }, {8, 73}},
        {"checkbox", [&](cv::Mat& m) { checkbox(m, 120, 5, "Check", &checked); }, {127, 12}},
        {"counter", [&](cv::Mat& m) { counter(m, 120, 30, &count); }, {122, 32}},
        {"text with a top byte", [](cv::Mat& m) { text(m, 120, 60, "Text", 0.4, 0xFF00FF00); },
         {-1, -1}},
        {"sparkline",
         [](cv::Mat& m) { sparkline(m, {1, 3, 2, 5}, 5, 100, 100, 30, 0x80FFFFFF); }, {-1, -1}},
        {"trackbar", [&](cv::Mat& m) { trackbar(m, 110, 90, 150, &level, 0.0, 10.0); }, {-1, -1}},
    };
    for (const Case& c : cases) {
        for (const int alpha : {0, 255}) {
            SCOPED_TRACE(testing::Message() << c.name << ", alpha " << alpha);
            SetUp();
            cv::Mat colours(160, 280, CV_8UC3, cv::Scalar::all(10));
            c.draw(colours);
            cv::Mat picture(160, 280, CV_8UC4, cv::Scalar(10, 10, 10, alpha));
            c.draw(picture);

            cv::Mat planes[4];
            cv::split(picture, planes);
            cv::Mat bgr;
            cv::merge(planes, 3, bgr);
            EXPECT_TRUE(samePicture(bgr, colours));

            // Untouched pixels keep their alpha; drawn ones get some, whole ones all of it.
            cv::Mat drawn;
            cv::inRange(colours, cv::Scalar::all(10), cv::Scalar::all(10), drawn);
            cv::bitwise_not(drawn, drawn);
            ASSERT_GT(cv::countNonZero(drawn), 0);
            cv::Mat untouchedAlpha = planes[3].clone(), drawnAlpha = planes[3].clone();
            untouchedAlpha.setTo(alpha, drawn);
            EXPECT_EQ(cv::countNonZero(untouchedAlpha != alpha), 0);
            drawnAlpha.setTo(255, ~drawn);
            EXPECT_EQ(cv::countNonZero(drawnAlpha == 0), 0) << "a drawn pixel left transparent";
            if (alpha == 255) {
                EXPECT_EQ(cv::countNonZero(planes[3] != 255), 0);
            }
            if (c.opaque.x >= 0) {
                EXPECT_EQ(planes[3].at<uchar>(c.opaque), 255);
            }
        }
    }
}

// A translucent fill is laid over the picture: where the picture is transparent, the alpha
// is the fill's own opacity, and an opaque picture stays opaque.
TEST_F(KitTest, ATranslucentFillOnAFourChannelImageAddsItsOpacityToTheAlpha) {
    struct Case {
        int alpha;
        cv::Vec4b inside;
    };
    // 0xD0 of transparency: the fill weighs 47/255, the picture 208/255 (as in three channels).
    const Case cases[] = {{0, {55, 8, 8, 47}}, {255, {55, 8, 8, 255}}, {100, {55, 8, 8, 129}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha);
        SetUp();
        cv::Mat picture(100, 200, CV_8UC4, cv::Scalar(10, 10, 10, c.alpha));
        rect(picture, 20, 10, 40, 30, 0xFFFFFF, 0xD00000FF);
        EXPECT_EQ(picture.at<cv::Vec4b>(25, 40), c.inside);
        EXPECT_EQ(picture.at<cv::Vec4b>(60, 100), cv::Vec4b(10, 10, 10, c.alpha));
    }
}
