// The program's whole state and the pass of its frame loop.

#ifndef TIRN_VIDEO_STATE_HPP
#define TIRN_VIDEO_STATE_HPP

#include <functional>
#include <future>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "analysis/background_model.hpp"
#include "sources/frame_source.hpp"
#include "panels/panel.hpp"
#include "threads/task_thread.hpp"
#include "tracking/tracking.hpp"

namespace app {

/// Size of the working frame and of every picture the program shows.
const int FRAME_WIDTH = 960;
const int FRAME_HEIGHT = 540;

/// Key code that ends the program; closing the window counts as this key.
const int KEY_ESCAPE = 27;

/// Rate used when a video's own rate is missing, zero or unusable.
const int FALLBACK_FPS = 25;

/// Highest rate taken from a video. Above it a frame would be due in every pass anyway;
/// such rates come from containers without one (a raw MJPEG stream reports 1 200 000).
const int MAX_FPS = 1000;

/// The background model's settings: the frames its learning rate settles on, and the squared
/// distance (in variances) under which a pixel is background.
const int BACKGROUND_HISTORY = 30;
const double BACKGROUND_THRESHOLD = 16.0;

/// What a display build is made from: the working frame (by the count of times it was
/// made) and the switches and thresholds that shape the picture.
struct DisplayInputs {
    long frameVersion = -1;
    bool useCannyEdge = false;
    bool detectRois = false;
    int cannyLowThreshold = 0;
    int cannyHighThreshold = 0;

    bool operator==(const DisplayInputs& other) const {
        return frameVersion == other.frameVersion && useCannyEdge == other.useCannyEdge &&
               detectRois == other.detectRois && cannyLowThreshold == other.cannyLowThreshold &&
               cannyHighThreshold == other.cannyHighThreshold;
    }
};

/// Everything the program keeps for its whole run. Images are 960 by 540, 8-bit BGR, and
/// never share pixels.
struct AppState {
    cv::String windowName = "TIRN Ehnanced UI Canny Edge";
    cv::VideoCapture capture;             ///< the video as opened; the source takes it over
    SourceMode sourceMode;                ///< how the source is read: a file, or live
    std::unique_ptr<FrameSource> source;  ///< the video's frames at working size, read ahead

    cv::Mat workFrame;        ///< current frame at working size, or its difference
    cv::Mat diffFrame;        ///< difference between the frame and the learnt background
    cv::Mat displayFrame;     ///< the picture built, drawn into and shown each pass
    cv::Mat backgroundFrame;  ///< background image of the background model
    cv::Mat morphKernel;      ///< 5 by 5 rectangle for dilate and erode
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;

    // Scratch images reused from pass to pass.
    cv::Mat capturedFrame;  ///< the frame as read (from the source: at working size)
    cv::Mat resizedFrame;   ///< the frame at working size
    cv::Mat edgeFrame;      ///< grey, edge and region masks

    // Work kept from pass to pass, so that a pass does only what its inputs ask for.
    bool reuseUnchangedWork = true;  ///< false recomputes everything in every pass
    long workFrameVersion = 0;       ///< +1 each time workFrame is made anew
    bool workIsDifference = false;   ///< workFrame holds the difference, not the frame
    cv::Mat builtFrame;              ///< the last edge or region picture, before any drawing
    DisplayInputs builtFrom;         ///< what builtFrame was made from
    cv::Mat shownFrame;              ///< the picture the window shows now
    cv::Mat spareFrame;  ///< the other picture buffer: a picture is never built in the shown one

    // A pass in which nothing changed (no frame read, no key, the mouse where it was) would
    // build the very picture the window shows: it builds nothing and waits again.
    bool redrawNeeded = true;  ///< set by a key and by changes made between passes
    bool settlePass = false;   ///< the last pass built on input: this one builds too
    bool pictureKept = false;  ///< this pass built nothing: displayFrame is the last picture
    cv::Point drawnCursor;     ///< the cursor when the picture was last built
    bool drawnHeld = false;    ///< whether a button was held then

    int cannyLowThreshold = 50;
    int cannyHighThreshold = 150;
    int fps = 0;            ///< playback rate in frames per second; the pacing divisor
    int fpsMax = 0;         ///< upper end of the rate control
    double videoFps = 0;    ///< the video's own rate, for times in the video
    int framePosition = 0;  ///< frames read since the start, the last rewind or seek
    int frameCount = 0;     ///< frame count the video reports; 0 or negative when unknown
    int elapsedMs = 1000;   ///< pacing counter: +10 per full pass, 0 after each read
    long framesRead = 0;    ///< frames read in the whole run, for the figures at the end

    bool useBackgroundSubtraction = false;
    bool useCannyEdge = false;
    bool detectRois = false;
    bool pauseVideo = false;

    BackgroundModel backgroundModel{BACKGROUND_HISTORY, BACKGROUND_THRESHOLD};

    std::vector<std::string> trackerTypes;
    std::string trackerType;
    TrackerMaker trackerMaker = makeTracker;
    cv::Ptr<cv::legacy::Tracker> tracker;  ///< the tracker of the last start
    cv::Rect2d bbox;
    TrackingState tracking;                     ///< the selection and the tracker's phase
    std::unique_ptr<TaskThread> trackerThread;  ///< where the tracker's updates run
    std::future<TrackerUpdate> pendingUpdate;   ///< the tracker's update under way, if any

    MovableWindow settingsWindow;
    MovableWindow trackingWindow = trackingPanel(FRAME_WIDTH);  ///< drawn above the settings panel
};

/// Opens the video at `path`: a file, an image sequence pattern or a network stream (read
/// live). False when it cannot be opened.
bool openVideo(AppState& state, const std::string& path);

/// Opens camera `index`, read live. False when it cannot be opened.
bool openCamera(AppState& state, int index);

/// Makes the images, reads rate and frame count, creates the background model and the
/// tracker, and starts reading the video ahead: everything of the start-up but the window.
/// The video must be open, again before each call: the source takes it over.
void setUp(AppState& state);

/// The frame rate the program plays at for a rate the video reports: truncated toward
/// zero; missing, zero, unusable rates and rates above MAX_FPS give FALLBACK_FPS.
int playbackRate(double reportedFps);

/// The frame count the program uses for a count the video reports: truncated toward zero,
/// kept within the range of an int.
int reportedFrameCount(double reportedCount);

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

/// Reads and analyses a frame when the pacing counter allows it and the video is not
/// paused; rewinds after the end of the video when its frame count is known. A running
/// tracker's update of the frame read is left under way (finishTrackerUpdate ends it).
FrameStep frameStep(AppState& state);

/// One pass of the frame loop. It builds and draws the picture when a frame was read, the
/// mouse moved, was pressed or released, or `redrawNeeded` is set (a key did that; set it
/// after changing the state between passes), and in the pass after such input; otherwise the
/// picture shown stays as it is.
PassOutcome runPass(AppState& state, const EndFrame& endFrame);

/// Sends displayFrame to the window, unless the pass built no picture or the window already
/// shows that very picture. Returns whether it was sent.
bool showPicture(AppState& state);

/// Waits about `waitMs` milliseconds for a key while the window handles its events, painting
/// first when `pictureSent`; with `waitMs` 0 or less, only paints. Returns the cv::waitKeyEx
/// code of the key, -1 for none.
int waitForKey(int waitMs, bool pictureSent);

/// Shows the picture after the kit's end of frame; `waitMs` is the key wait. Returns the
/// key, or KEY_ESCAPE once the window was closed.
int showAndWait(AppState& state, int waitMs);

}  // namespace app

#endif  // TIRN_VIDEO_STATE_HPP
