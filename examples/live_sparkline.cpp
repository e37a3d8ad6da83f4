// A live sparkline: a signal that changes every pass, its last 60 values drawn as a line
// chart, with a check box that pauses it and a trackbar for its noise.

#include <cmath>
#include <deque>
#include <tirn/example_loop.hpp>
#include <tirn/tirn.hpp>
#include <vector>

int main(int argc, char** argv) {
    example::Loop loop(argc, argv, "A sparkline of a signal that changes every pass.");
    const cv::String window = "Live sparkline";
    cv::Mat frame(196, 340, CV_8UC3);

    cv::RNG noise(8);  // fixed seed: the same run gives the same pictures
    std::deque<double> history;
    const size_t HISTORY = 60;
    long tick = 0;
    bool paused = false;
    int noisePercent = 20;

    tirn::init(window, example::KEY_DELAY);
    do {
        if (!paused) {
            const double t = tick++ * 0.15;
            history.push_back(std::sin(t) + 0.5 * std::sin(2.7 * t) +
                              noisePercent / 100.0 * noise.gaussian(1.0));
            if (history.size() > HISTORY) history.pop_front();
        }
        const std::vector<double> values(history.begin(), history.end());

        frame = cv::Scalar(49, 52, 49);
        tirn::beginColumn(frame, 16, 14, -1, -1, 8);
        tirn::printf("Signal: %+.2f after %ld samples", values.empty() ? 0.0 : values.back(), tick);
        tirn::sparkline(values, 300, 70, 0x75BFFF);  // fewer than 2 values draw a message
        tirn::checkbox("Pause", &paused);
        tirn::trackbar(300, &noisePercent, 0, 100, 4, "%.0Lf%%");
        tirn::endColumn();
        tirn::imshow(window, frame);
    } while (loop.next(frame));
    return loop.status();
}
