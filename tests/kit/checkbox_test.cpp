// Checkbox and counter: their look, what flips or steps the caller's value and when it
// shows, and their size reports.

#include "kit_fixture.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace tirn;

namespace {

const char* const LABEL = "Use edges";
// The same colour as the 0x00FF00 that the tests pass to checkbox.
const cv::Scalar GREEN(0, 255, 0);

// The checkbox's picture from its table, at (x, y).
cv::Mat expectedCheckbox(cv::Size imageSize, int x, int y, int border, bool checked) {
    // Four nested squares, each inset by one more pixel: outer border 15, inner border 13, well
    // 11, and the mark 9 if checked. For a box at (10, 10) the mark covers 13 to 21 both ways, the
    // two corners that the flip test reads.
    cv::Mat picture = cv::Mat::zeros(imageSize, CV_8UC3);
    cv::rectangle(picture, {x, y, 15, 15}, cv::Scalar(border, border, border), 1, cv::LINE_8);
    cv::rectangle(picture, {x + 1, y + 1, 13, 13}, cv::Scalar(23, 23, 23), 1, cv::LINE_8);
    cv::rectangle(picture, {x + 2, y + 2, 11, 11}, cv::Scalar(41, 41, 41), cv::FILLED);
    if (checked) {
        cv::rectangle(picture, {x + 3, y + 3, 9, 9}, cv::Scalar(255, 191, 117), cv::FILLED);
    }
    // h - h / 2 is half the text height rounded up, so a text 9 high has its baseline at y + 11
    // and one 8 high at y + 10. The label starts 4 pixels right of the box.
    const int h = referenceTextSize(LABEL, 0.4).height;
    putReferenceText(picture, LABEL, {x + 19, y + 6 + h - h / 2}, 0.4, GREEN);
    return picture;
}

// The counter's value box at (x + 22, y) with `shown` centred in it.
cv::Mat expectedValueBox(const std::string& shown) {
    // The box is built on its own at (0, 0), to be compared with the 48 by 22 region cut out of
    // the drawn image. Its text is centred on (24, 11).
    cv::Mat box = cv::Mat::zeros(22, 48, CV_8UC3);
    cv::rectangle(box, {0, 0, 48, 22}, cv::Scalar(41, 41, 41), cv::FILLED);
    cv::rectangle(box, {0, 0, 48, 22}, cv::Scalar(69, 69, 69), 1);
    const cv::Size size = referenceTextSize(shown, 0.4);
    putReferenceText(box, shown, {24 - size.width / 2, 11 + size.height / 2}, 0.4,
                     cv::Scalar(206, 206, 206));
    return box;
}

}  // namespace

// The border depends on the mouse and the mark on the value, separately. Box and label form one
// area labelWidth + 21 wide and 15 high, so at (10, 10) its last pixel is (10 + labelWidth + 20,
// 24), while (9, 10) and (10, 25) just miss it. Holding the button over it gives the same border
// as hovering.
TEST_F(KitTest, TheCheckboxIsDrawnAsItsTableSays) {
    const int labelWidth = referenceTextSize(LABEL, 0.4).width;
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        bool value;
        int border;
    };
    const std::vector<Case> cases = {
        {"outside, false", [](KitTest& t) { t.move(9, 10); }, false, 99},
        {"outside, true", [](KitTest& t) { t.move(10, 25); }, true, 99},
        {"hovering the box", [](KitTest& t) { t.move(10, 10); }, false, 128},
        {"hovering the label's end", [=](KitTest& t) { t.move(10 + labelWidth + 20, 24); }, true,
         128},
        {"held over the box", [](KitTest& t) { t.press(20, 20); }, false, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.events(*this);
        // checkbox writes through the pointer, so it gets a local copy and the table's value
        // remains the one to compare with.
        bool value = c.value;
        EXPECT_EQ(checkbox(image, 10, 10, LABEL, &value, 0x00FF00), c.value);
        EXPECT_TRUE(samePicture(image, expectedCheckbox(image.size(), 10, 10, c.border, c.value)));
        // The screen's pen starts at 0, so it holds just the width of box and label, without the
        // 10 of the position.
        EXPECT_EQ(internal::gScreen.pen.x, labelWidth + 21);
        EXPECT_EQ(internal::gScreen.content.height, 15);
    }
}

