#include "panels/overlay.hpp"

#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>

namespace app {

cv::Rect failureNoticeArea() {
    int baseline = 0;
    const cv::Size size =
        cv::getTextSize(FAILURE_NOTICE_TEXT, cv::FONT_HERSHEY_SIMPLEX, FAILURE_NOTICE_SCALE,
                        FAILURE_NOTICE_THICKNESS, &baseline);
    // The strokes reach half their thickness beyond the outline getTextSize measures.
    const int pad = FAILURE_NOTICE_THICKNESS;
    return cv::Rect(FAILURE_NOTICE_X - pad, FAILURE_NOTICE_Y - size.height - pad,
                    size.width + 2 * pad, size.height + baseline + 2 * pad);
}

PointerInput pointerInput() {
    PointerInput input;
    input.cursor = tirn::mouse();
    input.pressed = tirn::mouse(tirn::MOUSE_PRESSED);
    input.held = tirn::mouse(tirn::MOUSE_HELD);
    input.released = tirn::mouse(tirn::MOUSE_RELEASED);
    input.pressedAt = tirn::mousePressedAt();
    input.releasedAt = tirn::mouseReleasedAt();
    return input;
}

void drawTrackingOverlay(const TrackingState& tracking, const PointerInput& input,
                         cv::Mat& picture) {
    const cv::Point size = tracking.end - tracking.anchor;
    if (tracking.phase == TrackPhase::Selecting && input.held) {
        tirn::printf(picture, tracking.anchor.x + 5, tracking.anchor.y + 5, 0.3, 0xFF0000,
                     "(%d,%d)", tracking.anchor.x, tracking.anchor.y);
        tirn::printf(picture, input.cursor.x + 5, input.cursor.y + 5, 0.3, 0xFF0000, "w:%d, h:%d",
                     size.x, size.y);
    }
    if (tracking.phase == TrackPhase::Idle || tracking.phase == TrackPhase::Selecting) {
        tirn::rect(picture, tracking.anchor.x, tracking.anchor.y, size.x, size.y, 0xFF0000,
                   0xD00000FF);
    } else if (tracking.phase == TrackPhase::Following) {
        const cv::Rect box(cvRound(tracking.bbox.x), cvRound(tracking.bbox.y),
                           cvRound(tracking.bbox.width), cvRound(tracking.bbox.height));
        cv::rectangle(picture, box, cv::Scalar(255, 0, 0), 2, 1, 0);
    } else {
        cv::putText(picture, FAILURE_NOTICE_TEXT, cv::Point(FAILURE_NOTICE_X, FAILURE_NOTICE_Y),
                    cv::FONT_HERSHEY_SIMPLEX, FAILURE_NOTICE_SCALE, cv::Scalar(0, 0, 255),
                    FAILURE_NOTICE_THICKNESS, cv::LINE_8, false);
    }
}

}  // namespace app
