// Frame analysis: what becomes of each frame read, and the picture built from it each pass.

#ifndef TIRN_VIDEO_ANALYSIS_HPP
#define TIRN_VIDEO_ANALYSIS_HPP

#include <opencv2/core.hpp>
#include <vector>

#include "analysis/background_model.hpp"

namespace app {

/// Size of the working frame and of every picture the program shows.
const int FRAME_WIDTH = 960;
const int FRAME_HEIGHT = 540;

/// The background model's settings: the frames its learning rate settles on, and the squared
/// distance (in variances) under which a pixel is background.
const int BACKGROUND_HISTORY = 30;
const double BACKGROUND_THRESHOLD = 16.0;

/// Regions whose outline encloses more than this many pixels get a box.
const double MIN_REGION_AREA = 250.0;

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

/// The pictures of the run and the switches and thresholds that make them. Images are 960 by
/// 540, 8-bit BGR, and never share pixels.
struct AnalysisState {
    cv::Mat workFrame;        ///< current frame at working size, or its difference
    cv::Mat diffFrame;        ///< difference between the frame and the learnt background
    cv::Mat displayFrame;     ///< the picture built, drawn into and shown each pass
    cv::Mat backgroundFrame;  ///< background image of the background model
    cv::Mat morphKernel;      ///< 5 by 5 rectangle for dilate and erode
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;

    // Scratch images reused from pass to pass.
    cv::Mat capturedFrame;  ///< the frame as read (from the source: at working size)
    cv::Mat resizedFrame;   ///< the frame at working size, as read (see frameAsRead)
    cv::Mat edgeFrame;      ///< grey, edge and region masks
    /// What moves in the last frame read, as the model marks it (255 foreground); made only
    /// while markMotion is set, else left as it was.
    cv::Mat motionMask;
    bool markMotion = false;  ///< the next frames' learning marks motionMask too

    // Work kept from pass to pass, so that a pass does only what its inputs ask for.
    bool reuseUnchangedWork = true;  ///< false recomputes everything in every pass
    long workFrameVersion = 0;       ///< +1 each time workFrame is made anew
    bool workIsDifference = false;   ///< workFrame holds the difference, not the frame
    cv::Mat builtFrame;              ///< the last edge or region picture, before any drawing
    DisplayInputs builtFrom;         ///< what builtFrame was made from
    cv::Mat shownFrame;              ///< the picture the window shows now
    cv::Mat spareFrame;  ///< the other picture buffer: a picture is never built in the shown one

    int cannyLowThreshold = 50;
    int cannyHighThreshold = 150;
    bool useBackgroundSubtraction = false;
    bool useCannyEdge = false;
    bool detectRois = false;

    BackgroundModel backgroundModel{BACKGROUND_HISTORY, BACKGROUND_THRESHOLD};
};

/// The last frame read at working size, as read, whatever the view shows (workFrame may
/// hold its difference): what a tracker learns from and follows. Black before the first.
const cv::Mat& frameAsRead(const AnalysisState& state);

/// Makes the black images, the thresholds, switches, model and kernel of the start.
void setUpAnalysis(AnalysisState& state);

/// After a frame was read into capturedFrame: scales it to working size as 8-bit BGR (a
/// frame of another kind is converted first), feeds the background model and makes
/// workFrame from it.
void analyseNewFrame(AnalysisState& state);

/// Builds displayFrame from workFrame: a copy, its Canny edges, or a copy with boxes round
/// the regions its edges outline. The boxes go into the shown picture only. The edge or
/// region picture is reused while the frame, the switches and the thresholds stay as they
/// were (unless reuseUnchangedWork is false). When the difference switch changed since
/// workFrame was made, workFrame is made again first: a paused picture follows it at once.
/// The picture is never built in shownFrame's buffer, which stays as it was sent.
void buildDisplay(AnalysisState& state);

}  // namespace app

#endif  // TIRN_VIDEO_ANALYSIS_HPP
