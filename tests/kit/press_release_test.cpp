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

namespace {

// Two trackbars of range 0 to 100, 128 wide, one above the other in a column at (0, 0): A
// over rows 0 to 44, B over rows 45 to 89. Column cx sets the value cx - 14.
struct TwoTrackbars {
    int a = 30, b = 30;
    void frame(cv::Mat& image) {
        beginColumn(image, 0, 0);
        trackbar(128, &a, 0, 100);
        trackbar(128, &b, 0, 100);
        endColumn();
    }
};

}  // namespace

// A drag begun on A and moved down across B, frame by frame.
TEST_F(KitTest, WithPressOwnershipADragMovesOnlyTheTrackbarItBeganOn) {
    struct Frame {
        std::function<void(KitTest&)> events;
        int aOff, bOff;  // the values after the frame, ownership off
        int aOn, bOn;    // and on
    };
    const std::vector<Frame> frames = {
        {[](KitTest& t) { t.press(64, 10); }, 50, 30, 50, 30},
        {[](KitTest& t) { t.move(40, 60); }, 50, 26, 50, 30},
        {[](KitTest& t) { t.move(90, 70); }, 50, 76, 50, 30},
        {[](KitTest& t) { t.release(89, 70); }, 50, 75, 50, 30},
        {[](KitTest& t) { t.move(20, 20); }, 50, 75, 50, 30},
    };
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "ownership on" : "ownership off");
        SetUp();
        setPressOwnership(owned);
        TwoTrackbars bars;
        for (size_t i = 0; i < frames.size(); i++) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            frames[i].events(*this);
            bars.frame(image);
            EXPECT_EQ(bars.a, owned ? frames[i].aOn : frames[i].aOff);
            EXPECT_EQ(bars.b, owned ? frames[i].bOn : frames[i].bOff);
            endFrame();
        }
    }
}

// A press and release that both arrive between two frames: the value is set as if the
// button had been held there for a frame. Judged where the press and release happened.
TEST_F(KitTest, AQuickClickOnATrackbarSetsItsValue) {
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        int off, on;  // B's value after the frame, ownership off and on
    };
    const std::vector<Case> cases = {
        {"press and release",
         [](KitTest& t) {
             t.press(64, 60);
             t.release(64, 60);
         },
         50, 50},
        {"press and release, then the cursor moves off",
         [](KitTest& t) {
             t.press(64, 60);
             t.release(64, 60);
             t.move(150, 95);
         },
         50, 50},
        {"pressed and moved along it",
         [](KitTest& t) {
             t.press(64, 60);
             t.move(70, 60);
             t.release(90, 60);
         },
         76, 76},
        {"pressed on A, released on B",
         [](KitTest& t) {
             t.press(64, 10);
             t.release(64, 60);
         },
         50, 30},
        {"pressed on B, released below it",
         [](KitTest& t) {
             t.press(64, 60);
             t.release(64, 95);
         },
         30, 30},
    };
    for (const Case& c : cases) {
        for (bool owned : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (owned ? ", ownership on" : ""));
            SetUp();
            setPressOwnership(owned);
            TwoTrackbars bars;
            c.events(*this);
            bars.frame(image);
            EXPECT_EQ(bars.b, owned ? c.on : c.off);
        }
    }
}

// The press begins at `from`, a frame passes, then the release comes at the control.
TEST_F(KitTest, WithPressOwnershipAControlClicksOnlyForAPressBegunOnIt) {
    struct Case {
        const char* name;
        cv::Point from;
        bool onTheSameFrame;
        bool off, on;
    };
    const Case cases[] = {
        {"press on empty space, release on it", OUTSIDE, false, true, false},
        {"press on it, release on it", INSIDE, false, true, true},
        {"quick click on it", INSIDE, true, true, true},
        {"quick press on empty space, release on it", OUTSIDE, true, true, false},
    };
    for (const Control& control : clickables()) {
        for (const Case& c : cases) {
            for (bool owned : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << control.name << ": " << c.name << (owned ? ", ownership on" : ""));
                SetUp();
                setPressOwnership(owned);
                press(c.from.x, c.from.y);
                if (!c.onTheSameFrame) {
                    EXPECT_FALSE(control.draw(image));
                    endFrame();
                }
                release(INSIDE.x, INSIDE.y);
                EXPECT_EQ(control.draw(image), owned ? c.on : c.off);
            }
        }
    }
}

// What a button under a held press looks like: pressed only when it owns the press.
TEST_F(KitTest, WithPressOwnershipAPressBegunElsewhereOnlyHovers) {
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "ownership on" : "ownership off");
        SetUp();
        setPressOwnership(owned);
        press(OUTSIDE.x, OUTSIDE.y);
        endFrame();
        move(INSIDE.x, INSIDE.y);
        EXPECT_EQ(iarea(0, 0, 50, 50), owned ? MOUSE_HOVERING : MOUSE_PRESSED);
        EXPECT_EQ(iarea(100, 0, 50, 50), MOUSE_OUTSIDE);
    }
}
