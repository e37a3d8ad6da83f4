// The program's pass for each combination of the three analysis switches, with and without a
// new frame, with and without a KCF tracker running; each against its floor, the OpenCV calls
// the same case cannot avoid, made by a minimal pass on the same frames. And those calls one
// by one. And the work of the tracks of everyone who moves per frame read (the detector and
// the matching, on their own thread in the program).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <tirn/tirn.hpp>
#include <utility>

#include "analysis/analysis.hpp"
#include "analysis/background_model.hpp"
#include "common.hpp"
#include "draw_trace.hpp"
#include "loop.hpp"
#include "panels/panels.hpp"
#include "tracking/detector.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"

namespace bench {

namespace {

struct Case {
    bool difference, canny, rois, read, tracker;

    std::string name() const {
        std::string switches;
        for (const auto& s : {std::make_pair(difference, "D"), std::make_pair(canny, "C"),
                              std::make_pair(rois, "R")}) {
            if (s.first) switches += switches.empty() ? s.second : std::string("+") + s.second;
        }
        return (switches.empty() ? "none" : switches) + (read ? "/read" : "/noread") +
               (tracker ? "/kcf" : "/notrack");
    }
};

// Sends the program's standard output (the tracker's lines) nowhere while it lives.
class QuietOutput {
  public:
    QuietOutput() : saved_(std::cout.rdbuf(sink_.rdbuf())) {}
    ~QuietOutput() { std::cout.rdbuf(saved_); }

  private:
    std::ostringstream sink_;
    std::streambuf* saved_;
};

int endFrame(app::AppState& state) {
    tirn::update(state.windowName);
    return -1;
}

void setSwitches(app::AppState& state, const Case& c) {
    state.analysis.useBackgroundSubtraction = c.difference;
    state.analysis.useCannyEdge = c.canny;
    state.analysis.detectRois = c.rois;
}

// The program on the default video with the case's switches, after its first pass (which
// reads the first frame) and with the tracker started on it.
void startProgram(app::AppState& state, const Case& c) {
    tirn::initHeadless(state.windowName, -1);
    if (!app::openVideo(state.playback, videoPath())) {
        std::cerr << "tirn-bench: cannot open video: " << videoPath() << std::endl;
        std::exit(1);
    }
    app::setUp(state);
    setSwitches(state, c);
    app::runPass(state, endFrame);
    if (c.tracker) app::trackRegion(state.tracking, state.analysis.workFrame, TRACK_BOX);
}

// The calls a pass of the case cannot avoid: read, scale, learn, the difference (with its
// background image), the edges or the regions, the tracker, the copy that the panel is drawn
// into, the panel's drawing calls and the tracking result.
class FloorPass {
  public:
    explicit FloorPass(const Case& c) : c_(c) {
        capture_.open(videoPath());
        kernel_ = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5), cv::Point(-1, -1));
        readFrame();
        build();
        if (c.tracker) {
            tracker_ = cv::legacy::TrackerKCF::create();
            box_ = cv::Rect2d(TRACK_BOX);
            tracker_->init(work_, box_);
        }
        panel_ = recordPanel();
    }

    void pass() {
        if (c_.read) {
            readFrame();
            if (c_.tracker) updateTracker();
            build();
        } else {
            clean_.copyTo(shown_);
        }
        panel_.replay(shown_);
        if (c_.tracker) drawTrackingResult();
    }

  private:
    void readFrame() {
        capture_ >> captured_;
        cv::resize(captured_, work_, cv::Size(app::FRAME_WIDTH, app::FRAME_HEIGHT), 0, 0,
                   cv::INTER_LINEAR);
        model_.learn(work_, c_.difference ? &background_ : nullptr);
        if (c_.difference) cv::absdiff(work_, background_, work_);
    }

    void updateTracker() {
        try {
            ok_ = tracker_->update(work_, box_);
        } catch (const cv::Exception&) {
            ok_ = false;
        }
    }

    // The shown picture, and the clean one a pass without a new frame copies.
    void build() {
        if (c_.rois) {
            cv::cvtColor(work_, edges_, cv::COLOR_BGR2GRAY);
            cv::Canny(edges_, edges_, 50, 150, 3, false);
            cv::dilate(edges_, edges_, kernel_);
            cv::erode(edges_, edges_, kernel_);
            cv::findContours(edges_, contours_, hierarchy_, cv::RETR_EXTERNAL,
                             cv::CHAIN_APPROX_SIMPLE);
            work_.copyTo(shown_);
            for (const std::vector<cv::Point>& contour : contours_) {
                if (cv::contourArea(contour) > app::MIN_REGION_AREA) {
                    const cv::Rect r = cv::boundingRect(contour);
                    cv::rectangle(shown_, r.tl(), r.br(), cv::Scalar(255, 0, 0), 2, cv::LINE_8);
                }
            }
        } else if (c_.canny) {
            cv::cvtColor(work_, edges_, cv::COLOR_BGR2GRAY);
            cv::Canny(edges_, edges_, 50, 150, 3, false);
            cv::cvtColor(edges_, shown_, cv::COLOR_GRAY2BGR);
        } else {
            work_.copyTo(shown_);
        }
        if (!c_.read) clean_ = shown_.clone();
    }

