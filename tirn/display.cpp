// Whether the window system can be reached before any window is opened: the Qt-based
// window library ends the process when it finds no display, which no caller can catch.

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <tirn/tirn.hpp>

namespace tirn {

namespace {

// The few calls of the X protocol library needed to try a connection. It is loaded at run
// time, as the window library itself does, so the kit does not link it.
struct XcbConnection;
using XcbConnect = XcbConnection* (*)(const char*, int*);
using XcbHasError = int (*)(XcbConnection*);
using XcbDisconnect = void (*)(XcbConnection*);

// The one connection kept open, and the display it reaches.
struct HeldConnection {
    void* library = nullptr;
    XcbConnection* connection = nullptr;
    XcbHasError hasError = nullptr;
    XcbDisconnect disconnect = nullptr;
    std::string display;
};
HeldConnection gHeldConnection;
std::mutex gHeldConnectionMutex;

// -1 when the library or its calls cannot be found, else whether the server answered.
// A connection that works stays open until the program ends: a server that resets when its
// last client leaves (Xvfb as xvfb-run starts it) would otherwise reset right before the
// window library connects, and refuse it. One is kept, not one per call: a later call on
// the same display answers from it while it is sound, and a new one replaces it.
int tryXConnection(const char* display) {
    std::lock_guard<std::mutex> lock(gHeldConnectionMutex);
    HeldConnection& held = gHeldConnection;
    if (held.connection != nullptr && held.display == display &&
        held.hasError(held.connection) == 0) {
        return 1;
    }
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return -1;
    auto connect = reinterpret_cast<XcbConnect>(dlsym(library, "xcb_connect"));
    auto hasError = reinterpret_cast<XcbHasError>(dlsym(library, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<XcbDisconnect>(dlsym(library, "xcb_disconnect"));
    int answered = -1;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        XcbConnection* connection = connect(display, nullptr);
        answered = hasError(connection) == 0 ? 1 : 0;
        if (answered == 1) {
            // The new connection replaces the one held; the library stays loaded for it.
            if (held.connection != nullptr) {
                held.disconnect(held.connection);
                dlclose(held.library);
            }
            held = HeldConnection{library, connection, hasError, disconnect, display};
            return answered;
        }
        disconnect(connection);  // also frees a connection in its error state
    }
    dlclose(library);
    return answered;
}

bool xDisplayAvailable(std::string& why) {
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

// Whether a Wayland compositor listens at `socketPath`.
bool compositorAnswers(const std::string& socketPath) {
    sockaddr_un address{};
    if (socketPath.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return false;
    const bool answered =
        connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(socketFd);
    return answered;
}

bool waylandDisplayAvailable(std::string& why) {
    // Qt's Wayland platform comes in a package of its own (qtwayland5 on Debian): without
    // its client library the platform cannot be loaded at all.
    void* client = dlopen("libQt5WaylandClient.so.5", RTLD_LAZY | RTLD_LOCAL);
    if (client == nullptr) {
        why = "no display: Qt's wayland platform is not installed (QT_QPA_PLATFORM=wayland)";
        return false;
    }
    dlclose(client);
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0') {
        why = "no display: QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set";
        return false;
    }
    // A relative name lives in the runtime folder, as the Wayland library looks for it.
    std::string socketPath = display;
    if (display[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        socketPath = std::string(runtime != nullptr ? runtime : "") + "/" + display;
    }
    if (!compositorAnswers(socketPath)) {
        why =
            std::string("no display: no Wayland compositor answers at WAYLAND_DISPLAY=") + display;
        return false;
    }
    return true;
}

}  // namespace

bool displayAvailable(std::string& why) {
    // Qt reads "name:option:option"; the name alone chooses the platform, in any case.
    const char* setting = std::getenv("QT_QPA_PLATFORM");
    std::string platform = setting != nullptr ? setting : "";
    platform = platform.substr(0, platform.find(':'));
    std::transform(platform.begin(), platform.end(), platform.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    if (platform.empty() || platform == "xcb") return xDisplayAvailable(why);
    if (platform == "wayland") return waylandDisplayAvailable(why);
    // Platforms that draw into memory or serve their own screen need no display.
    if (platform == "offscreen" || platform == "minimal" || platform == "vnc") return true;
    why = "no display that can be checked: QT_QPA_PLATFORM=" + std::string(setting) +
          " is not one of xcb, wayland, offscreen, minimal or vnc";
    return false;
}

}  // namespace tirn
