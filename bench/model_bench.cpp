// tirn-model-bench: the program's background model against OpenCV's MOG2, whose results it
// equals, on the default video's first frames scaled to 960 by 540.
//
//     build/bench/tirn-model-bench [Google Benchmark options]
//
// Each case reports real time and the processor time of the whole process: the models spread
// their rows over every core.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "analysis/background_model.hpp"

#ifndef TIRN_DEFAULT_VIDEO
#error "TIRN_DEFAULT_VIDEO must name the default video"
#endif

namespace {

// The program's settings for its model.
const int HISTORY = 30;
const double THRESHOLD = 16.0;
const size_t FRAMES = 61;

const std::vector<cv::Mat>& frames() {
    static const std::vector<cv::Mat> loaded = [] {
        std::vector<cv::Mat> scaled;
        cv::VideoCapture capture(TIRN_DEFAULT_VIDEO);
        cv::Mat frame;
        while (scaled.size() < FRAMES && capture.read(frame)) {
            cv::Mat resized;
            cv::resize(frame, resized, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
            scaled.push_back(resized);
        }
        if (scaled.size() < 2) {
            std::fprintf(stderr, "tirn-model-bench: cannot read frames of %s\n",
                         TIRN_DEFAULT_VIDEO);
            std::exit(1);
        }
        return scaled;
    }();
    return loaded;
}

void registerModels() {
    // OpenCV's model, which the program's equals in its results.
    benchmark::RegisterBenchmark("step/model",
                                 [](benchmark::State& st) {
                                     auto model = cv::createBackgroundSubtractorMOG2(
                                         HISTORY, THRESHOLD, false);
                                     cv::Mat mask;
                                     size_t i = 0;
                                     for (auto _ : st)
                                         model->apply(frames()[i++ % frames().size()], mask, -1);
                                 })
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("step/background-image",
                                 [](benchmark::State& st) {
                                     auto model = cv::createBackgroundSubtractorMOG2(
                                         HISTORY, THRESHOLD, false);
                                     cv::Mat mask, background;
                                     for (const cv::Mat& frame : frames())
                                         model->apply(frame, mask, -1);
                                     for (auto _ : st) model->getBackgroundImage(background);
                                 })
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    // The program's own model as the program calls it (no foreground marked): learning alone,
    // and with the background image made alongside; with the widest lanes this processor
    // offers, and with four.
    for (app::ModelLanes lanes : {app::ModelLanes::Widest, app::ModelLanes::Four}) {
        for (bool withBackground : {false, true}) {
            const std::string name =
                std::string(withBackground ? "step/own-model+background-image" : "step/own-model") +
                (lanes == app::ModelLanes::Four ? "/four-lanes" : "");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [withBackground, lanes](benchmark::State& st) {
                                             app::BackgroundModel model(HISTORY, THRESHOLD, lanes);
                                             cv::Mat background;
                                             size_t i = 0;
                                             for (auto _ : st) {
                                                 model.learn(
                                                     frames()[i++ % frames().size()],
                                                     withBackground ? &background : nullptr);
                                             }
                                         })
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    frames();  // loaded before any timing
    registerModels();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
