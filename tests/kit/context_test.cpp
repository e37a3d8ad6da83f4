// Mouse state of a window: events, queries, interaction areas, end of frame, lookups.

#include <functional>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

// What each query code answers on the combined record, in the order of QUERIES.
const std::vector<int> QUERIES = {
    0, 1, MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_HOVERING, MOUSE_OUTSIDE, MOUSE_RELEASED, MOUSE_HELD,
    8, -1};

// Asks all of QUERIES in order, of the combined record by default or of one button when its number
// is given. The codes 0, 1, 8 and -1 in that list are expected to answer false throughout.
std::vector<bool> answers(int button = -1) {
    std::vector<bool> result;
    for (int query : QUERIES) result.push_back(button < 0 ? mouse(query) : mouse(button, query));
    return result;
}

}  // namespace

// Hovering and outside stay false in all the rows, since they need an area to be judged against. A
// release alone answers both clicked and released, so `released` differs from `clicked` just in
// the missing press.
TEST_F(KitTest, QueriesFollowThePressesAndReleasesOfEachFrame) {
    //                               0      1      PRESS  CLICK  HOVER  OUT    REL    HELD   8 -1
    const std::vector<bool> none = {false, false, false, false, false,
                                    false, false, false, false, false};
    const std::vector<bool> pressed = {false, false, true, false, false,
                                       false, false, true, false, false};
    const std::vector<bool> held = {false, false, false, false, false,
                                    false, false, true,  false, false};
    const std::vector<bool> clicked = {false, false, true,  true,  false,
                                       false, true,  false, false, false};
    const std::vector<bool> released = {false, false, false, true,  false,
                                        false, true,  false, false, false};

    // The events are played into a fresh state, then the answers are compared before and after one
    // frame end. Press and release last for the frame; a hold goes on into the next one until a
    // release ends it.
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        std::vector<bool> thisFrame;
        std::vector<bool> nextFrame;
    };
    const std::vector<Case> cases = {
        {"nothing", [](KitTest&) {}, none, none},
        {"press and release",
         [](KitTest& t) {
             t.press(5, 5);
             t.release(5, 5);
         },
         clicked, none},
        {"press only", [](KitTest& t) { t.press(5, 5); }, pressed, held},
        {"two presses",
         [](KitTest& t) {
             t.press(5, 5);
             t.press(6, 6);
         },
         pressed, held},
        {"release of a held button",
         [](KitTest& t) {
             t.press(5, 5);
             t.endFrame();
             t.release(5, 5);
         },
         released, none},
        {"right press and release",
         [](KitTest& t) {
             t.press(5, 5, cv::EVENT_RBUTTONDOWN);
             t.release(5, 5, cv::EVENT_RBUTTONUP);
         },
         clicked, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.events(*this);
        EXPECT_EQ(answers(), c.thisFrame);
        // The left button's own record must agree with the combined one, except where the events
        // came from the right button and left it untouched. std::string makes this a comparison of
        // text and not of pointers.
        EXPECT_EQ(answers(LEFT_BUTTON),
                  c.name == std::string("right press and release") ? none : c.thisFrame);
        endFrame();
        EXPECT_EQ(answers(), c.nextFrame);
    }
}

// The button constants serve as indexes 0 to 2 into byButton, so the loops can check that the two
// other buttons stay unaffected.
TEST_F(KitTest, EachEventSetsItsButtonAndTheCombinedRecord) {
    struct Case {
        int down, up, button;
    };
    const Case cases[] = {{cv::EVENT_LBUTTONDOWN, cv::EVENT_LBUTTONUP, LEFT_BUTTON},
                          {cv::EVENT_RBUTTONDOWN, cv::EVENT_RBUTTONUP, RIGHT_BUTTON},
                          {cv::EVENT_MBUTTONDOWN, cv::EVENT_MBUTTONUP, MIDDLE_BUTTON}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SetUp();
        press(3, 4, c.down);
        for (int b = 0; b < 3; b++) {
            EXPECT_EQ(mouse(b, MOUSE_PRESSED), b == c.button);
            EXPECT_EQ(mouse(b, MOUSE_HELD), b == c.button);
        }
        EXPECT_TRUE(mouse(MOUSE_HELD));
        release(7, 8, c.up);
        for (int b = 0; b < 3; b++) {
            EXPECT_EQ(mouse(b, MOUSE_CLICKED), b == c.button);
            EXPECT_FALSE(mouse(b, MOUSE_HELD));
        }
        EXPECT_EQ(mouse(), cv::Point(7, 8));
        // Where each happened, for the button and for all of them, until the next one.
        move(9, 9);
        for (const tirn_mouse_btn_t* record :
             {&mouseState().byButton[c.button], &mouseState().combined}) {
            EXPECT_EQ(record->pressedAt, cv::Point(3, 4));
            EXPECT_EQ(record->releasedAt, cv::Point(7, 8));
        }
        // The next button round, modulo 3, has seen no event, so its point must still be (0, 0).
        EXPECT_EQ(mouseState().byButton[(c.button + 1) % 3].pressedAt, cv::Point(0, 0));
    }
}

