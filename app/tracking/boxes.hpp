// Measures of boxes the tracking room and its benchmarks share.

#ifndef TIRN_VIDEO_BOXES_HPP
#define TIRN_VIDEO_BOXES_HPP

#include <opencv2/core.hpp>

namespace app {

/// The overlap of two boxes: the area of their intersection over that of their union; 0 for
/// two empty boxes.
inline double overlap(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double common = (a & b).area();
    const double either = a.area() + b.area() - common;
    return either > 0 ? common / either : 0.0;
}

/// The centre of a box.
inline cv::Point2d centreOf(const cv::Rect2d& box) {
    return {box.x + box.width / 2, box.y + box.height / 2};
}

}  // namespace app

#endif  // TIRN_VIDEO_BOXES_HPP
