#include "analysis.hpp"

#include <opencv2/imgproc.hpp>

#include "frame_source.hpp"

namespace app {

void analyseNewFrame(AppState& state) {
    scaleFrame(state.capturedFrame, state.workFrame.size(), state.resizedFrame);
    state.workFrameVersion++;

    // The model learns from every frame, whatever the switches say; its background image
    // (costly, and a pure reading of the model) is made only for the difference.
    state.backgroundSubtractor->apply(state.resizedFrame, state.foregroundMask, -1);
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
    // Every pass draws the panel and the overlay into the shown picture: it starts as a copy.
    if (state.useCannyEdge || state.detectRois) {
        builtPicture(state).copyTo(state.displayFrame);
    } else {
        state.workFrame.copyTo(state.displayFrame);
    }
}

}  // namespace app
