// The optimal assignment of rows to columns (tracks to detections, truths to hypotheses).

#ifndef TIRN_VIDEO_ASSIGNMENT_HPP
#define TIRN_VIDEO_ASSIGNMENT_HPP

#include <opencv2/core.hpp>
#include <vector>

namespace app {

/// Assigns each row of `cost` (rows by columns, any shape) at most one column, each column
/// at most one row, so that the sum of the costs of the pairs made, plus half of `gate` for
/// each row and each column left out, is least: a pair costing `gate` (positive) or more is
/// never made, and with every cost under the gate, as many pairs as can be are made at the
/// least total cost. Returns, for each row, its column, or -1. The Hungarian method (Kuhn
/// and Munkres) on the matrix extended by one "left out" place for each row and column,
/// O((rows + columns)^3).
std::vector<int> assignRows(const cv::Mat_<double>& cost, double gate);

}  // namespace app

#endif  // TIRN_VIDEO_ASSIGNMENT_HPP
