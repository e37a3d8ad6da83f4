// The frame loop: one pass is input, a frame if one is due, the picture, the panels, the
// tracking overlay, then show and record.

#ifndef TIRN_VIDEO_LOOP_HPP
#define TIRN_VIDEO_LOOP_HPP

#include <atomic>
#include <functional>
#include <opencv2/core.hpp>

#include "state.hpp"

namespace app {

/// How a pass ended.
enum class PassOutcome {
    Full,        ///< the picture was shown and the key wait ran
    EndedEarly,  ///< a rewind or an empty read ended it before anything was drawn
    Quit,        ///< Esc, q or Q, or the Quit button
};

/// What a pass has read of the video.
enum class FrameStep { NotRead, Read, EndedEarly };

/// Ends a full pass: shows the picture and waits for a key. Returns the cv::waitKeyEx key
/// code, -1 for none.
using EndFrame = std::function<int(AppState&)>;

/// Reads and analyses a frame when the clock says one is due and the video is not paused;
/// rewinds after the end of the video when its frame count is known. A running tracker's
/// update of the frame read is left under way (finishTrackerUpdate ends it).
FrameStep frameStep(AppState& state);

/// The settings panel's step of a pass: draws the panel (drawSettingsPanel) and gives what
/// the user set to the analysis and the playback (a moved position seeks the video). True
/// when Quit was clicked: the program ends at once, leaving the panel's row and column open.
bool settingsPanelStep(AppState& state);

/// The tracking panel's step, after the settings panel's: draws the panel
/// (drawTrackingPanel) and does what the user asked of the tracker (a new kind starts at
/// once on the current box while a tracker runs).
void trackingPanelStep(AppState& state);

/// One pass of the frame loop. It builds and draws the picture when a frame was read, the
/// mouse moved, was pressed or released, or `redrawNeeded` is set (a key did that; set it
/// after changing the state between passes), and in the pass after such input; otherwise the
/// picture shown stays as it is. `endFrame` shows it and waits for a key (showAndWait for
/// the window); the picture of each frame read is then recorded when a recording is open.
PassOutcome runPass(AppState& state, const EndFrame& endFrame);

/// Sends displayFrame to the window, unless the pass built no picture or the window already
/// shows that very picture. Returns whether it was sent.
bool showPicture(AppState& state);

/// Waits about `waitMs` milliseconds for a key while the window handles its events, painting
/// first when `pictureSent`; with `waitMs` 0 or less, only paints. Returns the cv::waitKeyEx
/// code of the key, -1 for none.
int waitForKey(int waitMs, bool pictureSent);

/// How long the pass's key wait lasts: until the clock's next frame is due (at most
/// MAX_PASS_WAIT_MS, 0 when it is overdue), and at least 1 ms after a file's frame was late,
/// so that the window's events (Esc) are taken however long the source stalls.
int keyWaitMs(const AppState& state);

/// The end of a pass in the window: the kit's end of frame, the picture shown, and a key
/// wait until the clock's next frame is due (at most MAX_PASS_WAIT_MS). Returns the key, or
/// KEY_ESCAPE once the window was closed.
int showAndWait(AppState& state);

/// When the loop ends besides Esc, q, Q and Quit.
struct LoopLimits {
    long passes = 0;    ///< after this many full passes; 0 for no limit
    long progress = 0;  ///< every this many full passes, a progress line on standard error
    /// With no `progress`, one progress line on standard error updated in place (a terminal's).
    bool progressInPlace = false;
    cv::Rect track;  ///< a box to track from the first frame read on; empty for none
    const std::atomic<bool>* stop = nullptr;  ///< set by a signal: ends after the pass
    long passMs = 0;  ///< the clock moves this much per full pass, with no waiting; 0: real time
    /// No window: each pass ends without showing or waiting (the picture is kept as the one
    /// shown), the clock moves a frame period a pass unless passMs says otherwise, and the
    /// loop ends at the end of the video, when it would start again.
    bool headless = false;
};

/// Runs passes in the window until the program ends, counting them in `fullPasses`. An error
/// of a worker (the frame reader, the recorder, the tracker) goes on to the caller.
void runLoop(AppState& state, const LoopLimits& limits);

}  // namespace app

#endif  // TIRN_VIDEO_LOOP_HPP
