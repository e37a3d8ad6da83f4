// Misuse of the kit ends the process: one line on standard output, exit status 255. These
// tests open no window, so the error's key wait returns at once. A fatal handler can turn the
// misuse into an exception instead, after which the kit carries on.

#include "kit_fixture.hpp"

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace tirn;

namespace {

// One row of the table that both table-driven tests run. The misuse receives the fixture so that
// its lambda can draw on the fixture's image. The message is the bare text a handler receives; the
// printed line puts "[TIRN] Fatal error (code N): " before it.
struct FatalCase {
    const char* name;
    std::function<void(KitTest&)> misuse;
    int code;
    std::string message;
};

const std::string MISMATCH =
    "Mismatch in the number of begin*()/end*() calls. You are calling one more than the other.";
const std::string OPEN_AT_UPDATE =
    "Calling update() before finishing all begin*()/end*() calls. Did you forget to call a "
    "begin*() or an end*()? Check if every begin*() has an appropriate end*() call before you "
    "call update().";
const std::string NO_BLOCK =
    "You are using a function that should be enclosed by begin*() and end*(), but you probably "
    "forgot to call begin*().";
// Expected when a block is open but of the other kind, as in endColumn() after beginRow(). With no
// block open at all, the same call is expected to give MISMATCH and code 1 instead.
const std::string WRONG_END =
    "Calling wrong type of end*(). E.g. endColumn() instead of endRow(). Check if your begin*() "
    "calls are matched with their appropriate end*() calls.";
const std::string NO_CONTEXT = "Unable to read context. Did you forget to call tirn::init()?";
// One case forgets init() first and still expects this text rather than NO_CONTEXT, so the button
// number has to be checked before the context.
const std::string BAD_BUTTON =
    "Invalid mouse button. Are you using one of the available: tirn::{RIGHT,MIDDLE,LEFT}_BUTTON ?";

// The format arrives with its quotation marks already on: badFormat("\"%x\"", true) starts with:
// Invalid trackbar format "%x". The integer flag adds the clause about %d and %i. This is plain
// text, never passed to printf, so %% stays two characters.
std::string badFormat(const std::string& named, bool integer = false) {
    return "Invalid trackbar format " + named +
           ". The format receives one long double: use exactly one %Lf, %Le, %Lg or %La (or "
           "their upper-case forms)" +
           (integer ? ", or %d or %i on an integer trackbar," : "") +
           " with optional flags, width and precision of at most 4 digits, and any other text, "
           "%% for a percent sign.";
}

const std::string BAD_INT_COUNTER_FORMAT =
    "Invalid counter format \"%s\". An int counter's format receives one int: use exactly one "
    "%d, %i, %o, %x, %X, %u or %c with optional flags, width and precision of at most 4 digits, "
    "and any other text, %% for a percent sign.";

const std::string NO_DISPLAY =
    "No window can be opened: no display: DISPLAY is not set. Run the program on a display, or "
    "on a virtual one (xvfb-run -a PROGRAM), or ask tirn::displayAvailable() before init() or "
    "watch().";

// The environment of a machine without a display, for the life of the guard.
class NoDisplay {
  public:
    // Each value is copied into a string before unsetenv(), because the pointer from getenv() need
    // not stay valid afterwards. The null test matters too, since a std::string can't be built
    // from a null pointer.
    NoDisplay() {
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
    }
    // A variable that was unset stays unset, while one that was set but empty comes back empty;
    // the set flag tells the two apart. When a handler throws out of init() or watch(), unwinding
    // runs this, so the next case sees the real environment again.
    ~NoDisplay() {
        for (const Saved& s : saved_) {
            if (s.set) setenv(s.name, s.value.c_str(), 1);
        }
    }