TEST_F(KitTest, AQuickDragKeepsItsPressAndReleasePointsWhereverTheCursorWent) {
    EXPECT_EQ(mousePressedAt(), cv::Point(0, 0));
    EXPECT_EQ(mouseReleasedAt(), cv::Point(0, 0));
    // Press, drag and release all arrive before one frame; the cursor moves on after.
    press(10, 20);
    move(60, 50);
    release(80, 70);
    move(150, 90);
    EXPECT_TRUE(mouse(MOUSE_PRESSED));
    EXPECT_TRUE(mouse(MOUSE_RELEASED));
    EXPECT_EQ(mouse(), cv::Point(150, 90));
    EXPECT_EQ(mousePressedAt(), cv::Point(10, 20));
    // A drag has to be read from these points: the cursor already stands at (150, 90), while the
    // release happened at (80, 70).
    EXPECT_EQ(mouseReleasedAt(), cv::Point(80, 70));
    EXPECT_EQ(mousePressedAt(WINDOW), cv::Point(10, 20));
    // A window that had no events answers (0, 0) instead of failing.
    EXPECT_EQ(mouseReleasedAt("another window"), cv::Point(0, 0));

    // Both outlast the frame; each changes with the next press or release of any button.
    endFrame();
    EXPECT_EQ(mousePressedAt(), cv::Point(10, 20));
    EXPECT_EQ(mouseReleasedAt(), cv::Point(80, 70));
    // A press with another button replaces the press point and leaves the release point alone. The
    // middle release further down has no press before it and is recorded all the same.
    press(5, 6, cv::EVENT_RBUTTONDOWN);
    EXPECT_EQ(mousePressedAt(), cv::Point(5, 6));
    EXPECT_EQ(mouseReleasedAt(), cv::Point(80, 70));
    release(7, 8, cv::EVENT_MBUTTONUP);
    EXPECT_EQ(mouseReleasedAt(), cv::Point(7, 8));
}

// Code 99 stands for an event the kit does not handle; it too updates the cursor and sets no flag.
// The y of -3 has to be kept as it is, not clamped to the image.
TEST_F(KitTest, MovesDoubleClicksAndTheWheelMoveOnlyTheCursor) {
    for (int code : std::vector<int>{cv::EVENT_MOUSEMOVE, cv::EVENT_LBUTTONDBLCLK,
                                     cv::EVENT_RBUTTONDBLCLK, cv::EVENT_MBUTTONDBLCLK,
                                     cv::EVENT_MOUSEWHEEL, cv::EVENT_MOUSEHWHEEL, 99}) {
        SCOPED_TRACE(code);
        SetUp();
        event(code, 12, -3);
        EXPECT_EQ(mouse(WINDOW), cv::Point(12, -3));
        EXPECT_EQ(answers(), std::vector<bool>(QUERIES.size(), false));
    }
}

