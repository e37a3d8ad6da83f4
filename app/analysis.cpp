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

void analyseNewFrame(AppState& state) {
    cv::Mat converted;
    cv::resize(asEightBitBgr(state.capturedFrame, converted), state.resizedFrame,
               state.workFrame.size(), 0, 0, cv::INTER_LINEAR);
    state.resizedFrame.copyTo(state.workFrame);

    // The model learns from every frame, whatever the switches say. The foreground mask
    // that apply() writes is replaced at once by the background image.
    state.backgroundSubtractor->apply(state.workFrame, state.backgroundFrame, -1);
    state.backgroundSubtractor->getBackgroundImage(state.backgroundFrame);

    if (state.useBackgroundSubtraction) {
        cv::absdiff(state.workFrame, state.backgroundFrame, state.diffFrame);
        state.diffFrame.copyTo(state.workFrame);
    }
}

static void cannyEdges(AppState& state) {
    cv::cvtColor(state.workFrame, state.edgeFrame, cv::COLOR_BGR2GRAY);
    cv::Canny(state.edgeFrame, state.edgeFrame, state.cannyLowThreshold, state.cannyHighThreshold,
              3, false);
}

static void drawRegionBoxes(AppState& state) {
    cannyEdges(state);
    const cv::Point anchor(-1, -1);
    cv::dilate(state.edgeFrame, state.edgeFrame, state.morphKernel, anchor, 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    cv::erode(state.edgeFrame, state.edgeFrame, state.morphKernel, anchor, 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    cv::findContours(state.edgeFrame, state.contours, state.hierarchy, cv::RETR_EXTERNAL,
                     cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));

    state.workFrame.copyTo(state.displayFrame);
    for (const std::vector<cv::Point>& contour : state.contours) {
        if (cv::contourArea(contour, false) > MIN_REGION_AREA) {
            const cv::Rect r = cv::boundingRect(contour);
            cv::rectangle(state.displayFrame, cv::Point(r.x, r.y),
                          cv::Point(r.x + r.width, r.y + r.height), cv::Scalar(255, 0, 0), 2,
                          cv::LINE_8, 0);
        }
    }
}

void buildDisplay(AppState& state) {
    // With regions on, the edge picture would be overwritten: it is not made at all.
    if (state.detectRois) {
        drawRegionBoxes(state);
    } else if (state.useCannyEdge) {
        cannyEdges(state);
        cv::cvtColor(state.edgeFrame, state.displayFrame, cv::COLOR_GRAY2BGR);
    } else {
        state.workFrame.copyTo(state.displayFrame);
    }
}

}  // namespace app
