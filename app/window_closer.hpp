// Ending the program while the window library holds the window thread in a dialog of its
// own (the toolbar's "Save current image"): the dialog runs its own event loop, and the
// frame loop, which ends the run on a stop signal, waits until it returns.

#ifndef TIRN_VIDEO_WINDOW_CLOSER_HPP
#define TIRN_VIDEO_WINDOW_CLOSER_HPP

#include <memory>

#include "threads/worker.hpp"

namespace app {

/// How long after a stop request the frame loop has to end before its windows are closed.
const int WINDOW_CLOSE_GRACE_MS = 150;

/// Asks every window of this process on the X display named by DISPLAY to close, as the
/// window manager's close button does: a dialog returns as if cancelled, and the frame loop
/// takes the closed main window for Esc. It uses a display connection of its own, so any
/// thread may call it. Returns the windows asked; 0 without an X display.
int closeOwnWindows();

/// A thread that closes the process's windows (closeOwnWindows) when a stop was requested
/// and the frame loop has not ended WINDOW_CLOSE_GRACE_MS later.
class WindowCloser {
  public:
    WindowCloser() = default;
    ~WindowCloser() { finish(); }
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;

    /// Starts the thread; requestStop() then reaches it.
    void start();

    /// Tells the thread that a stop was requested. Safe in a signal handler.
    static void requestStop();

    /// The frame loop ended: the thread ends without closing anything.
    void finish();

  private:
    struct Shared : WorkerShared {};
    std::shared_ptr<Shared> shared_;
    Worker worker_;
};

}  // namespace app

#endif  // TIRN_VIDEO_WINDOW_CLOSER_HPP
