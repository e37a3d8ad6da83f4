// Whether the window system can be reached before any window is opened: the Qt-based
// window library ends the process when it finds no display.

#ifndef TIRN_VIDEO_DISPLAY_HPP
#define TIRN_VIDEO_DISPLAY_HPP

#include <string>

namespace app {

/// True when a window can be opened. Otherwise false, with what is missing in `why`.
/// A Qt platform other than X (QT_QPA_PLATFORM, for instance "offscreen") is trusted;
/// for X, DISPLAY must be set and its server must accept a connection.
bool displayAvailable(std::string& why);

}  // namespace app

#endif  // TIRN_VIDEO_DISPLAY_HPP