    void drawTrackingResult() {
        if (ok_) {
            cv::rectangle(shown_, cv::Rect(box_), cv::Scalar(255, 0, 0), 2, 1, 0);
            std::cout << 10 << std::endl;
        } else {
            cv::putText(shown_, "Tracking failure detected", cv::Point(300, 400),
                        cv::FONT_HERSHEY_SIMPLEX, 0.2, cv::Scalar(0, 0, 255), 2, cv::LINE_8);
        }
    }

    // The panel's drawing calls as the program makes them with the case's switches.
    DrawTrace recordPanel() const {
        app::AppState state;
        state.playback.fps = 10;
        state.playback.fpsMax = 20;
        state.playback.frameCount = 795;
        state.playback.framePosition = 1;
        setSwitches(state, c_);
        state.analysis.displayFrame = shown_.clone();
        return DrawTrace::record([&] {
            app::settingsPanelStep(state);
            tirn::update(state.windowName);
        });
    }

    Case c_;
    cv::VideoCapture capture_;
    app::BackgroundModel model_{app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD};
    cv::Ptr<cv::legacy::Tracker> tracker_;
    cv::Rect2d box_;
    bool ok_ = false;
    cv::Mat kernel_, captured_, work_, background_, edges_, shown_, clean_;
    std::vector<std::vector<cv::Point>> contours_;
    std::vector<cv::Vec4i> hierarchy_;
    DrawTrace panel_;
};

// The program's pass in turn with its floor; a pass without a new frame also in turn with the
// copy of the picture and a panel frame drawn by the kit, its target's measure.
void timePass(benchmark::State& st, const Case& c) {
    QuietOutput quiet;
    app::AppState state;
    startProgram(state, c);
    FloorPass floor(c);
    std::vector<Part> parts = {{"ms",
                                [&] {
                                    // A frame due, or none due for long.
                                    if (c.read) {
                                        state.clock.restart();
                                    } else {
                                        state.clock.readFailed(state.now(), 1e9);
                                    }
                                    app::runPass(state, endFrame);
                                }},
                               {"floor_ms", [&] { floor.pass(); }}};
    app::AppState panelOnly;
    cv::Mat picture = frames()[0].clone();
    if (!c.read) {
        setSwitches(panelOnly, c);
        panelOnly.playback.fps = state.playback.fps;
        panelOnly.playback.fpsMax = state.playback.fpsMax;
        panelOnly.playback.frameCount = state.playback.frameCount;
        panelOnly.playback.framePosition = state.playback.framePosition;
        panelOnly.analysis.displayFrame = picture;
        parts.push_back({"copy_panel_ms", [&] {
                             frames()[0].copyTo(picture);
                             app::settingsPanelStep(panelOnly);
                             tirn::update(panelOnly.windowName);
                         }});
    }
    timeInTurn(st, parts);
}

