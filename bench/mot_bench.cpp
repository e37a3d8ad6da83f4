// tirn-mot-bench: everyone who moves in a video, followed at once by detection, scored with
// the field's measures (CLEAR MOT, IDF1, HOTA) against an annotation in MOTChallenge's format.
//
//   tirn-mot-bench --gt=FILE [--video=FILE] [--frames=N] [--tracks=OUT] [--from=F]
//
// Frames are read at the video's own size; MOT frame g is frame g - 1 of the video. Only
// the frames the annotation covers are scored (--frames cuts them shorter); the tracks run
// from the video's first frame.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <opencv2/core/utility.hpp>
#include <opencv2/videoio.hpp>
#include <set>

#include "analysis/analysis.hpp"
#include "mot_measures.hpp"
#include "tracking/detector.hpp"
#include "tracking/tracks.hpp"
#include "tracks_options.hpp"

namespace {

const char* const PROGRAM = "tirn-mot-bench";

const char* const KEYS =
    "{help h    |     | show this text}"
    "{gt        |     | the annotation, MOTChallenge's gt.txt format}"
    "{video     |     | the video (default: the default video)}"
    "{frames    | 0   | score at most this many frames (0: all the annotation covers)}"
    "{tracks    |     | write the tracks to this file, in MOTChallenge's format}" TIRN_TRACKS_KEYS;

}  // namespace

int main(int argc, char** argv) {
    cv::CommandLineParser parser(argc, argv, KEYS);
    if (parser.has("help")) {
        parser.printMessage();
        return 0;
    }
    const std::string gtPath = parser.get<std::string>("gt");
    std::string videoPath = parser.get<std::string>("video");
    const int frameLimit = parser.get<int>("frames");
    const std::string tracksPath = parser.get<std::string>("tracks");
    app::TracksSettings settings;
    app::DetectorSettings detection;
    bench::readTracksOptions(parser, settings, detection);
    if (!parser.check() || gtPath.empty()) {
        parser.printErrors();
        std::fprintf(stderr, "%s: --gt=FILE is needed\n", PROGRAM);
        return 2;
    }
    if (videoPath.empty()) videoPath = TIRN_DEFAULT_VIDEO;
    std::vector<bench::MotBox> truth;
    int lastFrame = 0;
    if (!bench::readTruth(gtPath, frameLimit, PROGRAM, truth, lastFrame)) return 1;

    cv::VideoCapture video(videoPath);
    if (!video.isOpened()) {
        std::fprintf(stderr, "%s: cannot open video: %s\n", PROGRAM, videoPath.c_str());
        return 1;
    }
    app::BackgroundModel model(app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD);
    app::Detector detector(detection);
    app::Tracks tracks(settings);
    const double fps = video.get(cv::CAP_PROP_FPS) > 0 ? video.get(cv::CAP_PROP_FPS) : 25.0;
    std::vector<bench::MotBox> found;
    cv::Mat frame, motion;
    double detectMs = 0.0, trackMs = 0.0;
    using Clock = std::chrono::steady_clock;
    for (int f = 1; f <= lastFrame && video.read(frame); f++) {
        model.apply(frame, motion);
        const Clock::time_point start = Clock::now();
        const std::vector<app::Detection> detections = detector.detect(frame, motion);
        const Clock::time_point detected = Clock::now();
        tracks.update(frame, detections, (f - 1) * 1000.0 / fps);
        detectMs += std::chrono::duration<double, std::milli>(detected - start).count();
        trackMs += std::chrono::duration<double, std::milli>(Clock::now() - detected).count();
        for (const app::Track& track : tracks.all()) {
            // A track reports while it is seen; carried by its prediction it says nothing.
            if (track.confirmed && track.missed == 0) found.push_back({f, track.id, track.box});
        }
    }
    if (!tracksPath.empty()) {
        std::ofstream out(tracksPath);
        for (const bench::MotBox& box : found) {
            out << box.frame << ',' << box.id << ',' << box.box.x << ',' << box.box.y << ','
                << box.box.width << ',' << box.box.height << ",1,-1,-1,-1\n";
        }
    }
    const bench::MotScores s = bench::scoreTracks(truth, found);
    std::printf("frames 1 to %d of %s\n%s%s", lastFrame, videoPath.c_str(),
                bench::motTableHead("frames").c_str(),
                bench::motTableRow("1 to " + std::to_string(lastFrame), s).c_str());
    std::printf("ms a frame: detection %.1f, tracks %.2f\n", detectMs / lastFrame,
                trackMs / lastFrame);
    return 0;
}
