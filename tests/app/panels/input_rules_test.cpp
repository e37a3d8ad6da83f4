// The program's keys: Esc, q and Q end it, space pauses and resumes, the arrows step or skip,
// other special keys do nothing.

#include "panels/input_rules.hpp"

#include "video_fixture.hpp"

namespace {

// X11 key codes as cv::waitKeyEx returns them from Debian's Qt windows, and one of Qt's own.
const int LEFT = 0xFF51, UP = 0xFF52, RIGHT = 0xFF53, DOWN = 0xFF54, INSERT = 0xFF63;
const int KEYPAD_LEFT = 0xFF96, KEYPAD_RIGHT = 0xFF98, ESCAPE_KEYSYM = 0xFF1B;
const int QT_LEFT = 0x1000012;

}  // namespace

TEST(KeyActionTest, OnlyTheCharacterKeysAndTheArrowsAct) {
    struct Case {
        int key;
        app::KeyAction action;
    };
    // clang-format off
    const Case cases[] = {
        {27, app::KeyAction::Quit}, {'q', app::KeyAction::Quit}, {'Q', app::KeyAction::Quit},
        {' ', app::KeyAction::TogglePause},
        {-1, app::KeyAction::None}, {'x', app::KeyAction::None}, {0, app::KeyAction::None},
        {LEFT, app::KeyAction::Back}, {KEYPAD_LEFT, app::KeyAction::Back},
        {RIGHT, app::KeyAction::Forward}, {KEYPAD_RIGHT, app::KeyAction::Forward},
        // Special keys whose low byte is 'R', 'T', 'c', Esc, space or 'q', and the low bytes
        // of the arrows.
        {UP, app::KeyAction::None}, {DOWN, app::KeyAction::None},
        {INSERT, app::KeyAction::None}, {ESCAPE_KEYSYM, app::KeyAction::None},
        {QT_LEFT, app::KeyAction::None}, {0xFF20, app::KeyAction::None},
        {0x100 | 'q', app::KeyAction::None},
        {'S', app::KeyAction::None}, {0x100 | 'S', app::KeyAction::None},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(app::keyAction(c.key), c.action);
    }
}

// Each pass ends with the key of `keys`, in turn; what the program does with it.
TEST_F(AppTest, SpacePausesAndResumesWhileArrowsNeitherPauseNorQuit) {
    openOn(writeNumberedVideo("keys", 10, 25));
    struct Step {
        int key;
        app::PassOutcome outcome;
        bool pausedAfter;
    };
    const Step steps[] = {
        {' ', app::PassOutcome::Full, true},      {LEFT, app::PassOutcome::Full, true},
        {RIGHT, app::PassOutcome::Full, true},    {' ', app::PassOutcome::Full, false},
        {INSERT, app::PassOutcome::Full, false},  {UP, app::PassOutcome::Full, false},
        {QT_LEFT, app::PassOutcome::Full, false}, {-1, app::PassOutcome::Full, false},
        {'Q', app::PassOutcome::Quit, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const int key = step.key;
        const app::PassOutcome outcome = app::runPass(state, [key](app::AppState& s) {
            tirn::update(s.windowName);
            return key;
        });
        // The Quit button of the next pass sees the key too: an arrow must not fire "&Quit".
        EXPECT_EQ(tirn::lastKeyPressed(), key);
        EXPECT_EQ(outcome, step.outcome);
        EXPECT_EQ(state.playback.pauseVideo, step.pausedAfter);
    }
}

TEST_F(AppTest, AKeyHandedToTheKitFiresTheQuitButtonsShortcut) {
    openOn(writeNumberedVideo("shortcut", 10, 25));
    tirn::setKeyPressed('q');
    EXPECT_EQ(pass(), app::PassOutcome::Quit);  // "&Quit" in the panel, by its shortcut
    tirn::resetBlocks();                        // Quit left the panel's blocks open

    tirn::setKeyPressed(LEFT);  // 'Q' in its low byte
    EXPECT_EQ(pass(), app::PassOutcome::Full);
}
