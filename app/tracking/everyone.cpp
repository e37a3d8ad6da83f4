#include "tracking/everyone.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include "tracking/detector.hpp"
#include "tracking/tracks.hpp"

namespace app {

struct EveryoneWork {
    Detector detector;
    Tracks tracks;
};

bool everyoneRuns(const EveryoneState& everyone) {
    return everyone.shown || everyone.file != nullptr;
}

bool openTracksFile(EveryoneState& everyone, const std::string& path, std::string& why) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!file->is_open()) {
        why = std::strerror(errno);
        return false;
    }
    everyone.file = file;
    everyone.path = path;
    everyone.fileFailed = false;
    return true;
}

void startEveryone(EveryoneState& everyone, const cv::Mat& frame, const cv::Mat& motion,
                   int frameIndex, double timeMs) {
    if (!everyoneRuns(everyone) || frame.empty() || motion.empty()) return;
    finishEveryone(everyone);
    if (!everyone.work) everyone.work = std::make_shared<EveryoneWork>();
    if (!everyone.thread) everyone.thread = std::make_unique<TaskThread>("tracks");
    const cv::Size size = everyone.videoSize.area() > 0 ? everyone.videoSize : frame.size();
    everyone.pendingFrame = frameIndex;
    // The people are detected at the video's own size, as the detector's sizes expect.
    everyone.pending = everyone.thread->run(
        [work = everyone.work, picture = frame.clone(), moving = motion.clone(), size, timeMs] {
            cv::Mat own, ownMotion;
            cv::resize(picture, own, size, 0, 0, cv::INTER_LINEAR);
            cv::resize(moving, ownMotion, size, 0, 0, cv::INTER_NEAREST);
            work->tracks.update(own, work->detector.detect(own, ownMotion), timeMs);
            std::vector<TrackView> views;
            for (const Track& track : work->tracks.all()) {
                if (!track.confirmed) continue;
                views.push_back({track.id, track.box, track.missed == 0,
                                 std::vector<cv::Point2d>(track.trail.begin(), track.trail.end())});
            }
            return views;
        });
}

void finishEveryone(EveryoneState& everyone) {
    if (!everyone.pending.valid()) return;
    everyone.tracks = everyone.pending.get();
    if (!everyone.file) return;
    for (const TrackView& track : everyone.tracks) {
        if (!track.seen) continue;
        char row[160];
        std::snprintf(row, sizeof row, "%d,%d,%.1f,%.1f,%.1f,%.1f,1,-1,-1,-1",
                      everyone.pendingFrame + 1, track.id, track.box.x, track.box.y,
                      track.box.width, track.box.height);
        *everyone.file << row << std::endl;
    }
    if (*everyone.file) return;
    std::fprintf(stderr, "tirn-video: cannot write tracks: %s: %s\n", everyone.path.c_str(),
                 std::strerror(errno));
    everyone.file.reset();
    everyone.fileFailed = true;
}

}  // namespace app
