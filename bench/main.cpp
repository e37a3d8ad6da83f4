// tirn-bench: the kit, the program's pass and the OpenCV floor under each, timed in one run,
// then the ratio of each case to its floor and the targets.
//
//     build/bench/tirn-bench [Google Benchmark options, e.g. --benchmark_filter=kit/]
//
// A case and its floor run in turn, iteration by iteration, and each keeps the median of its
// times: on a shared, noisy machine both meet the same disturbances. Each case runs three
// times by default (--benchmark_repetitions changes it); the table takes the median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "common.hpp"

#ifndef TIRN_DEFAULT_VIDEO
#error "TIRN_DEFAULT_VIDEO must name the default video"
#endif

namespace bench {

std::string videoPath() {
    return TIRN_DEFAULT_VIDEO;
}

const std::vector<cv::Mat>& frames() {
    static const std::vector<cv::Mat> loaded = [] {
        std::vector<cv::Mat> scaled;
        cv::VideoCapture capture(videoPath());
        cv::Mat frame;
        while (scaled.size() < READING_PASSES + 1 && capture.read(frame)) {
            cv::Mat resized;
            cv::resize(frame, resized, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
            scaled.push_back(resized);
        }
        if (scaled.size() < 2) {
            std::fprintf(stderr, "tirn-bench: cannot read frames of %s\n", videoPath().c_str());
            std::exit(1);
        }
        return scaled;
    }();
    return loaded;
}

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void timeInTurn(benchmark::State& st, const std::vector<Part>& parts) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::vector<double>> ms(parts.size());
    for (auto _ : st) {
        for (size_t i = 0; i < parts.size(); i++) {
            const Clock::time_point start = Clock::now();
            parts[i].run();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (i == 0) st.SetIterationTime(seconds);
            ms[i].push_back(1000 * seconds);
        }
    }
    // The first part over each other one, iteration by iteration: both met the same frame and
    // the same moment of the machine.
    for (size_t i = 0; i < parts.size(); i++) {
        st.counters[parts[i].counter] = median(ms[i]);
        if (i == 0) continue;
        std::vector<double> ratios;
        for (size_t k = 0; k < ms[0].size(); k++) ratios.push_back(ms[0][k] / ms[i][k]);
        st.counters["per_" + parts[i].counter] = median(ratios);
    }
}

namespace {

// The console report, keeping the counters of every run for the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (counters_.count(name) == 0) names_.push_back(name);
            std::map<std::string, std::vector<double>>& kept = counters_[name];
            for (const auto& counter : run.counters) {
                kept[counter.first].push_back(counter.second.value);
            }
            kept["time"].push_back(run.GetAdjustedRealTime());
        }
    }

    // Prints the table; returns how many targets were missed.
    int printRatios() const {
        int missed = 0;
        std::printf(
            "\nTimes: medians over the iterations, in ms. Ratio: median over the iterations of\n"
            "the case's time over its floor's in the same iteration. Then the median over the\n"
            "repetitions of each.\n");
        std::printf("%-28s %10s %10s %7s  %s\n", "case", "case", "floor", "ratio", "target");
        for (const std::string& name : names_) {
            const std::map<std::string, std::vector<double>>& counters = counters_.at(name);
            if (counters.count("per_floor_ms") == 0) continue;
            auto value = [&counters](const char* counter) { return median(counters.at(counter)); };
            const double ratio = value("per_floor_ms");
            std::string verdict;
            if (name == "pass/D+C+R/read/kcf") verdict = judge(ratio, 1.15, missed);
            std::printf("%-28s %10.4f %10.4f %7.3f  %s\n", name.c_str(), value("ms"),
                        value("floor_ms"), ratio, verdict.c_str());
            if (counters.count("per_copy_panel_ms") != 0) {
                const double toCopyPanel = value("per_copy_panel_ms");
                std::printf("%-28s %10.4f %10.4f %7.3f  %s\n", "  over copy + kit panel",
                            value("ms"), value("copy_panel_ms"), toCopyPanel,
                            judge(toCopyPanel, 1.2, missed).c_str());
            }
        }
        for (const std::string& name : names_) {
            if (name != "step/tracks") continue;
            std::printf("%-28s %10.4f\n", name.c_str(), median(counters_.at(name).at("time")));
        }
        return missed;
    }

  private:
    static std::string judge(double ratio, double target, int& missed) {
        const bool met = ratio <= target;
        if (!met) missed++;
        char text[48];
        std::snprintf(text, sizeof(text), "<= %.2f %s", target, met ? "met" : "NOT MET");
        return text;
    }

    std::vector<std::string> names_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    args.insert(args.begin() + 1, repetitions);  // a later option wins
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    bench::frames();  // every input loaded before any timing
    bench::registerKitBenchmarks();
    bench::registerPipelineBenchmarks();

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int missed = reporter.printRatios();
    std::printf("\n%s\n", missed == 0 ? "Every target printed above is met."
                                      : "Some targets printed above are NOT met.");
    benchmark::Shutdown();
    return 0;
}
