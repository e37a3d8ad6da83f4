#include "analysis.hpp"

#include <opencv2/imgproc.hpp>

namespace app {

// The video readers deliver 8-bit BGR, but OpenCV's image-sequence reader hands pictures
// on as they are stored (grey, with transparency, 16-bit, floating point), and it is the
// reader of .hdr pictures and of files FFmpeg refuses. Every analysis and the tracker
// expect 8-bit BGR.
static const cv::Mat& asEightBitBgr(const cv::Mat& frame, cv::Mat& converted) {
    if (frame.type() == CV_8UC3) return frame;
    double scale = 1.0;
    if (frame.depth() == CV_16U) scale = 1.0 / 256.0;
    if (frame.depth() == CV_32F || frame.depth() == CV_64F) scale = 255.0;
    cv::Mat eightBit;
    frame.convertTo(eightBit, CV_8U, scale);
    if (eightBit.channels() == 3) {
        converted = eightBit;
    } else if (eightBit.channels() == 4) {
        cv::cvtColor(eightBit, converted, cv::COLOR_BGRA2BGR);
    } else {
        cv::Mat grey;
        cv::extractChannel(eightBit, grey, 0);
        cv::cvtColor(grey, converted, cv::COLOR_GRAY2BGR);
    }
    return converted;
}

// The working frame from the last frame read (resizedFrame): the frame itself or, with the
// difference switch on, its difference from the learnt background.
static void makeWorkFrame(AppState& state) {
    // The background image is costly and a pure reading of the model: made only for the
    // difference. Made later over the same frame (the switch ticked while paused), it is
    // the one the read would have made, since the model has learnt nothing since.
    if (state.useBackgroundSubtraction || !state.reuseUnchangedWork) {
        state.backgroundSubtractor->getBackgroundImage(state.backgroundFrame);
    }

    // The working frame is one copy of the scaled frame or of its difference, never both.
    if (state.useBackgroundSubtraction) {
        cv::absdiff(state.resizedFrame, state.backgroundFrame, state.diffFrame);
        state.diffFrame.copyTo(state.workFrame);
    } else {
        state.resizedFrame.copyTo(state.workFrame);
    }
    state.workIsDifference = state.useBackgroundSubtraction;
    state.workFrameVersion++;
}

void analyseNewFrame(AppState& state) {
    cv::Mat converted;
    cv::resize(asEightBitBgr(state.capturedFrame, converted), state.resizedFrame,
               state.workFrame.size(), 0, 0, cv::INTER_LINEAR);

    // The model learns from every frame, whatever the switches say.
    state.backgroundSubtractor->apply(state.resizedFrame, state.foregroundMask, -1);
    makeWorkFrame(state);
}

static void cannyEdges(AppState& state) {
    cv::cvtColor(state.workFrame, state.edgeFrame, cv::COLOR_BGR2GRAY);
    cv::Canny(state.edgeFrame, state.edgeFrame, state.cannyLowThreshold, state.cannyHighThreshold,
              3, false);
}

static void drawRegionBoxes(AppState& state, cv::Mat& picture) {
    cannyEdges(state);
    const cv::Point anchor(-1, -1);
    cv::dilate(state.edgeFrame, state.edgeFrame, state.morphKernel, anchor, 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    cv::erode(state.edgeFrame, state.edgeFrame, state.morphKernel, anchor, 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    cv::findContours(state.edgeFrame, state.contours, state.hierarchy, cv::RETR_EXTERNAL,
                     cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));

    state.workFrame.copyTo(picture);
    for (const std::vector<cv::Point>& contour : state.contours) {
        if (cv::contourArea(contour, false) > MIN_REGION_AREA) {
            const cv::Rect r = cv::boundingRect(contour);
            cv::rectangle(picture, cv::Point(r.x, r.y), cv::Point(r.x + r.width, r.y + r.height),
                          cv::Scalar(255, 0, 0), 2, cv::LINE_8, 0);
        }
    }
}

// With the difference switch changed since the working frame was made, it is made again:
// a paused picture follows the switch at once.
static void followDifferenceSwitch(AppState& state) {
    // Nothing read yet: the working frame is the blank start picture either way.
    if (state.resizedFrame.empty()) return;
    if (state.workIsDifference != state.useBackgroundSubtraction) makeWorkFrame(state);
}

// The edge or region picture of the working frame, made again only when one of its inputs
// changed since it was last made.
static const cv::Mat& builtPicture(AppState& state) {
    const DisplayInputs inputs{state.workFrameVersion, state.useCannyEdge, state.detectRois,
                               state.cannyLowThreshold, state.cannyHighThreshold};
    if (state.reuseUnchangedWork && inputs == state.builtFrom) return state.builtFrame;

    // With regions on, the edge picture would be overwritten: it is not made at all.
    if (state.detectRois) {
        drawRegionBoxes(state, state.builtFrame);
    } else {
        cannyEdges(state);
        cv::cvtColor(state.edgeFrame, state.builtFrame, cv::COLOR_GRAY2BGR);
    }
    state.builtFrom = inputs;
    return state.builtFrame;
}

void buildDisplay(AppState& state) {
    followDifferenceSwitch(state);
    // Every pass draws the panel and the overlay into the shown picture: it starts as a copy.
    if (state.useCannyEdge || state.detectRois) {
        builtPicture(state).copyTo(state.displayFrame);
    } else {
        state.workFrame.copyTo(state.displayFrame);
    }
}

}  // namespace app
