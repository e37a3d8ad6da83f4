// How a box looks: the colour histogram of its middle, and how alike two such looks are.

#ifndef TIRN_VIDEO_LOOK_HPP
#define TIRN_VIDEO_LOOK_HPP

#include <opencv2/core.hpp>

namespace app {

/// The colour histogram of the middle of `box` in `frame` (8-bit, 1 or 3 channels): 60% of
/// its width and 80% of its height, where the object is rather than its background; 8 bins a
/// channel, summing to 1. Empty for a box outside `frame`.
cv::Mat lookOf(const cv::Mat& frame, const cv::Rect2d& box);

/// 1 for two identical histograms, 0 for two with nothing in common (1 less their
/// Bhattacharyya distance); 0 when either is empty.
double likeness(const cv::Mat& look, const cv::Mat& other);

}  // namespace app

#endif  // TIRN_VIDEO_LOOK_HPP