  private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Empties both the default and the current context name, the state in which the "before init"
// cases expect code 5.
void forgetInit(KitTest&) {
    internal::gDefaultContext.clear();
    internal::gCurrentContext.clear();
}

// Built on the first call and then shared. The lambdas capture nothing and take all they need from
// the fixture passed in, so the same table can run both in child processes and in the test's own
// process. Calls that lead up to a misuse must succeed, or an earlier error would be reported in
// its place.
const std::vector<FatalCase>& misuses() {
    static const std::vector<FatalCase> cases = {
        {"endRow with nothing open", [](KitTest&) { endRow(); }, 1, MISMATCH},
        {"endColumn with nothing open", [](KitTest&) { endColumn(); }, 1, MISMATCH},
        {"update with a row open",
         [](KitTest& t) { beginRow(t.image, 0, 0); update(KitTest::WINDOW); }, 2, OPEN_AT_UPDATE},
        {"imshow with a column open",
         [](KitTest& t) { beginColumn(t.image, 0, 0); tirn::imshow(KitTest::WINDOW, t.image); },
         2, OPEN_AT_UPDATE},
        {"space with nothing open", [](KitTest&) { space(10); }, 3, NO_BLOCK},
        {"nested row with nothing open", [](KitTest&) { beginRow(10, 10, 0); }, 3, NO_BLOCK},
        {"nested column with nothing open", [](KitTest&) { beginColumn(); }, 3, NO_BLOCK},
        {"text with nothing open", [](KitTest&) { text("x"); }, 3, NO_BLOCK},
        // A bad pointer for %s: formatting it first would crash rather than report.
        {"printf with nothing open, before formatting",
         [](KitTest&) { tirn::printf("%s", reinterpret_cast<const char*>(8)); }, 3, NO_BLOCK},
        {"window with nothing open", [](KitTest&) { window(10, 10, "x"); }, 3, NO_BLOCK},
        {"rect with nothing open", [](KitTest&) { rect(10, 10, 0, 0); }, 3, NO_BLOCK},
        {"image with nothing open", [](KitTest& t) { tirn::image(t.image); }, 3, NO_BLOCK},
        {"button with nothing open", [](KitTest&) { button("x"); }, 3, NO_BLOCK},
        {"image button with nothing open",
         [](KitTest& t) { button(t.image, t.image, t.image); }, 3, NO_BLOCK},
        {"checkbox with nothing open", [](KitTest&) { bool b = false; checkbox("x", &b); }, 3,
         NO_BLOCK},
        {"counter with nothing open", [](KitTest&) { int i = 0; counter(&i); }, 3, NO_BLOCK},
        {"button before init", [](KitTest& t) { forgetInit(t); button(t.image, 0, 0, "x"); }, 5,
         NO_CONTEXT},
        {"checkbox before init",
         [](KitTest& t) { forgetInit(t); bool b = false; checkbox(t.image, 0, 0, "x", &b); }, 5,
         NO_CONTEXT},
        {"endColumn for a row", [](KitTest& t) { beginRow(t.image, 0, 0); endColumn(); }, 4, WRONG_END},
        {"endRow for a column", [](KitTest& t) { beginColumn(t.image, 0, 0); endRow(); }, 4, WRONG_END},
        {"query before init", [](KitTest& t) { forgetInit(t); mouse(MOUSE_HELD); }, 5, NO_CONTEXT},
        {"cursor before init", [](KitTest& t) { forgetInit(t); mouse(); }, 5, NO_CONTEXT},
        {"press point before init", [](KitTest& t) { forgetInit(t); mousePressedAt(); }, 5,
         NO_CONTEXT},
        {"iarea before init", [](KitTest& t) { forgetInit(t); iarea(0, 0, 1, 1); }, 5, NO_CONTEXT},
        {"update before init", [](KitTest& t) { forgetInit(t); update(); }, 5, NO_CONTEXT},
        {"button 3", [](KitTest&) { mouse(3, MOUSE_HELD); }, 6, BAD_BUTTON},
        {"button -1, even before init", [](KitTest& t) { forgetInit(t); mouse(-1, MOUSE_HELD); }, 6, BAD_BUTTON},
        {"button -1 by name", [](KitTest&) { mouse("w", -1, MOUSE_HELD); }, 6, BAD_BUTTON},
        {"a 101st nested block",
         [](KitTest& t) {
             beginColumn(t.image, 0, 0);
             // The column is block 1 and the rows with i = 0 to 98 bring the count to 100, so the
             // row with i = 99 is the 101st and must fail. The column comes first because a
             // beginRow() without an image needs an open block.
             for (int i = 0; i < internal::STACK_SIZE; i++) beginRow();
         },
         7,
         "Too many nested begin*() calls: at most 100 rows and columns can be open at once. "
         "Check if every begin*() has an appropriate end*() call."},
        {"init with an empty list", [](KitTest&) { init(static_cast<const cv::String*>(nullptr), 0); }, 8,
         "Calling init() with an empty list of windows. Pass at least one window name."},
        // The window library would end the process at its first call instead.
        {"init with no display",
         [](KitTest&) {
             NoDisplay none;
             init("no-display");
         },
         10, NO_DISPLAY},
        {"watch with no display",
         [](KitTest&) {
             NoDisplay none;
             watch("no-display", false);
         },
         10, NO_DISPLAY},
        {"trackbar of a double with an int format",
         [](KitTest& t) {
             // The value lies inside 0 to 10, leaving the format as the mistake under test. %d is
             // accepted on integer trackbars only, so the expected message lacks the integer
             // clause.
             double value = 5;
             trackbar(t.image, 0, 0, 100, &value, 0.0, 10.0, 1, "%d");
         },
         9, badFormat("\"%d\"")},
        {"trackbar of an int at the pen with a hexadecimal format",
         [](KitTest& t) {
             int value = 5;
             // The row supplies the pen position that this form of trackbar() needs; without it
             // the expected error would be NO_BLOCK.
             beginRow(t.image, 0, 0);
             trackbar(100, &value, 0, 10, 1, "%x");
         },
         9, badFormat("\"%x\"", true)},
        {"counter with a string format",
         [](KitTest& t) {
             int value = 5;
             counter(t.image, 0, 0, &value, 1, "%s");
         },
         9, BAD_INT_COUNTER_FORMAT},
    };
    return cases;
}

// Writes to standard error, the stream a death test reads, and then returns instead of throwing,
// which leaves the kit to end the process itself.
void noteAndReturn(int code, const std::string& message) {
    std::cerr << "handler saw " << code << ": " << message << "\n";
}

}  // namespace

class FatalTest : public KitTest {
  protected:
    void SetUp() override {
        // In this style the child process runs the test binary afresh up to the death statement,
        // rather than going on from a bare fork, so the code before an EXPECT_EXIT runs in the
        // child as well.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        KitTest::SetUp();
    }
    // The handler outlives a single test, so it is removed here; the test of returned handlers
    // relies on finding none installed.
    void TearDown() override { tirn::setFatalHandler(nullptr); }
};

TEST_F(FatalTest, EveryMisuseEndsTheProcessWithItsCodeAndMessage) {
    for (const FatalCase& c : misuses()) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Every misuse exits with 255, so its own code can be checked only in this text. The
        // matcher puts a newline in front and anchors at the end: the error must start a line of
        // its own and be the last output.
        const std::string line =
            "[TIRN] Fatal error (code " + std::to_string(c.code) + "): " + c.message + "\n";
        // The child sends its standard output to standard error, where the death test reads.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                c.misuse(*this);
            },
            testing::ExitedWithCode(255), testing::EndsWith("\n" + line));
    }
}

