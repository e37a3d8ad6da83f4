/*
 * Reduces a box to a colour histogram and scores two of them, an empty matrix standing for no look
 * and scoring 0.
 */
#include "tracking/look.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace app {

cv::Mat lookOf(const cv::Mat& frame, const cv::Rect2d& box) {
    const double w = box.width * 0.6, h = box.height * 0.8;
    // A box 100 wide at x 10 gives a middle 60 wide from x 30.
    const cv::Rect middle =
        cv::Rect(cvRound(box.x + (box.width - w) / 2), cvRound(box.y + (box.height - h) / 2),
                 std::max(1, cvRound(w)), std::max(1, cvRound(h))) &
        cv::Rect(cv::Point(0, 0), frame.size());
    if (middle.empty()) return cv::Mat();
    const cv::Mat patch = frame(middle);
    // A fourth channel is ignored, as the arrays below hold three entries.
    const int channels = std::min(patch.channels(), 3);
    const int all[] = {0, 1, 2};
    const int bins[] = {8, 8, 8};
    const float range[] = {0, 256};
    const float* ranges[] = {range, range, range};
    cv::Mat histogram;
    cv::calcHist(&patch, 1, all, cv::Mat(), histogram, channels, bins, ranges);
    // Counts become shares, whatever the box's size: 30 of 120 pixels give 0.25.
    histogram /= static_cast<double>(middle.area());
    return histogram;
}

double likeness(const cv::Mat& look, const cv::Mat& other) {
    // compareHist raises an error on histograms of different shapes, as from grey and colour
    // frames.
    if (look.empty() || other.empty() || look.size != other.size) return 0.0;
    return 1.0 - cv::compareHist(look, other, cv::HISTCMP_BHATTACHARYYA);
}

}  // namespace app
