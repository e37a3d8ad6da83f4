// tirn-panel-frames: draws settings-panel frames into a frame of the default video, as the
// program draws them, for an instruction count under callgrind (scripts/kit-share.sh).
//
//     tirn-panel-frames --make-still STILL.png   writes the default video's first frame,
//                                                scaled to 960 by 540
//     tirn-panel-frames STILL.png [FRAMES]       draws FRAMES panel frames (default 200)
//     tirn-panel-frames STILL.png FRAMES --time [LAST.png]
//                                                the same, timed: prints the microseconds a
//                                                frame took on average, and writes the last
//                                                picture (bench/python_panel.py compares
//                                                the Python module's frames with these)
//
// The still is made beforehand because valgrind cannot run the video decoder.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <tirn/tirn.hpp>

#include "loop.hpp"
#include "panels/panels.hpp"

#ifndef TIRN_DEFAULT_VIDEO
#error "TIRN_DEFAULT_VIDEO must name the default video"
#endif

// The counted part: callgrind collects inside this function only. Not inlined, so that it
// keeps its name.
__attribute__((noinline)) void drawPanelFrames(app::AppState& state, int frames) {
    for (int i = 0; i < frames; i++) {
        app::settingsPanelStep(state);
        tirn::update(state.windowName);
    }
}

static int makeStill(const std::string& path) {
    cv::VideoCapture capture(TIRN_DEFAULT_VIDEO);
    cv::Mat frame, scaled;
    if (!capture.read(frame)) {
        std::fprintf(stderr, "tirn-panel-frames: cannot read %s\n", TIRN_DEFAULT_VIDEO);
        return 1;
    }
    cv::resize(frame, scaled, cv::Size(app::FRAME_WIDTH, app::FRAME_HEIGHT), 0, 0,
               cv::INTER_LINEAR);
    if (!cv::imwrite(path, scaled)) {
        std::fprintf(stderr, "tirn-panel-frames: cannot write picture: %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--make-still") return makeStill(argv[2]);
    const bool timed = argc >= 4 && std::string(argv[3]) == "--time";
    if (argc < 2 || (argc > 3 && !timed) || argc > 5) {
        std::fprintf(stderr,
                     "Usage: tirn-panel-frames --make-still STILL.png\n"
                     "       tirn-panel-frames STILL.png [FRAMES]\n"
                     "       tirn-panel-frames STILL.png FRAMES --time [LAST.png]\n");
        return 2;
    }
    app::AppState state;
    state.analysis.displayFrame = cv::imread(argv[1]);
    if (state.analysis.displayFrame.size() != cv::Size(app::FRAME_WIDTH, app::FRAME_HEIGHT)) {
        std::fprintf(stderr, "tirn-panel-frames: not a 960 by 540 picture: %s\n", argv[1]);
        return 1;
    }
    state.playback.fps = 10;
    state.playback.fpsMax = 20;
    state.playback.frameCount = 795;
    state.playback.framePosition = 120;
    tirn::initHeadless(state.windowName, -1);
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    const auto start = std::chrono::steady_clock::now();
    drawPanelFrames(state, frames);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    if (timed) {
        std::printf("%.3f\n", took.count() / frames);
        if (argc > 4 && !cv::imwrite(argv[4], state.analysis.displayFrame)) {
            std::fprintf(stderr, "tirn-panel-frames: cannot write picture: %s\n", argv[4]);
            return 1;
        }
    }
    return 0;
}
