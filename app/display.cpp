#include "display.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace app {

namespace {

// The few calls of the X protocol library needed to try a connection. It is loaded at run
// time, as the window library itself does, so the program does not link it.
struct XcbConnection;
using XcbConnect = XcbConnection* (*)(const char*, int*);
using XcbHasError = int (*)(XcbConnection*);
using XcbDisconnect = void (*)(XcbConnection*);

// -1 when the library or its calls cannot be found, else whether the server answered.
// A connection that works stays open until the program ends: a server that resets when its
// last client leaves (Xvfb as xvfb-run starts it) would otherwise reset right before the
// window library connects, and refuse it.
int tryXConnection(const char* display) {
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return -1;
    auto connect = reinterpret_cast<XcbConnect>(dlsym(library, "xcb_connect"));
    auto hasError = reinterpret_cast<XcbHasError>(dlsym(library, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<XcbDisconnect>(dlsym(library, "xcb_disconnect"));
    int answered = -1;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        XcbConnection* connection = connect(display, nullptr);
        answered = hasError(connection) == 0 ? 1 : 0;
        if (answered == 1) return answered;  // the library stays loaded for the connection
        disconnect(connection);              // also frees a connection in its error state
    }
    dlclose(library);
    return answered;
}

}  // namespace

bool displayAvailable(std::string& why) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::string(platform).rfind("xcb", 0) != 0) {
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        why = "no display: DISPLAY is not set";
        return false;
    }
    if (tryXConnection(display) == 0) {
        why = std::string("no display: cannot connect to the X server at DISPLAY=") + display;
        return false;
    }
    return true;
}

}  // namespace app
