// Kit calls on real windows, shown by Qt's offscreen platform: watching, the list form of
// init, and the key wait of update.

#include <gtest/gtest.h>

#include <chrono>
#include <opencv2/highgui.hpp>
#include <string>
#include <tirn/internal.hpp>

using namespace tirn;

TEST(WindowTest, WatchGivesTheWindowAFreshContextFedByItsMouseHandler) {
    init("watched", -1, true);
    tirn_context_t* context = internal::getContext("watched");
    EXPECT_EQ(context->window, "watched");
    // Calling the handler directly, with the context as its last argument, leaves the left button
    // held at (4, 5), so the second watch has state to clear.
    handleMouse(cv::EVENT_LBUTTONDOWN, 4, 5, 0, context);
    EXPECT_TRUE(mouse(LEFT_BUTTON, MOUSE_HELD));

    // Set between the two watches, so that the check on pressOwnership can tell a kept option from
    // the mouse state that is reset.
    setPressOwnership(true, "watched");

    watch("watched", false);
    EXPECT_EQ(internal::getContext("watched"), context);  // overwritten in place
    EXPECT_FALSE(mouse(LEFT_BUTTON, MOUSE_HELD));
    EXPECT_FALSE(mouse(MOUSE_PRESSED));
    EXPECT_EQ(mouse(), cv::Point(0, 0));
    EXPECT_TRUE(context->pressOwnership);  // the window's option stays
    // Windows outlive a test body unless closed; the last test's first pass counts on none being
    // open.
    cv::destroyAllWindows();
}

TEST(WindowTest, TheListFormWatchesEveryWindowAndDefaultsToTheFirst) {
    const cv::String names[] = {"first", "second", "third"};
    init(names, 3, -1, true);
    // Both names must be the first of the list, although two more windows follow it.
    EXPECT_EQ(internal::gDefaultContext, "first");
    EXPECT_EQ(internal::gCurrentContext, "first");
    for (const cv::String& name : names) EXPECT_EQ(internal::getContext(name)->window, name);
    cv::destroyAllWindows();
}

TEST(WindowTest, APositiveDelayWaitsForAKeyInUpdate) {
    init("waiting", 20, true);
    cv::Mat image = cv::Mat::zeros(40, 40, CV_8UC3);
    // Seeded with a value other than -1, so the -1 expected below must come from the update.
    internal::gLastKeyPressed = 5;
    const auto start = std::chrono::steady_clock::now();
    tirn::imshow("waiting", image);
    tirn::update("waiting");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(lastKeyPressed(), -1);  // no key came
    // Allows 5 ms of slack under the 20 ms delay. With no upper bound, a slow machine still
    // passes.
    EXPECT_GE(waited, std::chrono::milliseconds(15));
    cv::destroyAllWindows();
}

TEST(WindowTest, WatchingAWindowThatDoesNotExistSaysToCreateItFirst) {
    struct Refused {
        int code;
        std::string message;
    };
    // Throwing takes control out of watch at the failure and carries the code and message to the
    // catch below.
    setFatalHandler([](int code, const std::string& message) { throw Refused{code, message}; });
    // The order matters: "another" stays open once created, so the pass without a window has to
    // run first.
    for (const bool otherWindowOpen : {false, true}) {
        SCOPED_TRACE(otherWindowOpen);
        if (otherWindowOpen) init("another", -1, true);
        try {
            watch("never-made", false);
            ADD_FAILURE() << "watched";
        } catch (const Refused& e) {
            EXPECT_EQ(e.code, 11);
            EXPECT_NE(e.message.find("No window named \"never-made\" to watch. Create it first"),
                      std::string::npos)
                << e.message;
        }
    }
    // The handler outlasts this test; left in place, it would throw Refused in later tests that do
    // not catch it.
    setFatalHandler(nullptr);
    cv::destroyAllWindows();
}
