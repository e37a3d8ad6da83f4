// The sparkline: a small line chart of a series of values.

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

void sparkline(tirn_block_t& block, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color) {
    if (values.empty()) {
        text(block, x, y, "No data.", TEXT_SCALE, TEXT_COLOR, false);
    } else if (values.size() == 1) {
        text(block, x, y, "Insufficient data points.", TEXT_SCALE, TEXT_COLOR, false);
    } else {
        double smallest;
        double largest;
        findMinMax(values, &smallest, &largest);
        render::sparkline(block, values, cv::Rect(x, y, width, height), smallest, largest, color);
    }
    updateLayoutFlow(block, cv::Size(width, height));
}

void findMinMax(const std::vector<double>& values, double* min, double* max) {
    *min = values[0];
    *max = values[0];
    // A value that is not finite gives way to the first finite one and never takes its place.
    for (size_t i = 1; i < values.size(); i++) {
        const double v = values[i];
        if (!std::isfinite(v)) continue;
        if (!std::isfinite(*max) || v > *max) *max = v;
        if (!std::isfinite(*min) || v < *min) *min = v;
    }
}

}  // namespace internal

namespace render {

// The row of `value`: the largest on the top row, the smallest 5 pixels above the bottom edge.
// A zero range (all values equal) puts every value halfway between; the fraction is kept in
// [0, 1] so that no bounds a caller passes give a NaN, and the row stops at the ends of the
// int range.
static int row(const cv::Rect& position, double value, double smallest, double largest) {
    const double range = largest - smallest;
    double fraction = range > 0 ? (value - smallest) / range : 0.5;
    if (fraction > 1) {
        fraction = 1;
    } else if (!(fraction >= 0)) {
        fraction = 0;
    }
    return internal::toIntClamped(fraction * (5.0 - position.height) + position.y +
                                  position.height - 5);
}

void sparkline(tirn_block_t& block, const std::vector<double>& values, const cv::Rect& position,
               double smallest, double largest, unsigned int color) {
    if (values.size() < 2) return;  // no segment
    const cv::Scalar lineColor = internal::hexToScalar(color);
    // One step per value, not per segment: the last point lies a step short of the right edge.
    const double step = static_cast<double>(position.width) / values.size();
    double running = position.x;  // by repeated addition, as the points are spaced
    for (size_t i = 0; i + 1 < values.size(); i++) {
        const int x1 = internal::toIntClamped(running);
        running += step;
        const int x2 = internal::toIntClamped(running);
        // A point that is not finite has no place: the segments touching it are left out.
        if (!std::isfinite(values[i]) || !std::isfinite(values[i + 1])) continue;
        cv::line(block.target, cv::Point(x1, row(position, values[i], smallest, largest)),
                 cv::Point(x2, row(position, values[i + 1], smallest, largest)), lineColor, 1,
                 cv::LINE_8);
    }
}

}  // namespace render

using namespace internal;

void sparkline(cv::Mat& where, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color) {
    internal::sparkline(screenOn(where), values, x, y, width, height, color);
}

void sparkline(cv::Mat&& where, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color) {
    sparkline(where, values, x, y, width, height, color);
}

void sparkline(const std::vector<double>& values, int width, int height, unsigned int color) {
    tirn_block_t& block = topBlock();
    internal::sparkline(block, values, block.pen.x, block.pen.y, width, height, color);
}

}  // namespace tirn
