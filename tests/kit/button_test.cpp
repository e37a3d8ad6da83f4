// Buttons: the '&' label rule, the look by state, clicks, shortcuts, sizes and forms.

#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

// A label and the four values createLabel must give for it. Without a shortcut, key is 0, the
// prefix holds the whole label and the suffix is empty. With two markers, as in "x&ay&bz", the
// text between them moves to the suffix: prefix "x", key 'b', suffix "yz", so the drawn text reads
// "xbyz".
struct LabelCase {
    std::string label;
    bool hasKey;
    char key;
    std::string prefix, suffix;
};

// clang-format off
const std::vector<LabelCase> LABELS = {
    {"&Quit", true, 'Q', "", "uit"},
    {"a&&b", true, '&', "a", "b"},      // "&&" marks '&' itself
    {"x&ay&bz", true, 'b', "x", "yz"},  // the later marker wins; 'a' is not drawn
    {"ab&", false, 0, "ab&", ""},       // a trailing '&' is text
    {"&", false, 0, "&", ""},
    {"Pause", false, 0, "Pause", ""},
    {"", false, 0, "", ""},
};
// clang-format on

const cv::Scalar LIGHT(206, 206, 206);

// A button's picture from its table: frames, face, and the label centred by its 0.4 size,
// drawn in pieces with the shortcut underlined.
cv::Mat expectedButton(cv::Size imageSize, cv::Rect area, int face, const LabelCase& label,
                       double scale) {
    // The canvas starts black and has the size of the test's image, so a comparison with it also
    // catches pixels drawn outside the button.
    cv::Mat picture = cv::Mat::zeros(imageSize, CV_8UC3);
    // Two one-pixel frames surround the face, which is therefore inset by 2. For the area (10, 10,
    // 100, 30) the frames start at 10 and 11, and the face covers x 12 to 107 and y 12 to 37.
    cv::rectangle(picture, area, cv::Scalar(41, 41, 41), 1, cv::LINE_8);
    cv::rectangle(picture, {area.x + 1, area.y + 1, area.width - 2, area.height - 2},
                  cv::Scalar(74, 74, 74), 1, cv::LINE_8);
    const cv::Rect faceArea(area.x + 2, area.y + 2, area.width - 4, area.height - 4);
    cv::rectangle(picture, faceArea, cv::Scalar(face, face, face), cv::FILLED, cv::LINE_8);

    // The size comes from the raw label, '&' included, and at 0.4 even when `scale` is 0.39. The
    // origin thus stays put while a pressed button's text shrinks. It is the left end of the
    // baseline, which is why half the height is added to the centre.
    const cv::Size size = referenceTextSize(label.label, 0.4);
    const cv::Point origin(faceArea.x + faceArea.width / 2 - size.width / 2,
                           faceArea.y + faceArea.height / 2 + size.height / 2);
    // An unmarked label is drawn in one piece, without an underline. This covers "ab&" and "&"
    // too, whose '&' must appear in the picture.
    if (!label.hasKey) {
        putReferenceText(picture, label.label, origin, scale, LIGHT);
        return picture;
    }
    // The pieces are placed by their widths at the drawing scale, unlike the origin. An empty
    // prefix counts as 0 instead of being measured, so the 'Q' of "&Quit" starts exactly at the
    // origin.
    const int prefixWidth = label.prefix.empty() ? 0 : referenceTextSize(label.prefix, scale).width;
    const std::string key(1, label.key);
    const int keyWidth = referenceTextSize(key, scale).width;
    const cv::Point keyOrigin(origin.x + prefixWidth, origin.y);
    putReferenceText(picture, label.prefix, origin, scale, LIGHT);
    putReferenceText(picture, key, keyOrigin, scale, LIGHT);
    putReferenceText(picture, label.suffix, {keyOrigin.x + keyWidth, origin.y}, scale, LIGHT);
    // The underline lies 3 pixels below the baseline and spans the key's measured width, not the
    // whole label.
    cv::line(picture, {keyOrigin.x, origin.y + 3}, {keyOrigin.x + keyWidth, origin.y + 3}, LIGHT, 1,
             cv::LINE_AA);
    return picture;
}

}  // namespace

// All four results are compared even when there is no shortcut, so the key 0 and the empty suffix
// of a plain label are fixed as well.
TEST(LabelTest, AnAmpersandMarksTheNextCharacterAsTheShortcut) {
    for (const LabelCase& c : LABELS) {
        SCOPED_TRACE(c.label);
        const tirn_label_t parsed = internal::createLabel(c.label);
        EXPECT_EQ(parsed.hasKey, c.hasKey);
        EXPECT_EQ(parsed.key, c.key);
        EXPECT_EQ(parsed.prefix, c.prefix);
        EXPECT_EQ(parsed.suffix, c.suffix);
    }
}

