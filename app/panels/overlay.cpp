#include "panels/overlay.hpp"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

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

// A colour for each number: a bright hue of saturation 0.86, worked out here (no picture to
// convert in the pass). The hues are those of the circle less the 90 degrees round the
// chosen one's blue (240), taken round what is left by its golden angle, so that any few
// numbers lie far apart: the first twelve 15 degrees at least.
static cv::Scalar trackColour(int id) {
    constexpr double BLUE_FROM = 195.0, BLUE_WIDTH = 90.0, LEFT = 360.0 - BLUE_WIDTH;
    double hue = std::fmod(id * LEFT * 0.3819660113, LEFT);  // (3 - sqrt 5) / 2 of the circle
    if (hue >= BLUE_FROM) hue += BLUE_WIDTH;
    hue /= 60.0;
    const double saturation = 220.0 / 255.0;
    const double x = 1.0 - std::abs(std::fmod(hue, 2.0) - 1.0);
    const double low = 255.0 * (1.0 - saturation);
    const double mid = low + (255.0 - low) * x;
    switch (static_cast<int>(hue)) {  // BGR
        case 0:
            return {low, mid, 255.0};
        case 1:
            return {low, 255.0, mid};
        case 2:
            return {mid, 255.0, low};
        case 3:
            return {255.0, mid, low};
        case 4:
            return {255.0, low, mid};
        default:
            return {mid, low, 255.0};
    }
}

void drawEveryone(const EveryoneState& everyone, cv::Mat& picture) {
    const cv::Size video = everyone.videoSize.area() > 0 ? everyone.videoSize : picture.size();
    const double sx = static_cast<double>(picture.cols) / video.width;
    const double sy = static_cast<double>(picture.rows) / video.height;
    for (const TrackView& track : everyone.tracks) {
        const cv::Scalar colour = trackColour(track.id);
        // Drawn on the window's thread alone: the points' room is kept from pass to pass.
        static std::vector<cv::Point> trail;
        trail.clear();
        for (const cv::Point2d& at : track.trail) {
            trail.emplace_back(cvRound(at.x * sx), cvRound(at.y * sy));
        }
        cv::polylines(picture, trail, false, colour, 1, cv::LINE_AA);
        const cv::Rect box(cvRound(track.box.x * sx), cvRound(track.box.y * sy),
                           cvRound(track.box.width * sx), cvRound(track.box.height * sy));
        cv::rectangle(picture, box, colour, track.seen ? 2 : 1);
        cv::putText(picture, std::to_string(track.id), box.tl() + cv::Point(2, -4),
                    cv::FONT_HERSHEY_SIMPLEX, 0.45, colour, 1, cv::LINE_AA);
    }
}

}  // namespace app
