// Plain and formatted text: placement, size report, the button and trackbar text routines,
// and the bound of the formatting buffer.

#include "kit_fixture.hpp"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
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

// TrueType text: any Unicode text shows, measured in its font, in every kind of image; the
// Hershey font comes back unchanged; a font that cannot be loaded is refused.
namespace {

const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core

// The rectangle of the pixels that differ from black.
cv::Rect ink(const cv::Mat& picture) {
    cv::Mat grey;
    if (picture.channels() == 1) {
        grey = picture;
    } else {
        cv::extractChannel(picture, grey, 0);
    }
    return cv::boundingRect(grey);
}

cv::Mat panel() {
    cv::Mat picture = cv::Mat::zeros(130, 260, CV_8UC3);
    int count = 3;
    int level = 40;
    bool on = true;
    window(picture, 5, 5, 250, 120, "Réglages");
    beginColumn(picture, 10, 30, -1, -1, 4);
    button("Übernehmen");
    checkbox("Größe", &on);
    counter(&count);
    trackbar(200, &level, 0, 100, 2);
    endColumn();
    return picture;
}

}  // namespace

TEST_F(KitTest, ATrueTypeFontShowsAnyTextMeasuredInItsOwnFont) {
    ASSERT_TRUE(fontAvailable());
    // The Hershey font has ASCII only: two different words of other letters look the same.
    const auto written = [](const char* word) {
        cv::Mat picture = cv::Mat::zeros(40, 120, CV_8UC3);
        text(picture, 10, 10, word);
        return picture;
    };
    EXPECT_TRUE(samePicture(written("Üï"), written("Öë")));
    setFont(FONT);
    EXPECT_FALSE(samePicture(written("Üï"), written("Öë")));
    EXPECT_FALSE(samePicture(written("Да"), written("Не")));

    // Each text stays inside the size it reports, accents included, and fills most of it.
    for (const char* word : {"Ünïcödé", "Ĳssel", "Ελληνικά", "Wg"}) {
        SCOPED_TRACE(word);
        image.setTo(0);
        beginRow(image, 20, 30);
        text(word);
        const cv::Size reported(internal::topBlock().pen.x - 20,
                                internal::topBlock().content.height);
        endRow();
        const cv::Rect drawn = ink(image);
        EXPECT_GE(drawn.x, 20 - 1);
        EXPECT_LE(drawn.x + drawn.width, 20 + reported.width + 1);
        EXPECT_GE(drawn.y, 30);
        EXPECT_GT(drawn.width, reported.width * 3 / 4);
        EXPECT_GE(reported.height, 10);  // 12 pixels high at the default scale
    }

    // A button of its automatic size keeps its label inside the face, centred.
    image.setTo(0);
    beginRow(image, 0, 0);
    button("Größe");
    const cv::Size size(internal::topBlock().pen.x, internal::topBlock().content.height);
    endRow();
    cv::Mat label;
    cv::inRange(image, cv::Scalar(100, 100, 100), cv::Scalar(255, 255, 255), label);
    const cv::Rect drawn = cv::boundingRect(label);
    EXPECT_GE(drawn.x, 2);
    EXPECT_GE(drawn.y, 2);
    EXPECT_LE(drawn.x + drawn.width, size.width - 2);
    EXPECT_LE(drawn.y + drawn.height, size.height - 2);
    EXPECT_NEAR(drawn.x + drawn.width / 2.0, size.width / 2.0, 2);
}

TEST_F(KitTest, ATrueTypeFontDrawsIntoEveryKindOfImageAndNothingOutsideIt) {
    setFont(FONT);
    cv::Mat grey = cv::Mat::zeros(30, 80, CV_8UC1);
    text(grey, 5, 5, "Ärger", 0.4, 0x102030);
    EXPECT_GT(cv::countNonZero(grey), 0);
    double highest = 0;
    cv::minMaxLoc(grey, nullptr, &highest);
    EXPECT_EQ(highest, 0x30);  // a grey image takes the blue of the colour, as OpenCV draws

    // In BGRA the alpha turns opaque where the text is and stays elsewhere.
    cv::Mat layer(30, 80, CV_8UC4, cv::Scalar(0, 0, 0, 7));
    text(layer, 5, 5, "Ärger");
    std::vector<cv::Mat> planes;
    cv::split(layer, planes);
    const cv::Point inked = ink(planes[0]).tl();
    cv::Point fullest;
    cv::minMaxLoc(planes[0], nullptr, nullptr, nullptr, &fullest);
    EXPECT_EQ(planes[3].at<uchar>(fullest), 255);
    EXPECT_EQ(planes[3].at<uchar>(0, 0), 7);
    EXPECT_GE(inked.x, 4);

    // Far outside, or partly outside, in every direction: clipped, never failing.
    for (const cv::Point at : {cv::Point(INT_MAX - 3, 5), cv::Point(INT_MIN, 5),
                               cv::Point(5, INT_MAX), cv::Point(-30, 10), cv::Point(70, -5)}) {
        SCOPED_TRACE(at);
        cv::Mat guarded(50, 100, CV_8UC3, cv::Scalar(7, 77, 177));
        cv::Mat view = guarded(cv::Rect(10, 10, 80, 30));
        view.setTo(0);
        text(view, at.x, at.y, "Ünïcödé");
        cv::Mat around = guarded.clone();
        around(cv::Rect(10, 10, 80, 30)).setTo(cv::Scalar(7, 77, 177));
        cv::absdiff(around, cv::Scalar(7, 77, 177), around);
        EXPECT_EQ(cv::countNonZero(around.reshape(1)), 0);
    }
}

TEST_F(KitTest, AnEmptyFontPathGivesBackTheHersheyPictureExactly) {
    const cv::Mat before = panel();
    setFont(FONT);
    const cv::Mat withFont = panel();
    EXPECT_FALSE(samePicture(withFont, before));
    setFont("");
    EXPECT_TRUE(samePicture(panel(), before));
}

TEST_F(KitTest, AFontThatCannotBeLoadedIsRefusedAndTheFontBeforeStays) {
    setFont(FONT);
    const cv::Mat before = panel();
    const std::string notAFont = ::testing::TempDir() + "not-a-font.ttf";
    std::ofstream(notAFont) << "no font in here\n";
    struct Case {
        std::string path;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"/nonexistent/font.ttf", cv::Error::StsObjectNotFound, "cannot read the font file"},
        {notAFont, cv::Error::StsBadArg, "is not a font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            setFont(c.path);
            ADD_FAILURE() << "accepted";
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_NE(e.err.find("tirn::setFont: "), std::string::npos) << e.err;
            EXPECT_NE(e.err.find(c.says), std::string::npos) << e.err;
            EXPECT_NE(e.err.find(c.path), std::string::npos) << e.err;
        }
        EXPECT_TRUE(samePicture(panel(), before));
    }
    std::remove(notAFont.c_str());
}
