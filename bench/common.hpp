// What the benchmark's units share: the inputs, loaded before any timing, and the timing of a
// case in turn with its floor.

#ifndef TIRN_BENCH_COMMON_HPP
#define TIRN_BENCH_COMMON_HPP

#include <benchmark/benchmark.h>

#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace bench {

/// The video the pipeline reads: the program's default video.
std::string videoPath();

/// The first frames of the video, scaled to 960 by 540 as the program scales them.
const std::vector<cv::Mat>& frames();

/// A person walking in the default video's first frame, for the trackers.
const cv::Rect TRACK_BOX(310, 200, 50, 95);

/// Reading passes timed per pipeline case, all from the start of the video.
const int READING_PASSES = 60;

/// One part of a benchmark's iteration, timed on its own.
struct Part {
    std::string counter;  ///< the counter its median time goes to, in milliseconds
    std::function<void()> run;
};

/// Runs the parts one after another in every iteration, so that they share whatever else the
/// machine is doing, and sets each part's median time per iteration as its counter. The
/// benchmark's own (manual) time is the first part's.
void timeInTurn(benchmark::State& st, const std::vector<Part>& parts);

void registerKitBenchmarks();
void registerPipelineBenchmarks();

}  // namespace bench

#endif  // TIRN_BENCH_COMMON_HPP
