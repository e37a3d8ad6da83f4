#include "sources/playback.hpp"

#include <climits>
#include <cmath>

namespace app {

bool openVideo(Playback& playback, const std::string& path) {
    playback.sourceMode = SourceMode();
    if (isNetworkStream(path)) playback.sourceMode = {true, path};
    return openSource(playback.capture, path);
}

bool openCamera(Playback& playback, int index) {
    playback.sourceMode = {true, ""};
    return playback.capture.open(index);
}

// Checked before any conversion: a double outside the int range cannot be truncated.
static bool usableRate(double reportedFps) {
    return reportedFps >= 1.0 && reportedFps < MAX_FPS + 1.0;
}

int playbackRate(double reportedFps) {
    return usableRate(reportedFps) ? static_cast<int>(reportedFps) : FALLBACK_FPS;
}

int reportedFrameCount(double reportedCount) {
    if (std::isnan(reportedCount)) return 0;
    if (reportedCount >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (reportedCount <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(reportedCount);
}

void startPlayback(Playback& playback, cv::Size size) {
    const double reported = playback.capture.get(cv::CAP_PROP_FPS);
    playback.fps = playbackRate(reported);
    playback.videoFps = usableRate(reported) ? reported : playback.fps;
    playback.startFps = playback.fps;
    playback.fpsMax = 2 * playback.fps;
    playback.framePosition = 0;
    playback.frameTimeMs = 0.0;
    playback.pauseVideo = false;
    playback.frameCount = reportedFrameCount(playback.capture.get(cv::CAP_PROP_FRAME_COUNT));
    playback.source = std::make_unique<FrameSource>(playback.capture, size, playback.sourceMode,
                                                    playback.videoFps);
}

double playbackFps(const Playback& playback) {
    return playback.fps == playback.startFps ? playback.videoFps : playback.fps;
}

}  // namespace app