// The OpenCV calls of a pass one by one, on the loaded frames.
void registerSteps() {
    benchmark::RegisterBenchmark("step/decode",
                                 [](benchmark::State& st) {
                                     cv::VideoCapture capture(videoPath());
                                     cv::Mat frame;
                                     for (auto _ : st) capture >> frame;
                                 })
        ->Iterations(READING_PASSES)
        ->UseRealTime();
    benchmark::RegisterBenchmark("step/scale", [](benchmark::State& st) {
        cv::VideoCapture capture(videoPath());
        cv::Mat frame, scaled;
        capture >> frame;
        for (auto _ : st) cv::resize(frame, scaled, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
    })->UseRealTime();
    // The background models: tirn-model-bench.
    benchmark::RegisterBenchmark("step/difference", [](benchmark::State& st) {
        cv::Mat difference;
        for (auto _ : st) cv::absdiff(frames()[0], frames()[1], difference);
    })->UseRealTime();
    benchmark::RegisterBenchmark("step/edges", [](benchmark::State& st) {
        cv::Mat grey, shown;
        for (auto _ : st) {
            cv::cvtColor(frames()[0], grey, cv::COLOR_BGR2GRAY);
            cv::Canny(grey, grey, 50, 150, 3, false);
            cv::cvtColor(grey, shown, cv::COLOR_GRAY2BGR);
        }
    })->UseRealTime();
    benchmark::RegisterBenchmark("step/regions", [](benchmark::State& st) {
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
        cv::Mat grey;
        std::vector<std::vector<cv::Point>> contours;
        for (auto _ : st) {
            cv::cvtColor(frames()[0], grey, cv::COLOR_BGR2GRAY);
            cv::Canny(grey, grey, 50, 150, 3, false);
            cv::dilate(grey, grey, kernel);
            cv::erode(grey, grey, kernel);
            cv::findContours(grey, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        }
    })->UseRealTime();
    // The program's KCF (on a picture stretched to box sides of 2s, 3s and 5s) and OpenCV's
    // own: following from the first frame on boxes of the sizes a walker's box takes (the
    // first the walker's, the others as the recovery refitted it), and on boxes of 143 sizes,
    // where each iteration starts on the next size and times one update.
    const std::pair<const char*, cv::Ptr<cv::legacy::Tracker> (*)()> kcfs[] = {
        {"step/kcf-update", [] { return app::makeTracker("KCF"); }},
        {"step/kcf-update/opencv",
         []() -> cv::Ptr<cv::legacy::Tracker> { return cv::legacy::TrackerKCF::create(); }},
    };
    const cv::Rect2d boxes[] = {cv::Rect2d(TRACK_BOX),
                                {300, 190, 87, 135},
                                {300, 190, 119, 173},
                                {300, 190, 61, 131},
                                {300, 190, 73, 140}};
    for (const auto& kcf : kcfs) {
        for (const cv::Rect2d& start : boxes) {
            const std::string name = std::string(kcf.first) + "/" +
                                     std::to_string(cvRound(start.width)) + "x" +
                                     std::to_string(cvRound(start.height));
            benchmark::RegisterBenchmark(name.c_str(),
                                         [make = kcf.second, start](benchmark::State& st) {
                                             cv::Ptr<cv::legacy::Tracker> tracker = make();
                                             cv::Rect2d box = start;
                                             tracker->init(frames()[0], box);
                                             size_t i = 1;
                                             for (auto _ : st) tracker->update(frames()[i++], box);
                                         })
                ->Iterations(std::min<int>(READING_PASSES, 30) - 1)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(
            (std::string(kcf.first) + "/sizes").c_str(),
            [make = kcf.second](benchmark::State& st) {
                int size = 0;
                for (auto _ : st) {
                    const int w = 40 + size % 13 * 7;
                    const int h = 70 + size / 13 % 11 * 11;
                    size++;
                    cv::Ptr<cv::legacy::Tracker> tracker = make();
                    tracker->init(frames()[0], cv::Rect2d(300, 150, w, h));
                    cv::Rect2d box;
                    const int64 start = cv::getTickCount();
                    tracker->update(frames()[1], box);
                    st.SetIterationTime(static_cast<double>(cv::getTickCount() - start) /
                                        cv::getTickFrequency());
                }
            })
            ->Iterations(13 * 11)
            ->UseManualTime();
    }
}

// The foreground masks the program's model marks on the loaded frames, as the program has it
// mark them while the tracks run.
const std::vector<cv::Mat>& motions() {
    static const std::vector<cv::Mat> marked = [] {
        app::BackgroundModel model(app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD);
        std::vector<cv::Mat> masks;
        for (const cv::Mat& frame : frames()) {
            cv::Mat mask;
            model.apply(frame, mask);
            masks.push_back(mask);
        }
        return masks;
    }();
    return marked;
}

// The frames after the model's first second, where its masks mark the walkers.
const size_t SETTLED = 10;

// The tracks' work on one frame read: the people detected where things move, and matched to
// the tracks, on the loaded frames in turn (the tracks start anew at each round).
void timeTracks(benchmark::State& st) {
    app::Detector detector;
    app::Tracks tracks;
    size_t i = SETTLED;
    double detections = 0, steps = 0;
    for (auto _ : st) {
        if (i == SETTLED) tracks = app::Tracks();
        i = i + 1 < frames().size() ? i + 1 : SETTLED;
        const int64 start = cv::getTickCount();
        const std::vector<app::Detection> found = detector.detect(frames()[i], motions()[i]);
        tracks.update(frames()[i], found, 100.0 * i);
        st.SetIterationTime(static_cast<double>(cv::getTickCount() - start) /
                            cv::getTickFrequency());
        detections += static_cast<double>(found.size());
        steps += 1;
    }
    st.counters["detections"] = detections / steps;
}

}  // namespace

void registerPipelineBenchmarks() {
    registerSteps();
    benchmark::RegisterBenchmark("step/tracks", timeTracks)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    for (int bits = 0; bits < 32; bits++) {
        const Case c{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                     (bits & 16) != 0};
        auto* b = benchmark::RegisterBenchmark(("pass/" + c.name()).c_str(),
                                               [c](benchmark::State& st) { timePass(st, c); });
        b->UseManualTime()->Unit(benchmark::kMillisecond);
        if (c.read) b->Iterations(READING_PASSES);
    }
}

}  // namespace bench
