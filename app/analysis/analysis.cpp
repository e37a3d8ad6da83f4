#include "analysis/analysis.hpp"

#include <opencv2/imgproc.hpp>
#include <utility>

#include "sources/frame_source.hpp"

namespace app {

const cv::Mat& frameAsRead(const AnalysisState& state) {
    // workFrame is the black start picture until a frame is read.
    return state.resizedFrame.empty() ? state.workFrame : state.resizedFrame;
}

void setUpAnalysis(AnalysisState& state) {
    state.workFrame = cv::Mat::zeros(FRAME_HEIGHT, FRAME_WIDTH, CV_8UC3);
    state.diffFrame = state.workFrame.clone();
    state.displayFrame = state.workFrame.clone();
    state.backgroundFrame = state.workFrame.clone();
    state.workFrameVersion = 0;
    state.workIsDifference = false;
    state.builtFrom = DisplayInputs();
    state.cannyLowThreshold = 50;
    state.cannyHighThreshold = 150;
    state.useBackgroundSubtraction = false;
    state.useCannyEdge = false;
    state.detectRois = false;
    state.backgroundModel = BackgroundModel(BACKGROUND_HISTORY, BACKGROUND_THRESHOLD);
    state.morphKernel =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5), cv::Point(-1, -1));
    state.contours.clear();
    state.hierarchy.clear();
}

// Whether the background image is made along with the learning: for the difference, and
// always when nothing is kept from pass to pass.
static bool backgroundWanted(const AnalysisState& state) {
    return state.useBackgroundSubtraction || !state.reuseUnchangedWork;
}

// The working frame from the last frame read (resizedFrame) and the background image made
// after it: the frame itself or, with the difference switch on, its difference.
static void makeWorkFrame(AnalysisState& state) {
    // The working frame is the scaled frame or its difference itself, not a copy: nothing
    // draws into it, and each frame read comes in an image of its own.
    if (state.useBackgroundSubtraction) {
        cv::absdiff(state.resizedFrame, state.backgroundFrame, state.diffFrame);
        state.workFrame = state.diffFrame;
    } else {
        state.workFrame = state.resizedFrame;
    }
    state.workIsDifference = state.useBackgroundSubtraction;
    state.workFrameVersion++;
}

void analyseNewFrame(AnalysisState& state) {
    scaleFrame(state.capturedFrame, state.workFrame.size(), state.resizedFrame);

    // The model learns from every frame, whatever the switches say. The background image is
    // costly: made only for the difference, in the same sweep as the learning. The foreground
    // is marked only for the tracks of what moves.
    cv::Mat* background = backgroundWanted(state) ? &state.backgroundFrame : nullptr;
    if (state.markMotion) {
        state.backgroundModel.apply(state.resizedFrame, state.motionMask, background);
    } else {
        state.backgroundModel.learn(state.resizedFrame, background);
    }
    makeWorkFrame(state);
}

static void cannyEdges(AnalysisState& state) {
    cv::cvtColor(state.workFrame, state.edgeFrame, cv::COLOR_BGR2GRAY);
    cv::Canny(state.edgeFrame, state.edgeFrame, state.cannyLowThreshold, state.cannyHighThreshold,
              3, false);
}

static void drawRegionBoxes(AnalysisState& state, cv::Mat& picture) {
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
static void followDifferenceSwitch(AnalysisState& state) {
    // Nothing read yet: the working frame is the blank start picture either way.
    if (state.resizedFrame.empty()) return;
    if (state.workIsDifference == state.useBackgroundSubtraction) return;
    // Made later over the same frame (the switch ticked while paused), the background image
    // is the one the read would have made, since the model has learnt nothing since.
    if (backgroundWanted(state)) state.backgroundModel.getBackgroundImage(state.backgroundFrame);
    makeWorkFrame(state);
}

// The edge or region picture of the working frame, made again only when one of its inputs
// changed since it was last made.
static const cv::Mat& builtPicture(AnalysisState& state) {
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

void buildDisplay(AnalysisState& state) {
    followDifferenceSwitch(state);
    // The picture the window shows stays as it was sent: the new one is built in the other
    // buffer.
    if (state.displayFrame.data == state.shownFrame.data) {
        std::swap(state.displayFrame, state.spareFrame);
    }
    // Every pass draws the panel and the overlay into the shown picture: it starts as a copy.
    if (state.useCannyEdge || state.detectRois) {
        builtPicture(state).copyTo(state.displayFrame);
    } else {
        state.workFrame.copyTo(state.displayFrame);
    }
}

}  // namespace app
