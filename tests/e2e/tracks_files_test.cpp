// The tracks of everyone and the track log in the real window, while the user seeks back
// with the position control, drags it, pauses and lets the video start again at its end:
// each file holds each frame once, in increasing order.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <opencv2/videoio.hpp>
#include <set>
#include <thread>
#include <utility>

#include "harness.hpp"
#include "panel_places.hpp"

using namespace e2e;

namespace {

// The first two numbers of each row of `path` that starts with a number: a tracks file's
// frame (from 1) and id, or a track log's frame (from 0) first.
std::vector<std::pair<int, int>> leadingNumbers(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::pair<int, int>> rows;
    for (std::string line; std::getline(in, line);) {
        int first = 0, second = 0;
        if (std::sscanf(line.c_str(), "%d,%d", &first, &second) >= 1) {
            rows.emplace_back(first, second);
        }
    }
    return rows;
}
std::vector<int> logFrames(const std::string& path) {
    std::vector<int> frames;
    for (const auto& [frame, rest] : leadingNumbers(path)) frames.push_back(frame);
    return frames;
}

// The frames of `rows`, each once, for a failure's message.
std::string framesOf(const std::vector<std::pair<int, int>>& rows) {
    std::string text;
    for (size_t i = 0; i < rows.size(); i++) {
        if (i == 0 || rows[i].first != rows[i - 1].first) {
            text += std::to_string(rows[i].first) + ' ';
        }
    }
    return text;
}

// Waits until the track log holds frame `frame`, or `seconds` passed.
bool waitForLogged(const std::string& log, int frame, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<int> frames = logFrames(log);
        if (!frames.empty() && frames.back() >= frame) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

TEST(TracksFilesScenarioTest, SeeksDragsPausesAndTheRewindWriteEachFrameOnceInOrder) {
    if (!defaultVideoIsSample()) {
        GTEST_SKIP() << "needs the people of the pedestrian sample clip; this build's default "
                        "video is the synthetic clip";
    }
    // The first 60 frames of the default video: it starts again at its end within seconds.
    const int frames = 60;
    // Named for this process: another run of the suite at the same time (another checkout's)
    // would otherwise remove and rewrite these files under this one's program.
    const std::string stem = testing::TempDir() + "/tracks-files-" + std::to_string(getpid());
    const std::string video = stem + ".avi";
    {
        cv::VideoCapture source(defaultVideo());
        const double fps = source.get(cv::CAP_PROP_FPS);
        cv::Mat frame;
        ASSERT_TRUE(source.read(frame));
        cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                               frame.size());
        ASSERT_TRUE(writer.isOpened());
        for (int f = 0; f < frames && !frame.empty(); f++, source.read(frame)) writer.write(frame);
    }
    const std::string tracks = stem + ".txt";
    const std::string log = stem + ".csv";
    std::remove(tracks.c_str());
    std::remove(log.c_str());
    VirtualDisplay display;
    Program program(display, {video, "--everyone", "--tracks", tracks, "--track-log", log,
                              "--track", "500,200,60,120", "--tracker", "mosse"});
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();

    // Back to the start from frame 30 or so, with a click at the position control's left end.
    ASSERT_TRUE(waitForLogged(log, 30, 60)) << program.err();
    program.click({TRACKBAR_LEFT, POSITION_TRACKBAR_Y});
    pause(0.5);
    // A drag of the control, which reads the frame under the pointer in every pass, there
    // and back.
    const int quarter = (TRACKBAR_RIGHT - TRACKBAR_LEFT) / 4;
    program.drag({TRACKBAR_LEFT + quarter, POSITION_TRACKBAR_Y},
                 {TRACKBAR_LEFT + 3 * quarter, POSITION_TRACKBAR_Y}, 12);
    program.drag({TRACKBAR_LEFT + 3 * quarter, POSITION_TRACKBAR_Y},
                 {TRACKBAR_LEFT + quarter, POSITION_TRACKBAR_Y}, 12);
    program.click(PAUSE);
    pause(0.5);
    program.click(PAUSE);
    // On to the end, where the video starts again, and a few frames after that.
    const size_t seen = program.out().size();
    ASSERT_TRUE(program.waitForOutput("!!! cvQueryFrame failed: no frame", seen, Seconds(60)))
        << program.err();
    pause(1.0);
    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0) << program.err();

    const std::vector<std::pair<int, int>> rows = leadingNumbers(tracks);
    ASSERT_GT(rows.size(), 100u) << "several people in " << frames << " frames";
    std::set<std::pair<int, int>> once;
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(testing::Message() << "row " << i + 1 << ": frame " << rows[i].first << ", id "
                                        << rows[i].second);
        if (i > 0) {
            EXPECT_GE(rows[i].first, rows[i - 1].first);
        }
        EXPECT_TRUE(once.insert(rows[i]).second) << "a track twice in a frame";
    }
    // What each file holds and what the program said: a file that stops early shows where.
    const std::string written = "tracks file frames: " + framesOf(rows) +
                                "\ntrack log frames: " + framesOf(leadingNumbers(log)) +
                                "\nstandard error:\n" + program.err() + "\nstandard output:\n" +
                                program.out();
    EXPECT_GE(rows.back().first, frames - 5) << written;

    const std::vector<int> logged = logFrames(log);
    ASSERT_GT(logged.size(), 30u);
    for (size_t i = 1; i < logged.size(); i++) {
        EXPECT_GT(logged[i], logged[i - 1]) << "row " << i + 1;
    }
    EXPECT_GE(logged.back(), frames - 5) << written;
    // A failed run keeps its files to be looked at.
    if (!HasFailure()) {
        for (const std::string& file : {video, tracks, log}) std::remove(file.c_str());
    }
}
