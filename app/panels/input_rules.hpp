// The program's rules for the keyboard and the mouse of its window.

#ifndef TIRN_VIDEO_INPUT_RULES_HPP
#define TIRN_VIDEO_INPUT_RULES_HPP

#include <opencv2/core.hpp>

#include "sources/playback.hpp"

namespace app {

/// Key code that ends the program; closing the window counts as this key.
const int KEY_ESCAPE = 27;

/// cv::waitKeyEx's codes for the arrows and the keypad's arrows (NumLock off) of Debian's Qt
/// windows: the X keysyms, whose low bytes are 'Q' and 'S' and 'V' and 'X'.
const int KEY_LEFT = 0xFF51;
const int KEY_RIGHT = 0xFF53;
const int KEY_KEYPAD_LEFT = 0xFF96;
const int KEY_KEYPAD_RIGHT = 0xFF98;

/// Gives each press in the window to the control under it until its release
/// (tirn::setPressOwnership), so that a drag begun on the video leaves every control of
/// every panel alone, wherever it passes or ends. The kit must know the window's name.
void setUpWindowInput(const cv::String& windowName);

/// What a key does in the program.
enum class KeyAction {
    None,
    Quit,         ///< Esc, q or Q: ends the program as Quit does
    TogglePause,  ///< space: pauses and resumes, as "Pause Video" does
    Back,         ///< Left: paused, the frame before; playing, SKIP_SECONDS back
    Forward,      ///< Right: paused, the frame after; playing, SKIP_SECONDS on
};

/// The action of a cv::waitKeyEx code; -1 (no key) and every other key do nothing. Special
/// keys are codes above 255 and never pass for these characters.
KeyAction keyAction(int key);

/// Acts on the key of the pass's key wait: hands it to the kit, so that the panels' '&'
/// shortcuts see it in the next pass, pauses or resumes on space, and steps or skips on the
/// arrows (stepFrames). Returns whether the key ends the program.
bool applyKey(Playback& playback, int key);

}  // namespace app

#endif  // TIRN_VIDEO_INPUT_RULES_HPP
