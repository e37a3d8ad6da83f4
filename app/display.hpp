// Whether the window system can be reached before any window is opened: the Qt-based
// window library ends the process when it finds no display.

#ifndef TIRN_VIDEO_DISPLAY_HPP
#define TIRN_VIDEO_DISPLAY_HPP

#include <string>

namespace app {

/// True when a window can be opened. Otherwise false, with what is missing in `why`.
/// By the Qt platform QT_QPA_PLATFORM names: for xcb (or none), DISPLAY must be set and its
/// server must accept a connection; for wayland, Qt's wayland platform must be installed
/// and a compositor must answer at WAYLAND_DISPLAY; offscreen, minimal and vnc need no
/// display. Any other platform is refused: it cannot be checked, and Qt would end the
/// process when it failed.
bool displayAvailable(std::string& why);

}  // namespace app

#endif  // TIRN_VIDEO_DISPLAY_HPP