TEST_F(KitTest, AReleaseOverTheBoxOrItsLabelFlipsTheValueAndShowsAtOnce) {
    const int labelWidth = referenceTextSize(LABEL, 0.4).width;
    const int L = cv::EVENT_LBUTTONDOWN, LU = cv::EVENT_LBUTTONUP;
    struct Case {
        const char* name;
        cv::Point press, release;
        int down, up;
        bool flips;
    };
    // As with buttons, the release point decides and the place of the press does not matter. The
    // three "one past" or "one before" cases sit directly outside the area's edges.
    const Case cases[] = {
        {"on the box", {12, 12}, {12, 12}, L, LU, true},
        {"on the label", {60, 15}, {60, 15}, L, LU, true},
        {"last pixel of the area", {12, 12}, {10 + labelWidth + 20, 24}, L, LU, true},
        {"one past the right", {12, 12}, {10 + labelWidth + 21, 10}, L, LU, false},
        {"one past the bottom", {12, 12}, {10, 25}, L, LU, false},
        {"one before the left", {12, 12}, {9, 10}, L, LU, false},
        {"right button", {12, 12}, {12, 12}, cv::EVENT_RBUTTONDOWN, cv::EVENT_RBUTTONUP, true},
        {"middle button", {12, 12}, {12, 12}, cv::EVENT_MBUTTONDOWN, cv::EVENT_MBUTTONUP, true},
        {"pressed inside, released outside", {12, 12}, {150, 80}, L, LU, false},
        {"pressed outside, released inside", {150, 80}, {12, 12}, L, LU, true},
    };
    const cv::Vec3b mark(255, 191, 117), well(41, 41, 41);
    for (const Case& c : cases) {
        // Both starting values are tried, since a checkbox that merely set the value to true would
        // pass from false alone.
        for (bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << ", from " << before);
            SetUp();
            press(c.press.x, c.press.y, c.down);
            // Press and release arrive with no frame end between them; that must be enough for one
            // flip.
            release(c.release.x, c.release.y, c.up);
            bool value = before;
            const bool after = c.flips ? !before : before;
            EXPECT_EQ(checkbox(image, 10, 10, LABEL, &value, 0x00FF00), after);
            EXPECT_EQ(value, after);
            // The mark of this frame follows the new value.
            EXPECT_EQ(pixel(image, 13, 13), after ? mark : well);
            EXPECT_EQ(pixel(image, 21, 21), after ? mark : well);
            // Ending the frame clears the release. Without that, the next call would flip the
            // value back.
            endFrame();
            EXPECT_EQ(checkbox(image, 10, 10, LABEL, &value, 0x00FF00), after);  // once only
        }
    }
}