// Here the misuses run one after another in the test's own process, so whatever a misuse leaves
// behind would show in the checks after the catch.
TEST_F(FatalTest, AThrowingHandlerGetsEveryMisuseAndTheNextFrameWorks) {
    for (const FatalCase& c : misuses()) {
        SCOPED_TRACE(c.name);
        SetUp();
        tirn::setFatalHandler(throwKitError);
        try {
            c.misuse(*this);
            // Reached only when the misuse returns normally. The failure is recorded without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "the misuse went unreported";
        } catch (const KitError& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.message, c.message);
        }
        // Several misuses leave blocks open on the fixture's image: all are closed.
        EXPECT_TRUE(internal::blockStackEmpty());
        // The count covers every cv::Mat sharing these pixels. 1 means the fixture's own header
        // alone; a block still keeping a copy would make it 2 or more.
        EXPECT_EQ(image.u->refcount, 1) << "a closed block still holds the image";

        // The next frame, drawn as a fresh kit would.
        tirn::context(KitTest::WINDOW);
        cv::Mat after = cv::Mat::zeros(60, 80, CV_8UC3);
        beginColumn(after, 10, 10);
        button(40, 20, "x");
        endColumn();
        // An open block would make this throw with code 2, as the handler is still installed.
        EXPECT_NO_THROW(update(KitTest::WINDOW));
        cv::Mat fresh = cv::Mat::zeros(60, 80, CV_8UC3);
        // Drawn by coordinates with no block, at the spot where the column's pen starts, so the
        // two pictures must match if the misuse left no trace in the kit's state.
        button(fresh, 10, 10, 40, 20, "x");
        EXPECT_TRUE(samePicture(after, fresh));
    }
}

