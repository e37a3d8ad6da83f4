// tirn-bench-chart: draws the cost of a pass by case, from tirn-bench's JSON output, with the
// kit itself (text, rectangles, sparkline) into a PNG.
//
//     build/bench/tirn-bench --benchmark_out=bench.json --benchmark_out_format=json
//     build/bench/tirn-bench-chart bench.json chart.png

#include <algorithm>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

namespace {

// One case after its repetitions have been reduced to medians; both bars and the printed figures
// are drawn from it.
struct PassCost {
    std::string name;    ///< switches/frame/tracker, as the benchmark names it
    double ms = 0;       ///< the program's pass
    double floorMs = 0;  ///< its floor
    double ratio = 0;    ///< median of the pass over its floor, iteration by iteration
};

// Sorts its own copy, so the caller's order survives. An even count yields the upper of the two
// middle values: 1, 2, 3, 4 gives index 2, which is 3. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The pass cases of the results, median over the repetitions, in the benchmark's order.
std::vector<PassCost> readPassCosts(const cv::FileStorage& results) {
    // The map sorts its keys by name, so this list remembers the order in which cases first
    // appeared.
    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, std::vector<double>>> values;
    for (const cv::FileNode& run : results["benchmarks"]) {
        const std::string name = run["run_name"].string();
        // rfind from position 0 is a prefix test. Google Benchmark also writes aggregate entries
        // (mean, median) when a case is repeated; taking those in would count the same repetitions
        // twice.
        if (name.rfind("pass/", 0) != 0 || run["run_type"].string() != "iteration") continue;
        // "pass/D+C+R/read/kcf/iterations:60/manual_time" is shown as "D+C+R/read/kcf".
        const size_t end = std::min(name.find("/iterations"), name.find("/manual_time"));
        // 5 is the length of "pass/". With neither suffix present, end is npos and the count still
        // reaches the end of the name.
        const std::string shortName = name.substr(5, end - 5);
        if (values.count(shortName) == 0) order.push_back(shortName);
        for (const char* counter : {"ms", "floor_ms", "per_floor_ms"}) {
            values[shortName][counter].push_back(static_cast<double>(run[counter]));
        }
    }
    std::vector<PassCost> costs;
    for (const std::string& name : order) {
        std::map<std::string, std::vector<double>>& v = values[name];
        // The ratio is a median of its own, taken over ratios formed within iterations, so it need
        // not equal ms divided by floorMs.
        costs.push_back({name, median(v["ms"]), median(v["floor_ms"]), median(v["per_floor_ms"])});
    }
    return costs;
}

const unsigned int PASS_COLOR = 0x4FA3FF;
const unsigned int FLOOR_COLOR = 0x8A8A8A;

// One group of cases: a row each with its name, a bar for the pass and one for its floor on
// a common scale, and the figures.
int drawGroup(cv::Mat& chart, int y, const std::string& title, const std::vector<PassCost>& costs) {
    tirn::text(chart, 20, y, title, 0.5, 0xFFFFFF);
    y += 26;
    double largest = 0;
    // The scale covers passes and floors of this group alone, so bar lengths compare within a
    // group but not between groups. With a largest of 8 ms, a floor of 6 ms is 430 * 6 / 8 = 322
    // pixels wide.
    for (const PassCost& c : costs) largest = std::max({largest, c.ms, c.floorMs});
    const int barLeft = 190, barWidth = 430;
    for (const PassCost& c : costs) {
        tirn::text(chart, 20, y + 2, c.name);
        const int passWidth = static_cast<int>(barWidth * c.ms / largest);
        const int floorWidth = static_cast<int>(barWidth * c.floorMs / largest);
        tirn::rect(chart, barLeft, y, std::max(passWidth, 1), 8, PASS_COLOR, PASS_COLOR);
        tirn::rect(chart, barLeft, y + 9, std::max(floorWidth, 1), 5, FLOOR_COLOR, FLOOR_COLOR);
        tirn::printf(chart, barLeft + barWidth + 20, y + 2, 0.4, 0xCECECE,
                     "%8.3f ms   floor %8.3f ms   x %.3f", c.ms, c.floorMs, c.ratio);
        // The two bars fill 14 pixels of the row: 8 for the pass, a gap of 1, then 5 for the
        // floor.
        y += 20;
    }
    // Tells the caller where the next block starts: three cases from y = 70 give 70 + 26 + 60 + 10
    // = 166.
    return y + 10;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong call exits with 2; results that cannot be read or a picture that cannot be written
    // exit with 1.
    if (argc != 3) {
        std::fprintf(stderr, "Usage: tirn-bench-chart RESULTS.json CHART.png\n");
        return 2;
    }
    cv::FileStorage results(argv[1], cv::FileStorage::READ | cv::FileStorage::FORMAT_JSON);
    if (!results.isOpened()) {
        std::fprintf(stderr, "tirn-bench-chart: cannot read results: %s\n", argv[1]);
        return 1;
    }
    const std::vector<PassCost> costs = readPassCosts(results);
    // Stopping here also guarantees that ratios[0] exists further down.
    if (costs.empty()) {
        std::fprintf(stderr, "tirn-bench-chart: no pass cases in %s\n", argv[1]);
        return 1;
    }
    std::vector<PassCost> reading, notReading;
    std::vector<double> ratios;
    for (const PassCost& c : costs) {
        (c.name.find("/read/") != std::string::npos ? reading : notReading).push_back(c);
        ratios.push_back(c.ratio);
    }

    // The fixed 260 pixels hold everything but the case rows. Ten cases give a height of 460: the
    // groups end at 70 + 2 * 36 + 200 = 342, and the last line of text starts at 434. Anything
    // added below needs more height here.
    cv::Mat chart(60 + 20 * static_cast<int>(costs.size()) + 200, 960, CV_8UC3,
                  cv::Scalar(49, 52, 49));
    // The context is stored with the results, so the line describes the machine and date of the
    // timing, not of the drawing.
    const cv::FileNode context = results["context"];
    tirn::text(chart, 20, 16,
               "tirn-video: cost of one pass by case (D difference, C edges, "
               "R regions; kcf: a tracker runs)",
               0.55, 0xFFFFFF);
    tirn::printf(chart, 20, 40, 0.4, 0xCECECE, "%s, %d cores at %.0f MHz, %s",
                 context["host_name"].string().c_str(), static_cast<int>(context["num_cpus"]),
                 static_cast<double>(context["mhz_per_cpu"]), context["date"].string().c_str());
    tirn::rect(chart, 620, 40, 14, 8, PASS_COLOR, PASS_COLOR);
    tirn::text(chart, 640, 38, "the program's pass");
    tirn::rect(chart, 780, 42, 14, 5, FLOOR_COLOR, FLOOR_COLOR);
    tirn::text(chart, 800, 38, "its OpenCV floor");

    // Each group returns the y for what follows, so the second group and the sparkline move down
    // as cases are added.
    int y = drawGroup(chart, 70, "Passes that read a frame", reading);
    y = drawGroup(chart, y, "Passes that read no frame (the picture reused)", notReading);
    tirn::text(chart, 20, y, "Pass over floor, case by case in the order above", 0.5, 0xFFFFFF);
    tirn::sparkline(chart, ratios, 20, y + 24, 920, 60, 0x7CFC00);
    // Both ends start from a real ratio rather than 0, which would otherwise stay the smallest.
    double smallest = ratios[0], largest = ratios[0];
    for (double r : ratios) smallest = std::min(smallest, r), largest = std::max(largest, r);
    tirn::printf(chart, 20, y + 92, 0.4, 0xCECECE, "from x %.3f to x %.3f", smallest, largest);

    if (!cv::imwrite(argv[2], chart)) {
        std::fprintf(stderr, "tirn-bench-chart: cannot write picture: %s\n", argv[2]);
        return 1;
    }
    return 0;
}
