// The program's whole state: the rooms' records, the window, the clock and the recording.

#ifndef TIRN_VIDEO_STATE_HPP
#define TIRN_VIDEO_STATE_HPP

#include <functional>
#include <memory>
#include <opencv2/core.hpp>

#include "clock.hpp"
#include "panels/panels.hpp"
#include "sources/recorder.hpp"

namespace app {

/// The steady clock, in ms.
double steadyNowMs();

/// Everything the program keeps for its whole run: each room's record, and the loop's own.
/// A room's functions take their own record, and read another's by const reference.
struct AppState {
    cv::String windowName = "TIRN Ehnanced UI Canny Edge";

    Playback playback;       ///< the source and where playing it stands (sources)
    AnalysisState analysis;  ///< the pictures and the switches that make them (analysis)
    TrackingState tracking;  ///< the selection, the tracker and its phase (tracking)
    PanelsState panels;      ///< where the panels lie (panels)

    PlaybackClock clock;                        ///< when the next frame is due
    std::function<double()> now = steadyNowMs;  ///< the clock's time, in ms
    /// Passes wait for the clock, and for a file's frame at most FRAME_WAIT_MS; false when the
    /// clock moves per pass: no pass waits for it, and a file's frame is waited for until it
    /// comes.
    bool waitForTime = true;
    std::unique_ptr<Recorder> recorder;  ///< the pictures shown; null when not recording
    long framesRecorded = 0;             ///< frames read whose picture was recorded
    bool recordingFailed = false;        ///< the file could not be written: it stopped there
    long fullPasses = 0;                 ///< passes that showed the picture

    // A pass in which nothing changed (no frame read, no key, the mouse where it was) would
    // build the very picture the window shows: it builds nothing and waits again.
    bool redrawNeeded = true;  ///< set by a key and by changes made between passes
    bool settlePass = false;   ///< the last pass built on input: this one builds too
    bool pictureKept = false;  ///< this pass built nothing: displayFrame is the last picture
    cv::Point drawnCursor;     ///< the cursor when the picture was last built
    bool drawnHeld = false;    ///< whether a button was held then
    /// The pass waited for a file's frame that did not come (a server that stalls): its key
    /// wait still takes the window's events, so that Esc is seen however late the frame.
    bool frameLate = false;
};

/// Makes the images, reads rate and frame count, creates the background model and the
/// tracker, and starts reading the video ahead: everything of the start-up but the window.
/// The video must be open, again before each call: the source takes it over.
void setUp(AppState& state);

}  // namespace app

#endif  // TIRN_VIDEO_STATE_HPP
