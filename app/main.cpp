// tirn-video: plays a video with its background difference, Canny edges or region boxes,
// and follows the object the user drags a rectangle over.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <tirn/tirn.hpp>
#include <vector>

#include "loop.hpp"
#include "options.hpp"
#include "outputs.hpp"
#include "panels/input_rules.hpp"
#include "sources/default_video.hpp"
#include "sources/picture_file.hpp"
#include "sources/playback.hpp"
#include "sources/video_errors.hpp"
#include "threads/console.hpp"
#include "threads/process.hpp"
#include "threads/worker.hpp"
#include "tracking/everyone.hpp"
#include "tracking/follow.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"
#include "window_closer.hpp"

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
const int EXIT_FAILED = 1;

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
    app::WindowCloser::requestStop();
}

void endOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // A second signal ends the program at once, should the loop not get round to it.
    action.sa_flags = SA_RESETHAND;
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&stops, signal);
    }
    // The lines on standard output are a courtesy: a reader that went away (`| head`) must
    // not end the run before its recording and figures are done.
    signal(SIGPIPE, SIG_IGN);
    // The launcher blocked the stop signals before the libraries loaded: one that came since
    // is handled here, as a stop.
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a stop signal at any time ends the run as Esc does, never kills it. The
    // launcher (launcher.cpp) keeps them blocked until here.
    endOnStopSignals();
    app::shareOneArena();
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
    const std::string videoPath =
        options.video.empty()
            ? app::defaultVideo(app::runningProgram(), TIRN_INSTALLED_VIDEO, TIRN_DEFAULT_VIDEO)
            : options.video;

    app::quietVideoLibraries();
    if (options.camera < 0 && app::imageSequenceTooWide(videoPath)) {
        std::cerr << program << ": " << videoPath << ": the number's width is more than "
                  << app::MAX_PICTURE_NUMBER_WIDTH << " digits; no picture can match it"
                  << std::endl;
        return EXIT_USAGE;
    }
    // Outputs that would destroy the video or each other are mistakes of the command line,
    // found before anything is opened.
    std::vector<app::Output> outputs;
    if (!options.record.empty()) {
        outputs.push_back({"--record", options.record, app::OutputKind::Recording});
    }
    if (!options.trackLog.empty()) {
        outputs.push_back({"--track-log", options.trackLog, app::OutputKind::TrackLog});
    }
    if (!options.saveFrame.empty()) {
        outputs.push_back({"--save-frame", options.saveFrame, app::OutputKind::Picture});
    }
    if (!options.tracks.empty()) {
        outputs.push_back({"--tracks", options.tracks, app::OutputKind::Tracks});
    }
    const std::string conflict =
        app::outputConflict(outputs, options.camera >= 0 ? "" : videoPath, options.overwrite);
    if (!conflict.empty()) {
        std::cerr << program << ": " << conflict << std::endl;
        return EXIT_USAGE;
    }

    // Every output is checked before anything is opened, so that a run refused for any
    // reason leaves every file as it was.
    for (const app::Output& output : outputs) {
        if (output.kind == app::OutputKind::Picture) {
            // Found now, before the run, rather than when the picture to save is gone.
            const std::string problem =
                app::pictureFileProblem(output.path, cv::Size(app::FRAME_WIDTH, app::FRAME_HEIGHT));
            if (!problem.empty()) return cannotWritePicture(problem);
            continue;
        }
        const std::string problem = app::outputProblem(output);
        if (!problem.empty()) {
            std::cerr << program << ": cannot write "
                      << (output.kind == app::OutputKind::Recording ? "recording"
                          : output.kind == app::OutputKind::Tracks  ? "tracks"
                                                                    : "track log")
                      << ": " << output.path << ": " << problem << std::endl;
            return EXIT_CANNOT_WRITE;
        }
    }
    app::AppState state;
    const bool opened = options.camera >= 0 ? app::openCamera(state.playback, options.camera)
                                            : app::openVideo(state.playback, videoPath);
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
    state.analysis.useBackgroundSubtraction = options.difference;
    state.analysis.useCannyEdge = options.canny;
    state.analysis.detectRois = options.rois;
    // A kind that cannot be had here is said on standard error; KCF follows instead.
    app::chooseTracker(state.tracking, options.tracker);
    state.tracking.recoveryOn = !options.noRecovery;
    state.tracking.everyone.shown = options.everyone;
    if (options.rate != 0) {
        if (options.rate < 2 || options.rate > state.playback.fpsMax) {
            std::cerr << program << ": --rate must lie between 2 and " << state.playback.fpsMax
                      << " for this video, not " << options.rate << std::endl;
            return EXIT_USAGE;
        }
        state.playback.fps = static_cast<int>(options.rate);
    }
    std::string why;
    if (!options.headless && !tirn::displayAvailable(why)) {  // before the kit would abort
        std::cerr << program << ": " << why
                  << ".\nIt needs a graphical display; without one, run it on a virtual "
                     "display, for instance: xvfb-run -a "
                  << program << " [VIDEO]" << std::endl;
        return EXIT_NO_DISPLAY;
    }
    // Everything checked: the outputs are taken, then opened.
    app::OutputLocks locks;
    const std::string taken = locks.lock(outputs);
    if (!taken.empty()) {
        std::cerr << program << ": " << taken << std::endl;
        return EXIT_USAGE;
    }
    if (!options.trackLog.empty() && !app::openTrackLog(state.tracking, options.trackLog, why)) {
        std::cerr << program << ": cannot write track log: " << options.trackLog << ": " << why
                  << std::endl;
        locks.abandon();
        return EXIT_CANNOT_WRITE;
    }
    if (!options.tracks.empty() &&
        !app::openTracksFile(state.tracking.everyone, options.tracks, why)) {
        std::cerr << program << ": cannot write tracks: " << options.tracks << ": " << why
                  << std::endl;
        locks.abandon();
        return EXIT_CANNOT_WRITE;
    }
    if (!options.record.empty()) {
        std::string error;
        state.recorder = std::make_unique<app::Recorder>();
        if (!state.recorder->open(options.record, app::playbackFps(state.playback),
                                  state.analysis.displayFrame.size(), error)) {
            std::cerr << program << ": " << error << std::endl;
            locks.abandon();
            return EXIT_CANNOT_WRITE;
        }
    }

    if (options.headless) {
        tirn::initHeadless(state.windowName, -1);
    } else {
        tirn::init(state.windowName, -1, true);
    }
    app::setUpWindowInput(state.windowName);

    app::LoopLimits limits;
    limits.passes = options.passes;
    limits.progress = options.progress;
    // A headless run shows where it is to a person at a terminal, and to no log or pipe.
    limits.progressInPlace = options.headless && isatty(STDERR_FILENO) == 1;
    limits.track = options.track;
    limits.stop = &gStopRequested;
    limits.passMs = options.passMs;
    limits.headless = options.headless;
    int status = 0;
    const double startMs = app::steadyNowMs();
    // A worker's error ends the run as Esc would, with status 1: the recording is closed
    // complete, the figures and the last picture written.
    // A dialog of the window's own (its toolbar's) would hold the loop past a stop signal.
    app::WindowCloser closer;
    if (!options.headless) closer.start();
    try {
        app::runLoop(state, limits);
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        status = EXIT_FAILED;
    }
    closer.finish();
    try {
        app::finishTrackerUpdate(state.tracking);  // the rows of the last frame read
    } catch (const std::exception& e) {
        std::cerr << program << ": tracks: " << e.what() << std::endl;
        status = EXIT_FAILED;
    }
    const double seconds = (app::steadyNowMs() - startMs) / 1000.0;
    if (state.recorder) {
        state.recorder->close();
        // The encoder may fail on the file's last part.
        const std::string error = state.recorder->writeError();
        if (!error.empty()) {
            std::cerr << program << ": " << error << std::endl;
            state.recordingFailed = true;
        }
    }
    const double cpuSeconds = processorSeconds();

    // A log or a recording that stopped short is no success.
    if (state.tracking.log.failed || state.recordingFailed || state.tracking.everyone.file.failed) {
        status = EXIT_CANNOT_WRITE;
    }
    // The last picture sent to the window.
    if (!options.saveFrame.empty() && !state.analysis.shownFrame.empty()) {
        const std::string problem = app::writePicture(options.saveFrame, state.analysis.shownFrame);
        if (!problem.empty()) status = cannotWritePicture(problem);
    }
    if (options.stats) {
        std::fprintf(
            stderr,
            "tirn-video stats: %ld passes, %ld frames read, %.3f s, %.2f frames read "
            "per second, %.3f s processor time, %.2f ms processor time per frame "
            "read, %ld frames dropped, %ld lines of standard output dropped\n",
            state.fullPasses, state.playback.framesRead, seconds,
            seconds > 0 ? state.playback.framesRead / seconds : 0.0, cpuSeconds,
            state.playback.framesRead > 0 ? 1000.0 * cpuSeconds / state.playback.framesRead : 0.0,
            state.playback.source->dropped(), app::droppedLines());
    }
    // A worker still blocked in a read (a stalled stream) would hold the process in its
    // exit: what had to be written is written, so it ends at once.
    state.playback.source.reset();
    state.tracking.trackerThread.reset();
    state.tracking.everyone.thread.reset();
    if (app::Worker::abandoned() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