// The combined hold is a single flag and not a count of buttons, so the right release clears it
// although the left is still down. Code that needs one particular button must ask for that button,
// as the third check does.
TEST_F(KitTest, AnyReleaseEndsTheCombinedHoldWhileTheOtherButtonStaysDown) {
    press(1, 1, cv::EVENT_LBUTTONDOWN);
    press(1, 1, cv::EVENT_RBUTTONDOWN);
    release(1, 1, cv::EVENT_RBUTTONUP);
    EXPECT_FALSE(mouseState().combined.held);
    EXPECT_TRUE(mouseState().byButton[LEFT_BUTTON].held);
    EXPECT_TRUE(mouse(WINDOW, LEFT_BUTTON, MOUSE_HELD));
    EXPECT_FALSE(mouse(WINDOW, MOUSE_HELD));
}

// An area at (10, 10) of 20 by 20 covers 10 to 29 both ways. A release in this frame is judged
// first, by where it happened and not by the cursor: released inside and then moved to (50, 50) is
// still a click, while released outside and then moved inside is a hover. Next comes a hold with
// the cursor inside, wherever it was pressed, then hovering. A width of zero or a negative height
// contains nothing.
TEST_F(KitTest, InteractionAreaJudgesTheCursorAgainstAHalfOpenRectangle) {
    struct Case {
        const char* name;
        std::function<void(KitTest&)> events;
        int x, y, w, h;
        int expected;
    };
    const std::vector<Case> cases = {
        {"top-left corner is inside", [](KitTest& t) { t.move(10, 10); }, 10, 10, 20, 20,
         MOUSE_HOVERING},
        {"last column inside", [](KitTest& t) { t.move(29, 29); }, 10, 10, 20, 20, MOUSE_HOVERING},
        {"right edge is outside", [](KitTest& t) { t.move(30, 10); }, 10, 10, 20, 20,
         MOUSE_OUTSIDE},
        {"bottom edge is outside", [](KitTest& t) { t.move(10, 30); }, 10, 10, 20, 20,
         MOUSE_OUTSIDE},
        {"left of it", [](KitTest& t) { t.move(9, 15); }, 10, 10, 20, 20, MOUSE_OUTSIDE},
        {"zero width", [](KitTest& t) { t.move(10, 10); }, 10, 10, 0, 20, MOUSE_OUTSIDE},
        {"negative height", [](KitTest& t) { t.move(10, 10); }, 10, 10, 20, -5, MOUSE_OUTSIDE},
        {"held inside", [](KitTest& t) { t.press(15, 15); }, 10, 10, 20, 20, MOUSE_PRESSED},
        {"held from a press elsewhere",
         [](KitTest& t) {
             t.press(0, 0);
             // The frame end leaves just the hold, so what is judged is a button held since an
             // earlier frame.
             t.endFrame();
             t.move(15, 15);
         },
         10, 10, 20, 20, MOUSE_PRESSED},
        {"released inside",
         [](KitTest& t) {
             t.press(15, 15);
             t.release(15, 15);
         },
         10, 10, 20, 20, MOUSE_CLICKED},
        {"release wins over another held button",
         [](KitTest& t) {
             // Three buttons take part: the left is released inside while the right and the middle
             // are down. The later press must not hide the release.
             t.press(15, 15, cv::EVENT_LBUTTONDOWN);
             t.endFrame();
             t.press(15, 15, cv::EVENT_RBUTTONDOWN);
             t.release(15, 15, cv::EVENT_LBUTTONUP);
             t.press(15, 15, cv::EVENT_MBUTTONDOWN);
         },
         10, 10, 20, 20, MOUSE_CLICKED},
        {"press outside, release inside",
         [](KitTest& t) {
             t.press(0, 0);
             t.endFrame();
             t.release(15, 15);
         },
         10, 10, 20, 20, MOUSE_CLICKED},
        {"press inside, release outside",
         [](KitTest& t) {
             t.press(15, 15);
             t.endFrame();
             t.release(50, 50);
         },
         10, 10, 20, 20, MOUSE_OUTSIDE},
        {"released outside, then moved inside",
         [](KitTest& t) {
             t.press(50, 50);
             t.release(50, 50);
             t.move(15, 15);
         },
         10, 10, 20, 20, MOUSE_HOVERING},
        {"released inside, then moved outside",
         [](KitTest& t) {
             t.press(15, 15);
             t.release(15, 15);
             t.move(50, 50);
         },
         10, 10, 20, 20, MOUSE_CLICKED},
        {"released last frame",
         [](KitTest& t) {
             t.press(15, 15);
             t.release(15, 15);
             // Once the frame has ended the release no longer counts, and the cursor left inside
             // gives a hover.
             t.endFrame();
         },
         10, 10, 20, 20, MOUSE_HOVERING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.events(*this);
        EXPECT_EQ(iarea(c.x, c.y, c.w, c.h), c.expected);
    }
}

TEST_F(KitTest, UpdateClearsTheFrameFlagsAndTheScreenBlock) {
    // The screen block is filled with distinct values that are not zero, so a field the frame end
    // forgot to clear would be noticed.
    image.setTo(cv::Scalar(1, 2, 3));
    // Assigning a cv::Mat shares its pixels and raises their reference count; the check of that
    // count below depends on it.
    internal::gScreen.target = image;
    internal::gScreen.kind = BLOCK_ROW;
    internal::gScreen.bounds = cv::Rect(1, 2, 3, 4);
    internal::gScreen.content = cv::Rect(5, 6, 7, 8);
    internal::gScreen.pen = cv::Point(9, 10);
    internal::gScreen.spacing = 11;
    internal::gLastKeyPressed = 42;
    press(20, 30, cv::EVENT_MBUTTONDOWN);

    endFrame();

    for (const tirn_mouse_btn_t& b : mouseState().byButton) {
        EXPECT_FALSE(b.downThisFrame);
        EXPECT_FALSE(b.upThisFrame);
    }
    // The frame end drops the press but keeps what outlives a frame: the hold, for the button and
    // combined, and the cursor.
    EXPECT_FALSE(mouseState().combined.downThisFrame);
    EXPECT_TRUE(mouseState().combined.held);
    EXPECT_TRUE(mouseState().byButton[MIDDLE_BUTTON].held);
    EXPECT_EQ(mouseState().cursor, cv::Point(20, 30));

    EXPECT_EQ(internal::gScreen.bounds, cv::Rect());
    EXPECT_EQ(internal::gScreen.content, cv::Rect());
    EXPECT_EQ(internal::gScreen.pen, cv::Point());
    EXPECT_EQ(internal::gScreen.spacing, 0);
    // The count covers the headers that share these pixels. At 1 the test's image is the last
    // holder, so the kit does not keep the picture alive between frames.
    EXPECT_EQ(image.u->refcount, 1) << "the screen block still holds the image";
    // No key wait with a delay of 0 or less: the last key is left alone.
    EXPECT_EQ(lastKeyPressed(), 42);
}

TEST_F(KitTest, InitSetsBothNamesTheDelayAndForgetsTheLastKey) {
    internal::gLastKeyPressed = 65;
    internal::init("other", 0);
    EXPECT_EQ(internal::gDefaultContext, "other");
    EXPECT_EQ(internal::gCurrentContext, "other");
    EXPECT_EQ(internal::gDelayWaitKey, 0);
    EXPECT_EQ(lastKeyPressed(), -1);
    // With the delay at 0 the update waits for no key, so the -1 set by init is still there
    // afterwards.
    tirn::update();
    EXPECT_EQ(lastKeyPressed(), -1);
}

// A name that was never seen gets a context on first use, with an empty window name and a mouse at
// (0, 0). An empty name means the current window, and the default one if no current window is set.
TEST_F(KitTest, LookupTakesTheNameThenTheCurrentThenTheDefaultWindow) {
    using internal::getContext;
    tirn_context_t* byName = getContext("never-watched");
    EXPECT_TRUE(byName->window.empty());
    EXPECT_EQ(mouse("never-watched"), cv::Point(0, 0));
    EXPECT_FALSE(mouse("never-watched", MOUSE_HELD));
    EXPECT_EQ(getContext("never-watched"), byName);  // created once, then found

    EXPECT_EQ(getContext(""), context);  // current == default == WINDOW
    tirn::context("second");
    EXPECT_EQ(getContext(""), getContext("second"));
    EXPECT_NE(getContext(""), context);

    // The current name is cleared directly, which leaves the default as the last one to fall back
    // on.
    internal::gCurrentContext.clear();
    EXPECT_EQ(getContext(""), context);  // the default window

    // The mouse queries without a name read the current window.
    tirn::context("second");
    // The fixture's press goes to WINDOW although "second" is current, so the query without a name
    // must not see it.
    press(1, 1);
    EXPECT_FALSE(mouse(MOUSE_PRESSED));
    EXPECT_TRUE(mouse(WINDOW, MOUSE_PRESSED));
}

// Callers hold on to the pointer, as the fixture does with `context`. A container that moves its
// elements as it grows, such as a vector of contexts, would leave such pointers dangling; a
// thousand additions would bring that out.
TEST_F(KitTest, ContextsKeepTheirAddressWhileOthersAreAdded) {
    tirn_context_t* first = internal::getContext("a");
    for (int i = 0; i < 1000; i++) internal::getContext("window " + std::to_string(i));
    EXPECT_EQ(internal::getContext("a"), first);
}

TEST_F(KitTest, InitHeadlessSetsTheKitUpAsInitDoesAndGivesTheWindowAFreshContext) {
    // First the context, the key and the current window are put into a used state, so the checks
    // after initHeadless show what it resets and what it keeps.
    tirn_context_t* other = internal::getContext("other");
    setPressOwnership(true, "other");
    feedMouse(cv::EVENT_LBUTTONDOWN, 3, 4, 0, "other");
    cover(cv::Rect(0, 0, 10, 10), "other");
    setKeyPressed(65);
    tirn::context("elsewhere");

    initHeadless("other", 7);
    EXPECT_EQ(internal::gDefaultContext, "other");
    EXPECT_EQ(currentContext(), "other");
    EXPECT_EQ(internal::gDelayWaitKey, 7);
    EXPECT_EQ(lastKeyPressed(), -1);
    // The pointer taken before must remain valid, so the context is reset where it stands and not
    // replaced.
    EXPECT_EQ(internal::getContext("other"), other) << "made fresh in place";
    EXPECT_FALSE(mouse(MOUSE_HELD));
    EXPECT_EQ(mouse(), cv::Point(0, 0));
    EXPECT_TRUE(other->cover.empty());
    EXPECT_TRUE(other->pressOwnership) << "the window's option stays";

    // Fed by name, or the current window's without one; no other window sees it.
    feedMouse(cv::EVENT_RBUTTONDOWN, 5, 6);
    EXPECT_TRUE(mouse("other", RIGHT_BUTTON, MOUSE_PRESSED));
    EXPECT_FALSE(mouse(WINDOW, MOUSE_PRESSED));
    feedMouse(cv::EVENT_MOUSEMOVE, 8, 9, 0, WINDOW);
    EXPECT_EQ(mouse(WINDOW), cv::Point(8, 9));
    EXPECT_EQ(mouse(), cv::Point(5, 6));
    tirn::context("");
    EXPECT_EQ(currentContext(), "");
}

TEST_F(KitTest, AMouseStateSetBackUndoesTheEventsFedSince) {
    press(10, 20, cv::EVENT_MBUTTONDOWN);
    endFrame();
    // This is a copy by value, taken after the frame end, so it holds the button down but no press
    // of the current frame. Later events cannot change it.
    const tirn_mouse_t saved = tirn::mouseState();
    release(50, 60, cv::EVENT_MBUTTONUP);
    move(70, 80);
    endFrame();
    EXPECT_FALSE(mouse(MIDDLE_BUTTON, MOUSE_HELD));

    // Setting the state back must undo the release, the move and the stored release point
    // together: the middle button is held again, the cursor is back at (10, 20) and the release
    // point at (0, 0).
    setMouseState(saved);
    EXPECT_TRUE(mouse(MIDDLE_BUTTON, MOUSE_HELD));
    EXPECT_TRUE(mouse(MOUSE_HELD));
    EXPECT_FALSE(mouse(MOUSE_PRESSED)) << "the press belongs to the frame it was saved after";
    EXPECT_EQ(mouse(), cv::Point(10, 20));
    EXPECT_EQ(mouseReleasedAt(), cv::Point(0, 0));
    EXPECT_EQ(tirn::mouseState(WINDOW).byButton[MIDDLE_BUTTON].pressedAt, cv::Point(10, 20));
}
