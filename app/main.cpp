// tirn-video: plays a video with its background difference, Canny edges or region boxes,
// and follows the object the user drags a rectangle over.

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <opencv2/highgui.hpp>
#include <tirn/tirn.hpp>

#include "sources/default_video.hpp"
#include "panels/input_rules.hpp"
#include "options.hpp"
#include "pacing.hpp"
#include "sources/picture_file.hpp"
#include "sources/recorder.hpp"
#include "state.hpp"
#include "tracking/tracking.hpp"
#include "sources/video_errors.hpp"

#ifndef TIRN_DEFAULT_VIDEO
#error "TIRN_DEFAULT_VIDEO must name the default video"
#endif
#ifndef TIRN_INSTALLED_VIDEO
#error "TIRN_INSTALLED_VIDEO must give the installed video's path from the program's folder"
#endif

namespace {

const int EXIT_USAGE = 2;
const int EXIT_NO_DISPLAY = 1;
const int EXIT_CANNOT_WRITE = 1;

double nowMs() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Processor time of the whole process so far, every thread, user and system, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Set by Ctrl-C, SIGTERM and SIGHUP: the loop ends after its pass, as by Esc, so the
// recording is closed and the figures and the last picture are written.
std::atomic<bool> gStopRequested(false);
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only set this");

void requestStop(int) {
    gStopRequested = true;
}

void endOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // A second signal ends the program at once, should the loop not get round to it.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = "tirn-video";
    const app::ParseResult parsed = app::parseOptions(argc, argv);
    if (parsed.status == app::ParseStatus::Help) {
        std::cout << app::usage(program);
        return 0;
    }
    if (parsed.status == app::ParseStatus::Error) {
        std::cerr << program << ": " << parsed.error << "\n" << app::usageLine(program);
        return EXIT_USAGE;
    }
    const app::Options& options = parsed.options;
    const auto cannotWritePicture = [&](const std::string& problem) {
        std::cerr << program << ": cannot write picture: " << options.saveFrame << ": " << problem
                  << std::endl;
        return EXIT_CANNOT_WRITE;
    };
    // Found now, before the run, rather than when the picture to save is gone.
    if (!options.saveFrame.empty()) {
        const std::string problem = app::pictureFileProblem(
            options.saveFrame, cv::Size(app::FRAME_WIDTH, app::FRAME_HEIGHT));
        if (!problem.empty()) return cannotWritePicture(problem);
    }
    const std::string videoPath =
        options.video.empty()
            ? app::defaultVideo(app::runningProgram(), TIRN_INSTALLED_VIDEO, TIRN_DEFAULT_VIDEO)
            : options.video;

    app::quietVideoLibraries();
    app::AppState state;
    const bool opened = options.camera >= 0 ? app::openCamera(state, options.camera)
                                            : app::openVideo(state, videoPath);
    if (!opened) {
        std::cout << "Error opening video stream or file" << std::endl;
        if (options.camera >= 0) {
            std::cerr << program << ": cannot open camera: " << options.camera << std::endl;
        } else {
            const std::string why = app::whyVideoCannotOpen(videoPath);
            std::cerr << program << ": cannot open video: " << videoPath
                      << (why.empty() ? "" : ": ") << why << std::endl;
        }
        return -1;
    }
    app::setUp(state);
    state.useBackgroundSubtraction = options.difference;
    state.useCannyEdge = options.canny;
    state.detectRois = options.rois;
    // A kind that cannot be had here is said on standard error; KCF follows instead.
    app::chooseTracker(state, options.tracker);
    std::string why;
    if (!options.trackLog.empty() && !app::openTrackLog(state, options.trackLog, why)) {
        std::cerr << program << ": cannot write track log: " << options.trackLog << ": " << why
                  << std::endl;
        return EXIT_CANNOT_WRITE;
    }
    if (options.rate != 0) {
        if (options.rate < 2 || options.rate > state.fpsMax) {
            std::cerr << program << ": --rate must lie between 2 and " << state.fpsMax
                      << " for this video, not " << options.rate << std::endl;
            return EXIT_USAGE;
        }
        state.fps = static_cast<int>(options.rate);
    }

    if (!tirn::displayAvailable(why)) {  // before the kit would end the process itself
        std::cerr << program << ": " << why
                  << ".\nIt needs a graphical display; without one, run it on a virtual "
                     "display, for instance: xvfb-run -a "
                  << program << " [VIDEO]" << std::endl;
        return EXIT_NO_DISPLAY;
    }
    // Checked before any window opens: a run that cannot record is not started.
    app::Recorder recorder;
    if (!options.record.empty()) {
        std::string error;
        if (!recorder.open(options.record, state.fps, state.displayFrame.size(), error)) {
            std::cerr << program << ": " << error << std::endl;
            return EXIT_CANNOT_WRITE;
        }
    }

    endOnStopSignals();
    tirn::init(state.windowName, -1, true);
    app::setUpWindowInput(state.windowName);

    long fullPasses = 0;
    double dueMs = 0.0;
    long framesRecorded = 0;
    const app::EndFrame endFrame = [&](app::AppState& s) {
        const app::PaceStep pace = app::paceStep(nowMs(), dueMs, s.fps);
        dueMs = pace.nextDueMs;
        // Catching up, a pass with no new picture to paint goes on without waiting: the
        // passes of a frame cost no more than their drawing.
        const int key = app::showAndWait(s, pace.late ? 0 : pace.waitMs);
        // The picture shown, panel and all, once for each frame read.
        if (!options.record.empty() && s.framesRead != framesRecorded) {
            recorder.add(s.displayFrame);
            framesRecorded = s.framesRead;
        }
        return key;
    };

    bool trackPending = !options.track.empty();
    const double startMs = nowMs();
    for (;;) {
        const app::PassOutcome outcome = app::runPass(state, endFrame);
        if (outcome == app::PassOutcome::Quit || gStopRequested) break;
        // The box is learnt from the first frame, once it has been read.
        if (trackPending && state.framesRead > 0) {
            app::trackRegion(state, options.track);
            trackPending = false;
        }
        if (outcome != app::PassOutcome::Full) continue;
        ++fullPasses;
        // For a watcher of a long run: how far it is, and that it still makes passes.
        if (options.progress > 0 && fullPasses % options.progress == 0) {
            std::fprintf(stderr, "tirn-video: %ld passes\n", fullPasses);
        }
        if (fullPasses == options.passes) break;
    }
    const double seconds = (nowMs() - startMs) / 1000.0;
    recorder.close();
    const double cpuSeconds = processorSeconds();

    int status = 0;
    // The last picture sent to the window.
    if (!options.saveFrame.empty() && !state.shownFrame.empty()) {
        const std::string problem = app::writePicture(options.saveFrame, state.shownFrame);
        if (!problem.empty()) status = cannotWritePicture(problem);
    }
    if (options.stats) {
        std::fprintf(stderr,
                     "tirn-video stats: %ld passes, %ld frames read, %.3f s, %.2f frames read "
                     "per second, %.3f s processor time, %.2f ms processor time per frame "
                     "read, %ld frames dropped\n",
                     fullPasses, state.framesRead, seconds,
                     seconds > 0 ? state.framesRead / seconds : 0.0, cpuSeconds,
                     state.framesRead > 0 ? 1000.0 * cpuSeconds / state.framesRead : 0.0,
                     state.source->dropped());
    }
    return status;
}
