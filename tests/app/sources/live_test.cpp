// Live sources: a network stream served on the loopback address by FFmpeg, lost and back
// again; cameras and streams that cannot be opened.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

#include "program_run.hpp"
#include "video_fixture.hpp"

namespace {

int count(const std::string& text, const std::string& line) {
    int found = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        found++;
    }
    return found;
}

}  // namespace

TEST(LiveTest, ACameraOrStreamThatCannotBeOpenedIsRefusedLikeAMissingFile) {
    struct Case {
        std::string arguments, message;
    };
    const Case cases[] = {
        {"--camera 57", "cannot open camera: 57"},
        // Nothing listens on port 1.
        {"http://127.0.0.1:1/", "cannot open video: http://127.0.0.1:1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runProgram("QT_QPA_PLATFORM=offscreen", c.arguments);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.out, "Error opening video stream or file\n");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(LiveTest, AStreamThatStopsIsOpenedAgainAndPlaysOnWithoutHoldingUpThePasses) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is missing";
    const int port = 20000 + getpid() % 20000;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const std::string stem = scratchPath("live", "");
    const std::string out = stem + ".out", err = stem + ".err", status = stem + ".status";
    const std::string picture = stem + ".png";
    const std::string before = stem + ".before", after = stem + ".after";
    std::remove(picture.c_str());
    // A flat picture at 10 frames per second, served to one client; a second server after
    // the first has died sends another grey.
    auto serve = [&](const char* grey) {
        return "ffmpeg -loglevel error -re -f lavfi -i color=c=" + std::string(grey) +
               ":s=320x240:r=10 -f mpjpeg -listen 1 " + url + " </dev/null >/dev/null 2>&1 & ";
    };
    // Each step waits for what the program says rather than for a time: the server is
    // killed once passes are made, the second one served until a reopening after its start.
    const std::string waitFor = "for i in $(seq 300); do grep -q ";
    const std::string script =
        serve("0x303030") +
        "server=$!; sleep 1; env QT_QPA_PLATFORM=offscreen " TIRN_VIDEO_BINARY
        " --stats --progress 20 --save-frame " +
        picture + " " + url + " </dev/null >" + out + " 2>" + err + " & pid=$!; " + waitFor +
        "passes " + err +
        " && break; sleep 0.1; done; sleep 1; kill -KILL $server; wait $server; sleep 0.5; " +
        "grep -c passes " + err + " >" + before + "; sleep 3.5; grep -c passes " + err + " >" +
        after + "; " + serve("0xB4B4B4") + "server=$!; reopened=$(grep -c again " + err +
        "); for i in $(seq 300); do [ $(grep -c again " + err +
        ") -gt $reopened ] && break; sleep 0.1; done; sleep 3; kill -TERM $pid; wait $pid; " +
        "echo $? >" + status + "; kill -KILL $server 2>/dev/null; wait $server 2>/dev/null; true";
    ASSERT_EQ(std::system(("timeout 100 sh -c '" + script + "'").c_str()), 0);

    const std::string said = slurp(err), printed = slurp(out);
    EXPECT_EQ(slurp(status), "0\n") << said;
    EXPECT_GE(count(printed, "No frame read.\n"), 1) << printed;
    EXPECT_GE(count(said, "the stream stopped; opening it again: " + url), 1) << said;
    // While the stream was away the passes went on.
    EXPECT_GT(std::atoi(slurp(after).c_str()), std::atoi(slurp(before).c_str()) + 5) << said;
    EXPECT_NE(said.find("tirn-video stats: "), std::string::npos) << said;
    // The second server's picture is the last one shown.
    const cv::Mat shown = cv::imread(picture);
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(cv::mean(shown(cv::Rect(480, 270, 480, 270)))[0], 0xB4, 8.0);
}