TEST_F(KitTest, TheLabelIsCentredByItsWholeSizeWithTheShortcutUnderlined) {
    const cv::Rect area(10, 10, 100, 30);
    for (const LabelCase& c : LABELS) {
        SCOPED_TRACE(c.label);
        // GoogleTest runs SetUp once per test, so the loop calls it again: the expected picture
        // starts from black, and a label left by the previous case would spoil the comparison.
        SetUp();
        button(image, area.x, area.y, area.width, area.height, c.label);
        EXPECT_TRUE(samePicture(image, expectedButton(image.size(), area, 66, c, 0.4)));
    }
}

// The face is 66 when idle, 82 under the cursor and 50 while held. The label shrinks to 0.39 while
// held; in the frame of the click it is back at 0.4 although the face is still 50. The points
// probe the borders of the 100 by 30 area at (10, 10): x 110 is the first column outside, and
// (109, 39) is the last pixel inside.
TEST_F(KitTest, TheFaceAndTheLabelFollowTheMouse) {
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        int face;
        double scale;
        bool clicked;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"outside", [](KitTest& t) { t.move(110, 20); }, 66, 0.4, false},
        {"hovering", [](KitTest& t) { t.move(10, 10); }, 82, 0.4, false},
        {"pressed", [](KitTest& t) { t.press(109, 39); }, 50, 0.39, false},
        {"still held", [](KitTest& t) { t.press(50, 20); t.endFrame(); }, 50, 0.39, false},
        {"clicked", [](KitTest& t) { t.press(50, 20); t.endFrame(); t.release(50, 20); }, 50, 0.4,
         true},
    };
    // clang-format on
    const cv::Rect area(10, 10, 100, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.events(*this);
        // One call both draws the button and reports the click, so the picture checked next
        // belongs to the same frame as the returned value.
        EXPECT_EQ(button(image, area.x, area.y, area.width, area.height, "&Quit"), c.clicked);
        EXPECT_TRUE(
            samePicture(image, expectedButton(image.size(), area, c.face, LABELS[0], c.scale)));
        // These pixels are given as plain numbers, so a mistake in expectedButton's geometry
        // cannot hide the same mistake in the button.
        EXPECT_EQ(pixel(image, 10, 10), grey(41));
        EXPECT_EQ(pixel(image, 109, 39), grey(41));
        EXPECT_EQ(pixel(image, 11, 11), grey(74));
        EXPECT_EQ(pixel(image, 12, 12), grey(c.face));
        EXPECT_EQ(pixel(image, 107, 37), grey(c.face));
        EXPECT_EQ(pixel(image, 110, 40), grey(0));
    }
}

