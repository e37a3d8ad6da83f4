/*
 * Lays the chart out from the top down on one canvas: title and subtitle, a legend, then one block
 * per row with its share bars on the left and its cost bar on the right. The canvas height follows
 * from the row with the most bars and the number of rows, so it is settled before any drawing. The
 * file is written last, and that is the one step whose failure is reported.
 */
#include "bar_chart.hpp"

#include <algorithm>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <tirn/tirn.hpp>

namespace bench {

namespace {
const unsigned int COST_COLOR = 0xFF6F6F;
}

bool drawBarChart(const BarChart& chart, const std::string& path, const char* program) {
    size_t bars = 1;
    for (const BarRow& row : chart.rows) bars = std::max(bars, row.bars.size());
    const int barStep = 12;
    // Up to three bars fit the minimum, 12 * 3 + 10 = 46 pixels; four need 58.
    const int rowHeight = std::max(46, barStep * static_cast<int>(bars) + 10);
    cv::Mat picture(110 + rowHeight * static_cast<int>(chart.rows.size()), 960, CV_8UC3,
                    cv::Scalar(49, 52, 49));
    tirn::text(picture, 20, 16, chart.title, 0.55, 0xFFFFFF);
    tirn::text(picture, 20, 40, chart.subtitle, 0.4, 0xCECECE);
    int x = 20;
    for (const BarSeries& s : chart.series) {
        tirn::rect(picture, x, 62, 14, 8, s.color, s.color);
        tirn::text(picture, x + 20, 60, s.label);
        x += 210;
    }
    tirn::rect(picture, x, 62, 14, 8, COST_COLOR, COST_COLOR);
    tirn::text(picture, x + 20, 60, chart.costLabel);

    double largest = 0;
    for (const BarRow& row : chart.rows) largest = std::max(largest, row.cost);
    // With no rows or no positive cost, 1 keeps the division below defined.
    if (!(largest > 0)) largest = 1;
    const int barLeft = 200, barWidth = 370, costLeft = 680, costWidth = 170;
    int y = 90;
    for (const BarRow& row : chart.rows) {
        tirn::text(picture, 20, y + 14, row.label, 0.45, 0xFFFFFF);
        // A bar takes its colour from the series at the same index, so the shorter list ends the
        // loop.
        for (size_t i = 0; i < row.bars.size() && i < chart.series.size(); ++i) {
            const unsigned int color = chart.series[i].color;
            const int top = y + barStep * static_cast<int>(i);
            const double share = std::min(100.0, std::max(0.0, row.bars[i].share));
            // A share of 25 gives 370 * 25 / 100 = 92 pixels; 0 still leaves a 1-pixel mark.
            const int width = std::max(1, static_cast<int>(barWidth * share / 100.0));
            tirn::rect(picture, barLeft, top, width, 10, color, color);
            tirn::text(picture, barLeft + width + 6, top, row.bars[i].text, 0.35, 0xCECECE);
        }
        const int costBar = std::max(1, static_cast<int>(costWidth * row.cost / largest));
        tirn::rect(picture, costLeft, y + barStep, costBar, 10, COST_COLOR, COST_COLOR);
        tirn::text(picture, costLeft + costBar + 6, y + barStep, row.costText, 0.35, 0xCECECE);
        y += rowHeight;
    }
    if (!cv::imwrite(path, picture)) {
        std::fprintf(stderr, "%s: cannot write picture: %s\n", program, path.c_str());
        return false;
    }
    return true;
}

}  // namespace bench
