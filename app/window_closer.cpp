/*
 * Asks this process's own X11 windows to close after a stop request has stood for a grace period
 * with no newer one. A request is one byte written to a process-wide pipe; the thread begun by
 * start polls the other end, waits out the grace, then finds the windows by process id and sends
 * each a WM_DELETE_WINDOW message. The same pipe wakes that thread when finish ends it, so start
 * has to come first, and the pipe stays open for a later start.
 */
#include "window_closer.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <type_traits>

namespace app {

namespace {

// The few parts of the X library used here. It is loaded when needed, as the window library
// loads it: the program links no X library of its own.
using XDisplay = void;
using XWindow = unsigned long;
using XAtom = unsigned long;
// Field order and types follow Xlib's own client message event, since the library reads this
// memory directly. The data are longs even at format 32.
struct XClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    XDisplay* display;
    XWindow window;
    XAtom messageType;
    int format;
    long data[5];
};
// The padding gives the union the full size of Xlib's event, so the library may copy a whole event
// from it.
union XEvent {
    XClientMessage message;
    long pad[24];
};
const int X_CLIENT_MESSAGE = 33;
const XAtom X_CARDINAL = 6;

struct XLibrary {
    XDisplay* (*openDisplay)(const char*);
    int (*closeDisplay)(XDisplay*);
    XWindow (*rootWindow)(XDisplay*);
    XAtom (*internAtom)(XDisplay*, const char*, int);
    int (*queryTree)(XDisplay*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*);
    int (*getProperty)(XDisplay*, XWindow, XAtom, long, long, int, XAtom, XAtom*, int*,
                       unsigned long*, unsigned long*, unsigned char**);
    int (*sendEvent)(XDisplay*, XWindow, int, long, XEvent*);
    int (*flush)(XDisplay*);
    int (*free)(void*);

    // Stops at the first name not found and leaves the later pointers null, so the table may be
    // used only after true.
    bool load(void* library) {
        const auto find = [library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        return find(openDisplay, "XOpenDisplay") && find(closeDisplay, "XCloseDisplay") &&
               find(rootWindow, "XDefaultRootWindow") && find(internAtom, "XInternAtom") &&
               find(queryTree, "XQueryTree") && find(getProperty, "XGetWindowProperty") &&
               find(sendEvent, "XSendEvent") && find(flush, "XFlush") && find(free, "XFree");
    }
};

// The process that made `window`, from its _NET_WM_PID; 0 when it does not say.
long ownerOf(const XLibrary& x, XDisplay* display, XWindow window, XAtom pidAtom) {
    XAtom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    long pid = 0;
    // Reads at most one 32-bit item from offset 0 without deleting the property; zero is Xlib's
    // success.
    if (x.getProperty(display, window, pidAtom, 0, 1, 0, X_CARDINAL, &type, &format, &items, &after,
                      &value) == 0 &&
        value != nullptr && format == 32 && items == 1) {
        // Xlib hands format 32 items over as longs, whatever the width of a long.
        pid = *reinterpret_cast<long*>(value);
    }
    if (value != nullptr) x.free(value);
    return pid;
}

// Asks the windows of this process under `parent` to close; a window manager puts them a
// level or two below the root.
int closeUnder(const XLibrary& x, XDisplay* display, XWindow parent, int depth,
               const XAtom atoms[3]) {
    XWindow root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (x.queryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
    int asked = 0;
    // A window of this process is asked and not searched further. Others are searched while depth
    // lasts: from 3 at the root, its children, grandchildren and great-grandchildren are looked
    // at.
    for (unsigned i = 0; i < count; i++) {
        if (ownerOf(x, display, children[i], atoms[0]) == getpid()) {
            XEvent event{};
            event.message.type = X_CLIENT_MESSAGE;
            event.message.window = children[i];
            event.message.messageType = atoms[1];
            event.message.format = 32;
            event.message.data[0] = static_cast<long>(atoms[2]);
            // With an empty event mask the X server delivers the message to the client that
            // created the window.
            x.sendEvent(display, children[i], 0, 0, &event);
            asked++;
        } else if (depth > 1) {
            asked += closeUnder(x, display, children[i], depth - 1, atoms);
        }
    }
    if (children != nullptr) x.free(children);
    return asked;
}

// The stop requests' way from the signal handler to the thread: [read end, write end].
int gWake[2] = {-1, -1};

}  // namespace

int closeOwnWindows() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return 0;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return 0;
    XLibrary x{};
    XDisplay* display = x.load(library) ? x.openDisplay(name) : nullptr;
    int asked = 0;
    if (display != nullptr) {
        // The 1 asks for the atom only if it already exists: a zero means no window can carry a
        // process id, and the walk is skipped.
        const XAtom atoms[3] = {x.internAtom(display, "_NET_WM_PID", 1),
                                x.internAtom(display, "WM_PROTOCOLS", 0),
                                x.internAtom(display, "WM_DELETE_WINDOW", 0)};
        if (atoms[0] != 0) asked = closeUnder(x, display, x.rootWindow(display), 3, atoms);
        x.flush(display);
        x.closeDisplay(display);
    }
    // Comes after the display is closed, because the pointers in the table lead into this library.
    dlclose(library);
    return asked;
}

void WindowCloser::start() {
    // Made once and reused. Non-blocking ends let the drain loop stop when the pipe is empty and
    // keep a write in a signal handler from waiting.
    if (gWake[0] < 0 && pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    shared_ = std::make_shared<Shared>();
    worker_.start("window closer", shared_, [shared = shared_] {
        pollfd wake{gWake[0], POLLIN, 0};
        bool requested = false;
        for (;;) {
            // Waits without limit until a request arrives, then for the grace period only; another
            // request during it starts the wait again.
            const int ready = poll(&wake, 1, requested ? WINDOW_CLOSE_GRACE_MS : -1);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (shared->stopping) return;
            }
            if (ready > 0) {
                char bytes[16];
                // Empties the pipe, so several requests waiting together count as one.
                while (read(gWake[0], bytes, sizeof bytes) > 0) {
                }
                requested = true;
            } else if (ready == 0) {
                closeOwnWindows();
                requested = false;
            }
        }
    });
}

void WindowCloser::requestStop() {
    if (gWake[1] < 0) return;
    const ssize_t written = write(gWake[1], "s", 1);
    // A failed write on a full pipe loses nothing, as the bytes already there wake the thread.
    static_cast<void>(written);
}

void WindowCloser::finish() {
    // Empty when start never ran, could not make the pipe, or finish was already called.
    if (!shared_) return;
    worker_.stop();
    requestStop();  // wakes the thread, which sees the stop first
    worker_.end();
    shared_.reset();
}

}  // namespace app