// A click depends on the release point alone. The area ends before x 110 and y 40, so the releases
// at (110, 20) and (20, 40) just miss it, while one at (10, 10) counts even though its press was
// at (150, 80).
TEST_F(KitTest, AClickIsAReleaseOverTheButtonWhereverThePressBegan) {
    struct Case {
        const char* name;
        cv::Point press, release;
        int down, up;
        bool clicked;
    };
    const int L = cv::EVENT_LBUTTONDOWN, LU = cv::EVENT_LBUTTONUP;
    // clang-format off
    const Case cases[] = {
        {"press and release inside", {20, 20}, {30, 25}, L, LU, true},
        {"press outside, release inside", {150, 80}, {10, 10}, L, LU, true},
        {"press inside, release outside", {20, 20}, {110, 20}, L, LU, false},
        {"release one past the bottom", {20, 20}, {20, 40}, L, LU, false},
        {"right button", {20, 20}, {20, 20}, cv::EVENT_RBUTTONDOWN, cv::EVENT_RBUTTONUP, true},
        {"middle button", {20, 20}, {20, 20}, cv::EVENT_MBUTTONDOWN, cv::EVENT_MBUTTONUP, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press(c.press.x, c.press.y, c.down);
        // Ending the frame here puts press and release in different frames; the call that follows
        // must not report a click for the press alone.
        endFrame();
        EXPECT_FALSE(button(image, 10, 10, 100, 30, "OK"));
        release(c.release.x, c.release.y, c.up);
        // Every button under the cursor sees the release until the frame ends.
        EXPECT_EQ(button(image, 10, 10, 100, 30, "OK"), c.clicked);
        EXPECT_EQ(button(image, 10, 10, 100, 30, "OK"), c.clicked);
        // The end of the frame drops the release, so the same button drawn again reports nothing.
        endFrame();
        EXPECT_FALSE(button(image, 10, 10, 100, 30, "OK"));
    }
}

// The whole key code has to be a character, not just its low byte: 0xFF51 ends in 0x51, which is
// 'Q', yet must not fire "&Quit". The "\xFF" pair guards the sign of char: where char is signed
// that shortcut is stored as -1, so it must match the key 0xFF but not the -1 that means no key.
TEST_F(KitTest, TheShortcutFiresOnItsCharacterKeyInEitherCase) {
    struct Case {
        const char* label;
        int key;
        bool fires;
    };
    // clang-format off
    const Case cases[] = {
        {"&Quit", 'q', true},
        {"&Quit", 'Q', true},
        {"&quit", 'Q', true},
        // Special keys, whose low byte looks like the shortcut, fire nothing: X11's Left,
        // Up, Right and Insert (as Debian's Qt windows return them), Qt's own Left and
        // Insert, a key code with a higher bit set.
        {"&Quit", 0xFF51, false},
        {"&Redo", 0xFF52, false},
        {"&Save", 0xFF53, false},
        {"&copy", 0xFF63, false},
        {"&\x12", 0x1000012, false},
        {"&\x06", 0x1000006, false},
        {"&Quit", 0x10000 | 'q', false},
        {"&Quit", 'u', false},
        {"&Quit", -1, false},
        {"&\xFF", 0xFF, true},
        {"&\xFF", -1, false},  // no key read, although -1 has the low byte 0xFF
        {"&Quit", 0, false},
        {"Quit", 'q', false},
        {"a&&b", '&', true},
        {"x&ay&bz", 'b', true},
        {"x&ay&bz", 'a', false},
        {"ab&", '&', false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label << " key " << c.key);
        SetUp();
        move(150, 80);  // the mouse stays away
        // With no key set, this first call draws the reference picture that the call with the key
        // is compared to.
        internal::gLastKeyPressed = -1;
        button(image, 10, 10, 100, 30, c.label);
        // The clone is needed because copying a cv::Mat shares its pixels; a plain copy would
        // change along with the image and the comparison would prove nothing.
        const cv::Mat untouched = image.clone();

        internal::gLastKeyPressed = c.key;
        EXPECT_EQ(button(image, 10, 10, 100, 30, c.label), c.fires);
        EXPECT_TRUE(samePicture(image, untouched));  // a shortcut leaves the look alone
    }
}

// A program that waits for keys itself (delay -1, as KitTest's window has) and hands each
// result over: the shortcut fires in the frames after a 'q', until the next hand-over.
TEST_F(KitTest, AKeyHandedOverFiresTheShortcutUntilTheNextHandOver) {
    // Each pair is the key handed over and whether "&Quit" fires. There is no SetUp between the
    // frames, so a key that wrongly outlived the next hand-over would show: 0xFF51 has to silence
    // the 'q' before it.
    const std::vector<std::pair<int, bool>> frames = {{-1, false},     {'q', true}, {'q', true},
                                                      {0xFF51, false}, {'Q', true}, {-1, false}};
    for (size_t i = 0; i < frames.size(); i++) {
        SCOPED_TRACE(testing::Message() << "frame " << i << " key " << frames[i].first);
        setKeyPressed(frames[i].first);
        EXPECT_EQ(lastKeyPressed(), frames[i].first);
        EXPECT_EQ(button(image, 10, 10, 100, 30, "&Quit"), frames[i].second);
        endFrame();  // no wait of its own: the key handed over stays
        EXPECT_EQ(button(image, 10, 10, 100, 30, "&Quit"), frames[i].second);
    }
}

TEST_F(KitTest, EveryButtonFormDrawsWhereItSaysAndReportsItsSize) {
    // The three pictures differ in grey value, 1, 2 and 3, so a single pixel tells which one was
    // drawn. cv::Mat takes rows first: 8 by 12 here means 12 wide and 8 high.
    cv::Mat idle(8, 12, CV_8UC3, cv::Scalar(1, 1, 1));
    cv::Mat over(8, 12, CV_8UC3, cv::Scalar(2, 2, 2));
    cv::Mat held(8, 12, CV_8UC3, cv::Scalar(3, 3, 3));
    const cv::Size quit = referenceTextSize("&Quit", 0.4);  // the '&' measured too
    // A button without a given size is its label's size plus 30 across and 18 down.
    const cv::Size automatic(quit.width + 30, quit.height + 18);

    struct Case {
        const char* name;
        std::function<void(KitTest&)> draw;
        bool inRow;
        cv::Size size;
        cv::Vec3b corner;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"image, automatic", [](KitTest& t) { button(t.image, 5, 7, "&Quit"); }, false, automatic,
         grey(41)},
        {"image, sized", [](KitTest& t) { button(t.image, 5, 7, 60, 25, "OK"); }, false, {60, 25},
         grey(41)},
        {"image, pictures", [&](KitTest& t) { button(t.image, 5, 7, idle, over, held); }, false,
         {12, 8}, grey(1)},
        {"pen, automatic", [](KitTest&) { button("&Quit"); }, true, automatic, grey(41)},
        {"pen, sized", [](KitTest&) { button(60, 25, "OK"); }, true, {60, 25}, grey(41)},
        {"pen, pictures", [&](KitTest&) { button(idle, over, held); }, true, {12, 8}, grey(1)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The cursor is parked away from the buttons, so they show their idle look: border grey
        // 41, or the picture of grey 1.
        move(199, 99);
        if (c.inRow) beginRow(image, 5, 7, -1, -1, 3);
        c.draw(*this);
        // A button placed by coordinates reports its size to the screen block, and one placed by
        // the pen to the open row. The block is read before endRow closes the row.
        const tirn_block_t& block = c.inRow ? internal::topBlock() : internal::gScreen;
        const int start = c.inRow ? 5 : 0;
        // The screen's pen starts at 0 whatever the button's x, while the row's starts at its own
        // x. A 60-wide button in the row leaves the pen at 5 + 60 + 3 = 68.
        EXPECT_EQ(block.pen.x, start + c.size.width + block.spacing);
        EXPECT_EQ(block.content.height, c.size.height);
        // Equal data pointers show that the block refers to the image's own pixels and not to a
        // copy.
        EXPECT_EQ(block.target.data, image.data);
        if (c.inRow) endRow();
        EXPECT_EQ(pixel(image, 5, 7), c.corner);
        // The opposite corner proves the full size, and the pixel diagonally beyond it that the
        // button ends there.
        EXPECT_EQ(pixel(image, 5 + c.size.width - 1, 7 + c.size.height - 1), c.corner);
        EXPECT_EQ(pixel(image, 5 + c.size.width, 7 + c.size.height), grey(0));
    }
}

// The pictures are 12 by 8 and drawn at (5, 10), so they cover x 5 to 16 and y 10 to 17. Hence
// (16, 17) hovers and (17, 10) is outside.
TEST_F(KitTest, AnImageButtonShowsTheImageOfItsState) {
    cv::Mat idle(8, 12, CV_8UC3, cv::Scalar(1, 1, 1));
    cv::Mat over(8, 12, CV_8UC3, cv::Scalar(2, 2, 2));
    cv::Mat held(8, 12, CV_8UC3, cv::Scalar(3, 3, 3));
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        int shown;
        bool clicked;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"outside", [](KitTest& t) { t.move(17, 10); }, 1, false},
        {"hovering", [](KitTest& t) { t.move(16, 17); }, 2, false},
        {"pressed", [](KitTest& t) { t.press(5, 10); }, 3, false},
        // The frame of the click keeps the pressed image, as a text button keeps its face.
        {"clicked", [](KitTest& t) { t.press(90, 90); t.release(10, 12); }, 3, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.events(*this);
        EXPECT_EQ(button(image, 5, 10, idle, over, held), c.clicked);
        EXPECT_EQ(pixel(image, 5, 10), grey(c.shown));
        EXPECT_EQ(pixel(image, 16, 17), grey(c.shown));
        EXPECT_EQ(pixel(image, 17, 17), grey(0));
    }
}