// Both lines are expected, in this order: the handler's own, then the kit's usual one. So the
// handler runs before the kit prints and exits.
TEST_F(FatalTest, AHandlerThatReturnsEndsTheProcessAsByDefault) {
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            tirn::setFatalHandler(noteAndReturn);
            endRow();
        },
        testing::ExitedWithCode(255),
        testing::EndsWith("handler saw 1: " + MISMATCH +
                          "\n[TIRN] Fatal error (code 1): " + MISMATCH + "\n"));
}

TEST_F(FatalTest, SettingAHandlerReturnsThePreviousOneAndNullRestoresTheDefault) {
    // Each call returns the handler it replaces, and null stands for the default. The chain goes
    // from null to throwKitError to noteAndReturn and back to null, after which the death test
    // checks that the default behaviour has really returned.
    EXPECT_EQ(tirn::setFatalHandler(throwKitError), nullptr);
    EXPECT_EQ(tirn::setFatalHandler(noteAndReturn), &throwKitError);
    EXPECT_EQ(tirn::setFatalHandler(nullptr), &noteAndReturn);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            endColumn();
        },
        testing::ExitedWithCode(255),
        testing::EndsWith("\n[TIRN] Fatal error (code 1): " + MISMATCH + "\n"));
}

// An OpenCV exception thrown inside a row leaves the blocks open; resetBlocks() is the way back.
TEST_F(FatalTest, ResetBlocksAfterAnOpenCVExceptionInsideARowLetsTheNextUpdateSucceed) {
    tirn::setFatalHandler(throwKitError);  // an open block at update() throws instead of ending
    cv::Mat canvas = cv::Mat::zeros(60, 80, CV_8UC3);
    // At 100 by 100 this can't fit the canvas of 80 by 60, so drawing it fails inside OpenCV
    // rather than in the kit's own checks. The fatal handler is therefore not involved, and
    // nothing closes the blocks.
    cv::Mat tooLarge = cv::Mat::zeros(100, 100, CV_8UC3);
    beginColumn(canvas, 0, 0);
    beginRow();
    EXPECT_THROW(tirn::image(tooLarge), cv::Exception);
    // Makes sure the column and row really were left open; otherwise the checks after
    // resetBlocks() would pass without proving anything.
    EXPECT_FALSE(internal::blockStackEmpty());

    tirn::resetBlocks();
    EXPECT_TRUE(internal::blockStackEmpty());
    // Emptying the stack must also let go of the canvas, leaving the local variable as its one
    // holder.
    EXPECT_EQ(canvas.u->refcount, 1);
    EXPECT_NO_THROW(update(KitTest::WINDOW));
    // A new pair must open and close cleanly: a leftover column would give endRow() the wrong type
    // to close, or leave a block open for the last update().
    beginRow(canvas, 0, 0);
    endRow();
    EXPECT_NO_THROW(update(KitTest::WINDOW));
}
