// Small videos the tests write themselves, and a program state opened on one.

#ifndef TIRN_TESTS_VIDEO_FIXTURE_HPP
#define TIRN_TESTS_VIDEO_FIXTURE_HPP

#include <gtest/gtest.h>

#include <string>
#include <tirn/tirn.hpp>
#include <vector>

#include "loop.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"

namespace app {
/// Phases by name in the tests' messages.
inline void PrintTo(TrackPhase phase, std::ostream* out) {
    *out << phaseName(phase);
}
}  // namespace app

/// Grey level of frame `index` in the videos of writeNumberedVideo.
inline int frameGrey(int index) {
    return 20 + 20 * (index % 11);
}

/// A path for a file of this test process in the temporary folder: `name`, the process id,
/// `extension`.
std::string scratchPath(const std::string& name, const std::string& extension);

/// Writes a video of `frames` flat grey frames (frame i has grey frameGrey(i)) at `fps`,
/// 96 by 54 unless `size` says otherwise, into a temporary folder; returns its path.
std::string writeNumberedVideo(const std::string& name, int frames, double fps,
                               cv::Size size = cv::Size(96, 54));

/// Whether the ffmpeg and ffprobe programs are at hand.
bool haveFfmpeg();

/// Encodes the video at `numbered` as MPEG-4 in an .mp4 with the ffmpeg program, `filter`
/// (ffmpeg options) timing its frames; returns its path. FFmpeg's reader gives the last
/// frames of such a file (those its decoder hands back after the end) no time stamp.
std::string encodeMp4(const std::string& numbered, const std::string& name,
                      const std::string& filter = "");

/// Frames of writeVariableRateVideo.
const int VARIABLE_RATE_FRAMES = 60;

/// The time of frame `n` of writeVariableRateVideo, in ms: 40 frames 20 ms apart, then 20
/// frames 200 ms apart.
inline double variableRateFrameMs(int n) {
    return n < 40 ? n * 20.0 : 800.0 + (n - 40) * 200.0;
}

/// Writes a variable-rate .mp4 of numbered frames (as writeNumberedVideo's) timed by
/// variableRateFrameMs; returns its path.
std::string writeVariableRateVideo(const std::string& name);

/// Side of the square of writeSquareVideo.
const int SQUARE_SIDE = 80;

/// Writes a 960 by 540 video at `fps` of a textured square on a flat grey ground: at
/// `start` (its top left corner) in the first frame, moved by `step` in each frame after.
std::string writeSquareVideo(const std::string& name, int frames, double fps, cv::Point start,
                             cv::Point step);

/// Which frame of a numbered video an image shows, by its mean grey level; -1 if none.
int frameIndexOf(const cv::Mat& image);

/// Pixels of the label and failure-notice colour (red) in `area` of the picture.
int redPixels(const cv::Mat& picture, cv::Rect area);

/// Red pixels where the failure notice of `state`'s tracking goes in its picture, beside the
/// box's last place.
int noticePixels(const app::AppState& state);

/// A stand-in for OpenCV's trackers: it takes every box and finds its object in every
/// frame, with the box unmoved. Tests override initImpl or updateImpl for other behaviour.
class StandInTracker : public cv::legacy::Tracker {
  public:
    void read(const cv::FileNode&) override {}
    void write(cv::FileStorage&) const override {}

  protected:
    bool initImpl(const cv::Mat&, const cv::Rect2d&) override { return true; }
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override { return true; }
};

/// Milliseconds on the tests' clock that one full pass takes.
const double PASS_MS = 10.0;

/// A program state set up on a video, with a kit context and no window, on a clock of the
/// test's own that moves PASS_MS in each full pass.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void openOn(const std::string& path);

    /// One pass; the end of frame calls the kit's update, moves the clock on by PASS_MS and
    /// returns no key.
    app::PassOutcome pass();

    /// Runs `count` passes and returns the 1-based numbers of those that read a frame.
    std::vector<int> passesThatRead(int count);

    /// Mouse events at picture coordinates, fed to the kit as the window would.
    void event(int code, cv::Point at);
    void press(cv::Point at);
    void release(cv::Point at);
    void move(cv::Point at);

    /// A drag as the window delivers it: a pass after the press, one per move, one after
    /// the release. Returns the standard output of those passes.
    std::string drag(cv::Point from, cv::Point to);

    app::AppState state;
    double nowMs = 1000.0;  ///< the clock the state reads
};

#endif  // TIRN_TESTS_VIDEO_FIXTURE_HPP