// Images of different sizes would be copied into the idle image's area: refused with the
// sizes named, before anything is drawn.
TEST_F(KitTest, AnImageButtonRefusesImagesOfAnotherSizeThanTheIdleOne) {
    const cv::Mat idle(8, 12, CV_8UC3, cv::Scalar(1, 1, 1));
    const cv::Mat same(8, 12, CV_8UC3, cv::Scalar(2, 2, 2));
    const cv::Mat wider(8, 13, CV_8UC3, cv::Scalar(3, 3, 3));
    // Each case has one picture of the wrong size and one that fits, so the message has to name
    // the right one.
    struct Case {
        const char* name;
        const cv::Mat& over;
        const cv::Mat& pressed;
        std::string named;
    };
    const Case cases[] = {
        {"over", wider, same, "the over image is 13 by 8 pixels and the idle one 12 by 8"},
        {"pressed", same, wider, "the pressed image is 13 by 8 pixels and the idle one 12 by 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The refusal arrives as a cv::Exception with OpenCV's own error code. Reaching
        // ADD_FAILURE means the call returned normally.
        try {
            button(image, 5, 10, idle, c.over, c.pressed);
            ADD_FAILURE() << "accepted";
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.code, cv::Error::StsUnmatchedSizes);
            EXPECT_NE(e.err.find("tirn::button: " + c.named), std::string::npos) << e.err;
        }
        // reshape(1) views the three channels as one, because countNonZero accepts single-channel
        // images only.
        EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0);
    }
}
