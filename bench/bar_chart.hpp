// A chart of bars drawn with the kit: for each row, one bar per series (a share of 0 to
// 100%) and one for a cost, scaled to the largest.

#ifndef TIRN_BENCH_BAR_CHART_HPP
#define TIRN_BENCH_BAR_CHART_HPP

#include <string>
#include <vector>

namespace bench {

struct BarSeries {
    unsigned int color;  ///< 0xRRGGBB
    std::string label;
};

struct Bar {
    double share;      ///< 0 to 100
    std::string text;  ///< written after the bar
};

struct BarRow {
    std::string label;
    std::vector<Bar> bars;  ///< one per series
    double cost;            ///< drawn against the largest cost of all rows
    std::string costText;
};

struct BarChart {
    std::string title;
    std::string subtitle;
    std::vector<BarSeries> series;
    std::string costLabel;
    std::vector<BarRow> rows;
};

/// Draws `chart` into a PNG at `path`; false (with a line on standard error, prefixed by
/// `program`) when it cannot be written.
bool drawBarChart(const BarChart& chart, const std::string& path, const char* program);

}  // namespace bench

#endif  // TIRN_BENCH_BAR_CHART_HPP
