/*
 * Translates key codes into actions and carries them out on the playback. applyKey() hands the
 * code to the kit, then acts on what keyAction() makes of it; only Quit returns true.
 */
#include "panels/input_rules.hpp"

#include <tirn/tirn.hpp>

namespace app {

void setUpWindowInput(const cv::String& windowName) {
    tirn::setPressOwnership(true, windowName);
}

KeyAction keyAction(int key) {
    switch (key) {
        case KEY_ESCAPE:
        case 'q':
        case 'Q':
            return KeyAction::Quit;
        case ' ':
            return KeyAction::TogglePause;
        case KEY_LEFT:
        case KEY_KEYPAD_LEFT:
            return KeyAction::Back;
        case KEY_RIGHT:
        case KEY_KEYPAD_RIGHT:
            return KeyAction::Forward;
        default:
            return KeyAction::None;
    }
}

bool applyKey(Playback& playback, int key) {
    // Comes before the switch because its cases return: the kit is given each code, -1 and the
    // quitting keys included.
    tirn::setKeyPressed(key);
    switch (keyAction(key)) {
        case KeyAction::Quit:
            return true;
        case KeyAction::TogglePause:
            playback.pauseVideo = !playback.pauseVideo;
            return false;
        case KeyAction::Back:
            stepFrames(playback, -1);
            return false;
        case KeyAction::Forward:
            stepFrames(playback, 1);
            return false;
        case KeyAction::None:
            return false;
    }
    return false;
}

}  // namespace app
