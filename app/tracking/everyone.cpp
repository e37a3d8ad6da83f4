#include "tracking/everyone.hpp"

#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "threads/process.hpp"
#include "tracking/detector.hpp"
#include "tracking/tracks.hpp"

namespace app {

// Free memory kept for the next frame's search rather than given back and taken again, and
// the least time, in ms of video, between two returns of the rest.
const size_t KEPT_FREE_BYTES = 4 << 20;
const double RELEASE_EVERY_MS = 250.0;

struct EveryoneWork {
    Detector detector;
    Tracks tracks;
    cv::Mat frame;  // the last frame the tracks took, at their size
};

bool everyoneRuns(const EveryoneState& everyone) {
    return everyone.shown || everyone.chosenFollow || everyone.file.out != nullptr;
}

bool openTracksFile(EveryoneState& everyone, const std::string& path, std::string& why) {
    return openRowsFile(everyone.file, path, "tracks", "", why);
}

cv::Size tracksSize(cv::Size video, cv::Size frame) {
    if (video.area() <= 0) return frame;
    if (video.area() <= frame.area()) return video;
    const double scale = std::sqrt(static_cast<double>(frame.area()) / video.area());
    return cv::Size(cvRound(video.width * scale), cvRound(video.height * scale));
}

// A box scaled from a picture of size `from` to one of size `to`.
static cv::Rect2d rescaled(const cv::Rect2d& box, cv::Size from, cv::Size to) {
    if (from == to || from.area() == 0) return box;
    const double sx = static_cast<double>(to.width) / from.width;
    const double sy = static_cast<double>(to.height) / from.height;
    return cv::Rect2d(box.x * sx, box.y * sy, box.width * sx, box.height * sy);
}

// Whether `everyMs` of video have passed since `lastMs`, or the video went back before it;
// `lastMs` is then `timeMs`.
static bool due(double& lastMs, double timeMs, double everyMs) {
    if (timeMs >= lastMs && timeMs - lastMs < everyMs) return false;
    lastMs = timeMs;
    return true;
}

// Where the detector looks in the frame at `timeMs`: in the whole picture while the tracks
// are shown or written, and for the chosen one's follow at most every WHOLE_SEARCH_MS of
// video (every frame of a video of up to 10 frames a second) and whenever the chosen track
// is lost; in the frames between, only round the chosen track, by the detector's margin and
// its size on every side (the detector's window holds margin round a person, and the person
// moves). An empty rectangle is the whole picture.
static cv::Rect focusOf(EveryoneState& everyone, const Tracks& tracks,
                        const DetectorSettings& settings, double timeMs) {
    const Track* chosen = tracks.chosen();
    const bool whole =
        everyone.shown || everyone.file.out != nullptr || chosen == nullptr || chosen->missed > 0;
    // A millisecond short of the period: frame times are rounded.
    if (due(everyone.searchedWholeMs, timeMs, WHOLE_SEARCH_MS - 1.0) || whole) {
        everyone.searchedWholeMs = timeMs;
        return cv::Rect();
    }
    const double dx = settings.margin + chosen->box.width;
    const double dy = settings.margin + chosen->box.height;
    return cv::Rect(cvFloor(chosen->box.x - dx), cvFloor(chosen->box.y - dy),
                    cvCeil(chosen->box.width + 2 * dx), cvCeil(chosen->box.height + 2 * dy));
}

void startEveryone(EveryoneState& everyone, const cv::Mat& frame, const cv::Mat& motion,
                   int frameIndex, double timeMs) {
    if (!everyoneRuns(everyone) || frame.empty() || motion.empty()) return;
    finishEveryone(everyone);
    if (!everyone.work) everyone.work = std::make_shared<EveryoneWork>();
    if (!everyone.thread) everyone.thread = std::make_unique<TaskThread>("tracks");
    everyone.frameSize = frame.size();
    const cv::Size size = tracksSize(everyone.videoSize, frame.size());
    // The thread is idle: the tracks are the pass's until the hand-over.
    if (frameIndex != everyone.pendingFrame + 1) everyone.work->tracks.jumped();
    everyone.pendingFrame = frameIndex;
    everyone.pendingTimeMs = timeMs;
    // The tracks are the pass's until the hand-over.
    const cv::Rect focus =
        focusOf(everyone, everyone.work->tracks, everyone.work->detector.settings(), timeMs);
    // A search of the whole picture leaves as much free memory as it used, which the C
    // library would keep at its most for good: it is given back after one such search a
    // second, not after each, which would take it back again from the system at every frame.
    const bool release = focus.empty() && due(everyone.releasedMs, timeMs, RELEASE_EVERY_MS);
    everyone.pending =
        everyone.thread->run([work = everyone.work, picture = frame, moving = motion.clone(), size,
                              timeMs, focus, release] {
            cv::Mat own = picture, ownMotion = moving;
            if (picture.size() != size) {
                cv::resize(picture, own, size, 0, 0, cv::INTER_LINEAR);
                cv::resize(moving, ownMotion, size, 0, 0, cv::INTER_NEAREST);
            }
            work->tracks.update(own, work->detector.detect(own, ownMotion, focus), timeMs);
            work->frame = own;
            if (release) releaseFreedMemory(KEPT_FREE_BYTES);
        });
}

// What the tracks show after a frame: the confirmed tracks, from the pixels they work in
// (`size`) to the video's own.
static std::vector<TrackView> viewsOf(const Tracks& tracks, cv::Size size, cv::Size video) {
    const cv::Size own = video.area() > 0 ? video : size;
    const double sx = static_cast<double>(own.width) / size.width;
    const double sy = static_cast<double>(own.height) / size.height;
    std::vector<TrackView> views;
    for (const Track& track : tracks.all()) {
        if (!track.confirmed) continue;
        std::vector<cv::Point2d> trail;
        trail.reserve(track.trail.size());
        for (const cv::Point2d& at : track.trail) trail.emplace_back(at.x * sx, at.y * sy);
        views.push_back({track.id, track.chosen, rescaled(track.box, size, own), track.missed == 0,
                         std::move(trail)});
    }
    return views;
}

std::string motRow(int frameIndex, const TrackView& track) {
    char row[160];
    std::snprintf(row, sizeof row, "%d,%d,%.1f,%.1f,%.1f,%.1f,1,-1,-1,-1", frameIndex + 1, track.id,
                  track.box.x, track.box.y, track.box.width, track.box.height);
    return row;
}

static void writeRows(EveryoneState& everyone) {
    if (!takesFrame(everyone.file, everyone.pendingFrame)) return;
    std::string rows;
    for (const TrackView& track : everyone.tracks) {
        if (track.seen) rows += motRow(everyone.pendingFrame, track) + '\n';
    }
    writeFrameRows(everyone.file, everyone.pendingFrame, rows);
}

ChosenSighting finishEveryone(EveryoneState& everyone, bool cueFound, const cv::Rect2d& cueBox) {
    ChosenSighting sighting;
    if (!everyone.pending.valid()) return sighting;
    everyone.pending.get();
    sighting.ran = true;
    // The thread is idle now: the tracks are the pass's until the next frame is handed over.
    Tracks& tracks = everyone.work->tracks;
    const cv::Size size = tracksSize(everyone.videoSize, everyone.frameSize);
    if (cueFound) {
        tracks.cue(everyone.work->frame, rescaled(cueBox, everyone.frameSize, size),
                   everyone.pendingTimeMs);
    }
    everyone.tracks = viewsOf(tracks, size, everyone.videoSize);
    if (const Track* chosen = tracks.chosen()) {
        sighting.kept = true;
        sighting.seen = chosen->missed == 0;
        sighting.byCue = chosen->cued;
        sighting.box = rescaled(chosen->box, size, everyone.frameSize);
    }
    writeRows(everyone);
    return sighting;
}

int chooseInEveryone(EveryoneState& everyone, const cv::Mat& frame, const cv::Rect2d& box,
                     double timeMs) {
    finishEveryone(everyone);
    if (!everyone.work) everyone.work = std::make_shared<EveryoneWork>();
    everyone.frameSize = frame.size();
    everyone.chosenFollow = true;
    const cv::Size size = tracksSize(everyone.videoSize, frame.size());
    cv::Mat own = frame;
    if (frame.size() != size) cv::resize(frame, own, size, 0, 0, cv::INTER_LINEAR);
    const int id = everyone.work->tracks.choose(own, rescaled(box, frame.size(), size), timeMs);
    everyone.tracks = viewsOf(everyone.work->tracks, size, everyone.videoSize);
    return id;
}

void forgetChosen(EveryoneState& everyone) {
    finishEveryone(everyone);
    everyone.chosenFollow = false;
    if (everyone.work) everyone.work->tracks.forgetChoice();
}

}  // namespace app
