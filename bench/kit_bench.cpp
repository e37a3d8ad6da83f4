// The kit: a whole settings-panel frame as the program draws it, and each component alone,
// each against the OpenCV drawing calls it makes, recorded and replayed alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <tirn/tirn.hpp>

#include "common.hpp"
#include "draw_trace.hpp"
#include "loop.hpp"
#include "panels/panels.hpp"

namespace bench {

namespace {

const cv::String WINDOW = "tirn-bench";

// One frame of a kit case: the drawing, then the kit's end of frame.
using KitFrame = std::function<void(cv::Mat& picture)>;

// Registers the case and its floor: the drawing calls of one frame, recorded on a copy of
// the picture, checked to draw the very same pixels, and replayed alone. `unrecorded` makes
// the calls that are not recorded (copies).
void registerKitCase(
    const std::string& name, const KitFrame& frame, const KitFrame& unrecorded = [](cv::Mat&) {}) {
    cv::Mat byKit = frames()[0].clone();
    const DrawTrace trace = DrawTrace::record([&] { frame(byKit); });
    cv::Mat byFloor = frames()[0].clone();
    trace.replay(byFloor);
    unrecorded(byFloor);
    if (cv::norm(byKit, byFloor, cv::NORM_INF) != 0) {
        std::cerr << "tirn-bench: the floor of " << name << " draws another picture" << std::endl;
        std::exit(1);
    }

    benchmark::RegisterBenchmark(("kit/" + name).c_str(), [frame, trace,
                                                           unrecorded](benchmark::State& st) {
        cv::Mat byKit = frames()[0].clone();
        cv::Mat byFloor = frames()[0].clone();
        timeInTurn(st, {{"ms", [&] { frame(byKit); }}, {"floor_ms", [&] {
                                                            trace.replay(byFloor);
                                                            unrecorded(byFloor);
                                                        }}});
    })->UseManualTime();
}

// The program's state as far as its panel needs it.
app::AppState& panelState() {
    static app::AppState state;
    state.playback.fps = 10;
    state.playback.fpsMax = 20;
    state.playback.frameCount = 795;
    state.playback.framePosition = 120;
    state.analysis.useCannyEdge = true;
    return state;
}

}  // namespace

void registerKitBenchmarks() {
    tirn::initHeadless(WINDOW);

    app::AppState& state = panelState();
    registerKitCase("panel", [&state](cv::Mat& picture) {
        state.analysis.displayFrame = picture;
        app::settingsPanelStep(state);
        tirn::update(WINDOW);
    });

    static bool ticked = true;
    static int intValue = 42;
    static double doubleValue = 0.75;
    static int threshold = 50;
    static const cv::String title = "Settings";
    static const cv::String label = "Use Background Subtration";
    static const cv::String buttonLabel = "&Quit";
    static const cv::String text = "Tracking failure detected";
    static cv::Mat icon(64, 64, CV_8UC3, cv::Scalar(40, 160, 220));
    static const std::vector<double> series = [] {
        std::vector<double> values;
        for (int i = 0; i < 60; i++) values.push_back(20 + 10 * std::sin(i / 5.0) + i % 7);
        return values;
    }();

    const std::vector<std::pair<std::string, KitFrame>> components = {
        {"window", [](cv::Mat& p) { tirn::window(p, 10, 50, 270, 340, title); }},
        {"button", [](cv::Mat& p) { tirn::button(p, 20, 340, 250, 30, buttonLabel); }},
        {"checkbox", [](cv::Mat& p) { tirn::checkbox(p, 20, 80, label, &ticked, 0xCECECE); }},
        {"trackbar",
         [](cv::Mat& p) {
             tirn::trackbar<int>(p, 20, 125, 250, &threshold, 5, 150, 1, "%.1Lf", 0, 1);
         }},
        {"counter", [](cv::Mat& p) { tirn::counter(p, 300, 80, &intValue); }},
        {"counter-double", [](cv::Mat& p) { tirn::counter(p, 300, 110, &doubleValue); }},
        {"text", [](cv::Mat& p) { tirn::text(p, 300, 400, text); }},
        {"printf", [](cv::Mat& p) { tirn::printf(p, 300, 420, "w:%d, h:%d", 120, 80); }},
        {"rect", [](cv::Mat& p) { tirn::rect(p, 400, 200, 120, 80, 0xFF0000, 0x0000FF); }},
        {"rect-translucent",
         [](cv::Mat& p) { tirn::rect(p, 400, 200, 120, 80, 0xFF0000, 0xD00000FF); }},
        {"sparkline", [](cv::Mat& p) { tirn::sparkline(p, series, 300, 450, 300, 60, 0x00FF00); }},
    };
    for (const auto& component : components) {
        const KitFrame draw = component.second;
        registerKitCase(component.first, [draw](cv::Mat& picture) {
            draw(picture);
            tirn::update(WINDOW);
        });
    }
    registerKitCase(
        "image",
        [](cv::Mat& p) {
            tirn::image(p, 700, 50, icon);
            tirn::update(WINDOW);
        },
        [](cv::Mat& p) { icon.copyTo(p(cv::Rect(700, 50, 64, 64))); });
}

}  // namespace bench
