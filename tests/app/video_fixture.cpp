/*
 * Writes synthetic clips through OpenCV or the ffmpeg program, reads results back from pictures by
 * colour, and drives the program state one pass at a time. The writers return a path for openOn,
 * which must run before pass or the mouse helpers mean anything for a video. From then on the
 * state takes its time from nowMs, which pass advances, so timing follows the number of passes and
 * not the machine's speed.
 */
#include "video_fixture.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <tirn/tirn.hpp>

#include "panels/input_rules.hpp"
#include "panels/overlay.hpp"

std::string scratchPath(const std::string& name, const std::string& extension) {
    // Tests run in parallel processes: each writes its own files.
    return testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + extension;
}

std::string writeNumberedVideo(const std::string& name, int frames, double fps, cv::Size size) {
    const std::string path = scratchPath(name, ".avi");
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size, true);
    // EXPECT, as ASSERT needs a function that returns void: a failure is recorded and the path is
    // still returned.
    EXPECT_TRUE(writer.isOpened()) << path;
    for (int i = 0; i < frames; i++) {
        writer.write(cv::Mat(size, CV_8UC3, cv::Scalar::all(frameGrey(i))));
    }
    // The writer's destructor closes the file on return, so the caller gets a finished video.
    return path;
}

bool haveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") == 0;
}

std::string encodeMp4(const std::string& numbered, const std::string& name,
                      const std::string& filter) {
    const std::string video = scratchPath(name, ".mp4");
    // -y overwrites a file of the same name instead of asking; the timescale of 1000 stores times
    // in whole milliseconds.
    const std::string command = "ffmpeg -loglevel error -y -i " + numbered + " " + filter +
                                " -c:v mpeg4 -q:v 2 -video_track_timescale 1000 " + video;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return video;
}

// Each setpts unit is 10 ms: frame 39 gets 78 (780 ms), frame 40 gets 80 (800 ms), frame 41 gets
// 100 (1000 ms). The vfr mode keeps these gaps instead of filling them with repeated frames.
std::string writeVariableRateVideo(const std::string& name) {
    // In the numbered video's time base, 10 ms: whole numbers, exactly.
    return encodeMp4(writeNumberedVideo(name, VARIABLE_RATE_FRAMES, 100), name,
                     "-vf \"setpts='if(lt(N,40),N*2,80+(N-40)*20)'\" -vsync vfr");
}

std::string writeSquareVideo(const std::string& name, int frames, double fps, cv::Point start,
                             cv::Point step) {
    // Coarse random blocks give the tracker something to lock on; the flat ground leaves it
    // nothing once the square is gone.
    cv::Mat blocks(SQUARE_SIDE / 8, SQUARE_SIDE / 8, CV_8UC3);
    // A fixed seed gives the same texture in every run.
    cv::RNG rng(7);
    rng.fill(blocks, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat texture;
    cv::resize(blocks, texture, cv::Size(SQUARE_SIDE, SQUARE_SIDE), 0, 0, cv::INTER_NEAREST);

    const std::string path = scratchPath(name, ".avi");
    const cv::Size size(960, 540);
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size, true);
    EXPECT_TRUE(writer.isOpened()) << path;
    const cv::Rect picture(cv::Point(0, 0), size);
    for (int i = 0; i < frames; i++) {
        cv::Mat frame(size, CV_8UC3, cv::Scalar::all(128));
        const cv::Rect square(start + i * step, texture.size());
        const cv::Rect visible = square & picture;
        if (!visible.empty()) {
            // Shifts the visible part into the texture's own coordinates: a square at (-30, 100)
            // shows 50 by 80 pixels at (0, 100), copied from (30, 0) of the texture.
            texture(visible - square.tl()).copyTo(frame(visible));
        }
        writer.write(frame);
    }
    return path;
}

// Greys repeat every 11 frames, so the result is the index modulo 11: frame 13 gives 2. Levels lie
// 20 apart, so a tolerance of 5 absorbs compression loss without two levels matching.
int frameIndexOf(const cv::Mat& image) {
    const double grey = cv::mean(image)[0];
    for (int i = 0; i < 11; i++) {
        if (std::abs(grey - frameGrey(i)) < 5.0) return i;
    }
    return -1;
}

int redPixels(const cv::Mat& picture, cv::Rect area) {
    area &= cv::Rect(0, 0, picture.cols, picture.rows);
    cv::Mat red;
    // Channels are in BGR order: strong red with little blue and green.
    cv::inRange(picture(area), cv::Scalar(0, 0, 150), cv::Scalar(90, 90, 255), red);
    return cv::countNonZero(red);
}

int noticePixels(const app::AppState& state) {
    const cv::Mat& picture = state.analysis.displayFrame;
    return redPixels(picture, app::failureNoticeArea(state.tracking.bbox, picture.size()));
}

void AppTest::SetUp() {
    tirn::resetBlocks();
    tirn::initHeadless(state.windowName, -1);
    app::setUpWindowInput(state.windowName);  // the program's rules for its window
}

void AppTest::openOn(const std::string& path) {
    // On failure this leaves only openOn; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(app::openVideo(state.playback, path)) << path;
    app::setUp(state);
    state.now = [this] { return nowMs; };
    state.waitForTime = false;
}

app::PassOutcome AppTest::pass() {
    return app::runPass(state, [this](app::AppState& s) {
        tirn::update(s.windowName);
        nowMs += PASS_MS;
        return -1;
    });
}

std::vector<int> AppTest::passesThatRead(int count) {
    std::vector<int> reads;
    for (int i = 1; i <= count; i++) {
        const long before = state.playback.framesRead;
        pass();
        // A pass that reads several frames is still listed once.
        if (state.playback.framesRead != before) reads.push_back(i);
    }
    return reads;
}

void AppTest::event(int code, cv::Point at) {
    tirn::feedMouse(code, at.x, at.y, 0, state.windowName);
}

void AppTest::press(cv::Point at) {
    event(cv::EVENT_LBUTTONDOWN, at);
}

void AppTest::release(cv::Point at) {
    event(cv::EVENT_LBUTTONUP, at);
}

void AppTest::move(cv::Point at) {
    event(cv::EVENT_MOUSEMOVE, at);
}

// A pass after each event lets the program handle it before the next arrives. GoogleTest allows
// one stdout capture at a time, so the caller must not have one open.
std::string AppTest::drag(cv::Point from, cv::Point to) {
    testing::internal::CaptureStdout();
    press(from);
    pass();
    move(to);
    pass();
    release(to);
    pass();
    return testing::internal::GetCapturedStdout();
}