// `returned` is the value after the click and `shown` the text in the box during that same frame.
// A plus click from 0 by 5 returns 5 but still shows "0"; a minus click returns -5 and shows "-5".
// The buttons are 22 wide, so "-" ends at x 31, "+" starts at 80 and x 102 is past it. A negative
// step reverses the direction: 0 - (-5) = 5.
TEST_F(KitTest, ACounterShowsAMinusClickAtOnceAndAPlusClickNextFrame) {
    struct Case {
        const char* name;
        cv::Point click;
        int step;
        int returned;
        std::string shown;
    };
    // The counter is at (10, 10): "-" at (10, 10), value box at (32, 10), "+" at (80, 10).
    // clang-format off
    const Case cases[] = {
        {"no click", {150, 80}, 5, 0, "0"},
        {"on the value", {50, 20}, 5, 0, "0"},
        {"minus", {20, 20}, 5, -5, "-5"},
        {"plus", {90, 20}, 5, 5, "0"},
        {"minus, step -5", {31, 31}, -5, 5, "5"},
        {"plus, left edge", {80, 10}, 5, 5, "0"},
        {"one past plus", {102, 20}, 5, 0, "0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press(c.click.x, c.click.y);
        release(c.click.x, c.click.y);
        int value = 0;
        EXPECT_EQ(counter(image, 10, 10, &value, c.step, "%d"), c.returned);
        EXPECT_EQ(value, c.returned);
        EXPECT_TRUE(samePicture(image(cv::Rect(32, 10, 48, 22)), expectedValueBox(c.shown)));

        // In the next frame there is no click left, so the value must not step again and the box
        // has to show the result, also after a plus click.
        endFrame();
        counter(image, 10, 10, &value, c.step, "%d");
        EXPECT_TRUE(samePicture(image(cv::Rect(32, 10, 48, 22)),
                                expectedValueBox(std::to_string(c.returned))));
    }
}

TEST_F(KitTest, ADoubleCounterStepsTheSameWay) {
    struct Case {
        const char* name;
        cv::Point click;
        double returned;
        std::string shown;
    };
    // 1.5 and the step 0.25 are exact in binary, so the sums can be compared with EXPECT_EQ.
    const Case cases[] = {{"minus", {20, 20}, 1.25, "1.25"}, {"plus", {90, 20}, 1.75, "1.50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press(c.click.x, c.click.y);
        release(c.click.x, c.click.y);
        double value = 1.5;
        EXPECT_EQ(counter(image, 10, 10, &value, 0.25, "%.2f"), c.returned);
        EXPECT_EQ(value, c.returned);
        EXPECT_TRUE(samePicture(image(cv::Rect(32, 10, 48, 22)), expectedValueBox(c.shown)));
    }
}

TEST_F(KitTest, CheckboxesAndCountersInARowReportTheirWholeSizeOnce) {
    // The row needs a wider canvas: two counters alone advance the pen by 194 pixels before the
    // checkbox begins.
    image = cv::Mat::zeros(40, 320, CV_8UC3);
    const int labelWidth = referenceTextSize(LABEL, 0.4).width;
    int whole = 3;
    double part = 0.5;
    bool on = false;
    beginRow(image, 5, 6, -1, -1, 5);
    counter(&whole);
    // A counter moves the pen once, for the whole of it: 22 + 48 + 22 = 92 pixels plus the row's
    // spacing of 5. Were its buttons and box reported one by one, the spacing would be added more
    // than once.
    EXPECT_EQ(internal::topBlock().pen.x, 5 + 97);
    counter(&part);
    EXPECT_EQ(internal::topBlock().pen.x, 5 + 2 * 97);
    checkbox(LABEL, &on);
    EXPECT_EQ(internal::topBlock().pen.x, 5 + 2 * 97 + labelWidth + 21 + 5);
    // The content's width includes the spacing after the last item, 21 + 5 = 26 beyond the label's
    // width. Its height is that of the tallest item, the counter's 22 against the checkbox's 15.
    EXPECT_EQ(internal::topBlock().content, cv::Rect(5, 6, 2 * 97 + labelWidth + 26, 22));
    endRow();
    EXPECT_EQ(pixel(image, 5, 6), grey(41));    // first counter's "-" button
    EXPECT_EQ(pixel(image, 102, 6), grey(41));  // second counter's
    EXPECT_EQ(pixel(image, 199, 6), grey(99));  // the checkbox's outer border
    EXPECT_EQ(pixel(image, 198, 6), grey(0));   // the row's spacing
}

TEST_F(KitTest, ACountersTextIsCutAtTheBuffersEnd) {
    int value = 7;
    // The format asks for 1500 digits, zero-padded, so the text is cut after 1023 characters and
    // the final 7 is lost; what remains begins with a padding zero.
    counter(image, 10, 10, &value, 1, "%01500d");
    EXPECT_EQ(std::strlen(internal::gBuffer), 1023u);
    EXPECT_EQ(internal::gBuffer[0], '0');
}

// A counter's format is checked as a trackbar's: one conversion of the counter's type, else
// the kit's format error (code 9) before anything is drawn or stepped.
TEST_F(KitTest, ACountersFormatMustTakeExactlyOneValueOfItsType) {
    // A null format selects the default, which shows two decimals for a double. The formatted text
    // is read back from the kit's buffer after the call. For 65, "%x" gives 41, "%#o" gives 0101
    // and "%c" the character 'A'.
    struct Accepted {
        const char* format;
        const char* text;  // 65, or 2.5, as the value box shows it
    };
    // clang-format off
    const Accepted ints[] = {{nullptr, "65"}, {"%d", "65"},    {"%i", "65"}, {"%+5d", "  +65"},
                             {"%x", "41"},    {"%#o", "0101"}, {"%c", "A"},  {"n=%d%%", "n=65%"}};
    for (const Accepted& c : ints) {
        SCOPED_TRACE(c.format == nullptr ? "(default)" : c.format);
        int value = 65;
        counter(image, 10, 10, &value, 1, c.format);
        EXPECT_STREQ(internal::gBuffer, c.text);
    }
    const Accepted doubles[] = {{nullptr, "2.50"}, {"%f", "2.500000"}, {"%.1lf", "2.5"},
                                {"%g s", "2.5 s"}, {"%.1E", "2.5E+00"}};
    // clang-format on
    for (const Accepted& c : doubles) {
        SCOPED_TRACE(c.format == nullptr ? "(default)" : c.format);
        double value = 2.5;
        counter(image, 10, 10, &value, 0.5, c.format);
        EXPECT_STREQ(internal::gBuffer, c.text);
    }

    // `integer` selects the counter type the format is tried on, as the same format can suit one
    // and not the other: "%d" is refused for a double and "%f" for an int. "%*d" would take a
    // second argument for its width, and "%10000d" is refused although it takes a single int.
    struct Refused {
        const char* format;
        bool integer;
    };
    const Refused refused[] = {
        {"%f", true},   {"%s", true},  {"%ld", true},     {"%d %d", true}, {"", true},
        {"%n", true},   {"%*d", true}, {"%10000d", true}, {"%Lf", true},   {"%d", false},
        {"%Lf", false}, {"%s", false}, {"%f%f", false},   {"%hf", false},  {"50%", false},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.format);
        SetUp();
        // The handler turns the kit's fatal error into an exception, so the loop can go on to the
        // next format.
        setFatalHandler(throwKitError);
        int whole = 5;
        double part = 5;
        press(20, 20);  // on "-": a step would show
        release(20, 20);
        try {
            if (c.integer) {
                counter(image, 10, 10, &whole, 1, c.format);
            } else {
                counter(image, 10, 10, &part, 1.0, c.format);
            }
            ADD_FAILURE() << "accepted";
        } catch (const KitError& e) {
            EXPECT_EQ(e.code, 9);
            EXPECT_NE(e.message.find("Invalid counter format \"" + std::string(c.format) + "\""),
                      std::string::npos)
                << e.message;
        }
        // The click on "-" would have turned 5 into 4 if the step had come before the format
        // check.
        EXPECT_EQ(whole, 5);
        EXPECT_EQ(part, 5);
        EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0) << "drawn before the refusal";
    }
}
