// Sources told by what they can do: a file served over HTTP or named by a file:// URL plays
// as a file; a network stream served on the loopback address by FFmpeg is live, lost and
// back again, and recorded at its real length; cameras and streams that cannot be opened.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>

#include "program_run.hpp"
#include "sources/playback.hpp"
#include "video_fixture.hpp"

namespace {

int count(const std::string& text, const std::string& line) {
    int found = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        found++;
    }
    return found;
}

// The number after `label` in `text`; -1 when it is not there.
long numberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1
                                   : std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// A web server for one file, with byte ranges as real ones have (Python's own has none,
// as this one with `ranges` false), on `port`; it writes `ready` once it listens. Its
// process id; the caller ends it.
pid_t serveFile(const std::string& path, int port, const std::string& ready, bool ranges = true) {
    const std::string script = scratchPath("serve", ".py");
    std::ofstream(script) << R"(import http.server, os, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        size = os.path.getsize(sys.argv[2])
        first, last = 0, size - 1
        asked = self.headers.get("Range", "") if sys.argv[4] == "ranges" else ""
        if asked.startswith("bytes="):
            a, _, b = asked[6:].partition("-")
            first, last = int(a or 0), min(int(b), size - 1) if b else size - 1
        self.send_response(206 if asked else 200)
        if sys.argv[4] == "ranges":
            self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(last - first + 1))
        if asked:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        self.end_headers()
        with open(sys.argv[2], "rb") as f:
            f.seek(first)
            try:
                self.wfile.write(f.read(last - first + 1))
            except OSError:
                pass
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
open(sys.argv[3], "w").close()
server.serve_forever()
)";
    std::remove(ready.c_str());
    const std::string pidFile = ready + ".pid";
    const std::string command = "/usr/bin/python3 " + script + " " + std::to_string(port) + " " +
                                path + " " + ready + (ranges ? " ranges" : " whole") +
                                " </dev/null >/dev/null 2>&1 & echo $! >" + pidFile;
    if (std::system(command.c_str()) != 0) return -1;
    for (int i = 0; i < 600 && !std::ifstream(ready).good(); i++) usleep(100000);
    return std::atoi(slurp(pidFile).c_str());
}

// Python's own web server (no byte ranges) for the files in `folder`, on a loopback port the
// system chooses, written to `port`. Its process id; the caller ends it.
pid_t serveFolder(const std::string& folder, int& port) {
    const std::string said = folder + ".said", pidFile = folder + ".pid";
    std::remove(said.c_str());
    const std::string command =
        "/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 "
        "--directory " +
        folder + " </dev/null >" + said + " 2>&1 & echo $! >" + pidFile;
    if (std::system(command.c_str()) != 0) return -1;
    port = -1;
    for (int i = 0; i < 600 && port < 0; i++) {
        port = static_cast<int>(numberAfter(slurp(said), " port "));
        if (port < 0) usleep(100000);
    }
    return std::atoi(slurp(pidFile).c_str());
}

}  // namespace

TEST(LiveTest, AFileIsPlayedAsAFileWhateverItsName) {
    // 12 frames at 100 a second: with passes of 10 ms a file gives one in every pass, every
    // one, and starts again after its last; a live source would drop frames and never
    // start again.
    const std::string video = writeNumberedVideo("named", 12, 100);
    const int port = 20000 + (getpid() + 7) % 20000;
    const std::string ready = scratchPath("served", ".ready");
    const pid_t server = serveFile(video, port, ready);
    ASSERT_GT(server, 0);
    ASSERT_TRUE(std::ifstream(ready).good()) << "the web server did not start";
    const std::string names[] = {"http://127.0.0.1:" + std::to_string(port) + "/named.avi",
                                 "file://" + video};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen", "--pass-ms 10 --stats --passes 30 " + name);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("!!! cvQueryFrame failed: no frame"), std::string::npos) << run.out;
        EXPECT_GT(numberAfter(run.err, "passes, "), 12) << run.err;
        EXPECT_EQ(numberAfter(run.err, "time per frame read, "), 0) << run.err;
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

TEST(LiveTest, AFileServedWithoutRangesPlaysInOrderAndStartsAgainOrIsRefusedAtOnce) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    const std::string numbered = writeNumberedVideo("whole", 12, 100);
    struct Case {
        const char* name;
        std::string video;
        bool plays;  // an index at the file's end cannot be read without seeking
    };
    // Noise, so that the file is larger than what the reader holds of it at once.
    const std::string noisy = scratchPath("whole-noise", ".avi");
    {
        cv::VideoWriter writer(noisy, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 100,
                               cv::Size(320, 240));
        cv::RNG rng(3);
        for (int i = 0; i < 12; i++) {
            cv::Mat frame(240, 320, CV_8UC3);
            rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
            writer.write(frame);
        }
    }
    const Case cases[] = {
        {"index first", encodeMp4(numbered, "whole-first", "-movflags +faststart"), true},
        {"index last", encodeMp4(noisy, "whole-last"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = 20000 + (getpid() + 11 + (c.plays ? 0 : 1)) % 20000;
        const std::string ready = scratchPath("served-whole", ".ready");
        const pid_t server = serveFile(c.video, port, ready, false);
        ASSERT_GT(server, 0);
        ASSERT_TRUE(std::ifstream(ready).good()) << "the web server did not start";
        const ProgramRun run = runProgram(
            "QT_QPA_PLATFORM=offscreen",
            "--pass-ms 10 --stats --passes 30 http://127.0.0.1:" + std::to_string(port) + "/v.mp4",
            30);
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        EXPECT_EQ(run.out.find("No frame read."), std::string::npos) << run.out;
        if (c.plays) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find("!!! cvQueryFrame failed: no frame"), std::string::npos)
                << run.out;
            EXPECT_GT(numberAfter(run.err, "passes, "), 12) << run.err;
        } else {
            EXPECT_EQ(run.status, 255) << run.err;
            EXPECT_EQ(run.out, "Error opening video stream or file\n");
        }
    }
}

TEST(LiveTest, AFileServedWithoutRangesStartsAgainFromItsFirstFrameAfterItsLast) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    // Numbered frames, flat at first and then with noise: the first ones are all within what
    // the reader holds of the file when it is opened, so that the seek back to the start
    // tried then passes; after the last frame the start is gone.
    const int frames = 40, flat = 20;
    const cv::Size size(320, 240);
    const std::string numbered = scratchPath("served-numbers", ".avi");
    {
        cv::VideoWriter writer(numbered, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, size);
        cv::RNG rng(5);
        for (int i = 0; i < frames; i++) {
            cv::Mat noise(size, CV_16SC3, cv::Scalar::all(0));
            if (i >= flat) rng.fill(noise, cv::RNG::UNIFORM, -16, 17);
            cv::Mat frame;
            cv::add(cv::Mat(size, CV_16SC3, cv::Scalar::all(frameGrey(i))), noise, frame,
                    cv::noArray(), CV_8U);
            writer.write(frame);
        }
    }
    const std::string folder = scratchPath("served-folder", "");
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    int port = -1;
    // Ended however the test ends.
    const struct Server {
        pid_t pid;
        ~Server() {
            if (pid <= 0) return;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } server{serveFolder(folder, port)};
    ASSERT_GT(server.pid, 0);
    ASSERT_GT(port, 0) << "the web server did not start";

    // The seek to the start after the end gives no frame in an MP4, a later one in Matroska.
    for (const char* clip : {"clip.mp4", "clip.mkv"}) {
        SCOPED_TRACE(clip);
        const std::string encode = "ffmpeg -loglevel error -y -i " + numbered +
                                   " -c:v mpeg4 -q:v 2 -movflags +faststart " + folder + "/" + clip;
        ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
        app::Playback playback;
        ASSERT_TRUE(
            app::openVideo(playback, "http://127.0.0.1:" + std::to_string(port) + "/" + clip));
        EXPECT_FALSE(playback.sourceMode.live);
        app::startPlayback(playback, size);
        app::FrameSource& source = *playback.source;
        // Played past its end three times, as the loop rewinds it.
        for (int round = 0; round < 3; round++) {
            SCOPED_TRACE(round);
            for (int i = 0; i < frames; i++) {
                ASSERT_EQ(frameIndexOf(source.next()), i % 11) << "frame " << i;
            }
            EXPECT_TRUE(source.next().empty());
            source.seek(0);
        }
        // A seek back in the middle lands on the frame sought too.
        for (int i = 0; i < 30; i++) source.next();
        source.seek(5);
        EXPECT_EQ(frameIndexOf(source.next()), 5);
        EXPECT_EQ(frameIndexOf(source.next()), 6);
    }
}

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
        "elapsed " + err +
        " && break; sleep 0.1; done; sleep 1; kill -KILL $server; wait $server; sleep 0.5; " +
        "grep -c elapsed " + err + " >" + before + "; sleep 3.5; grep -c elapsed " + err + " >" +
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

TEST(LiveTest, AStreamIsRecordedAtItsRealLengthWhateverRateItReports) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is missing";
    const int port = 20000 + (getpid() + 13) % 20000;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const std::string stem = scratchPath("real-length", "");
    const std::string err = stem + ".err", recording = stem + ".avi";
    std::remove(recording.c_str());
    // Six seconds at 10 frames a second as MJPEG, which reports 25: recorded one picture per
    // frame read, the recording would last 2.4 s at most. The program is ended once the
    // stream has stopped and it tries again.
    const std::string script =
        "ffmpeg -loglevel error -re -f lavfi -i color=c=gray:s=320x240:r=10 -t 6 -f mpjpeg "
        "-listen 1 " +
        url +
        " </dev/null >/dev/null 2>&1 & server=$!; sleep 1; "
        "env QT_QPA_PLATFORM=offscreen " TIRN_VIDEO_BINARY " --stats --record " +
        recording + " " + url + " </dev/null >/dev/null 2>" + err +
        " & pid=$!; "
        "for i in $(seq 600); do grep -q again " +
        err +
        " && break; sleep 0.1; done; "
        "kill -TERM $pid; wait $pid; kill -KILL $server 2>/dev/null; wait $server; true";
    ASSERT_EQ(std::system(("sh -c '" + script + "'").c_str()), 0);

    const std::string said = slurp(err);
    ASSERT_NE(said.find("tirn-video stats: "), std::string::npos) << said;
    cv::VideoCapture recorded(recording);
    ASSERT_TRUE(recorded.isOpened()) << said;
    const double fps = recorded.get(cv::CAP_PROP_FPS);
    long pictures = 0;
    cv::Mat picture;
    while (recorded.read(picture)) pictures++;
    // From the first frame's arrival to the last's: the stream's six seconds, less the
    // program's start on a busy machine.
    EXPECT_GT(pictures / fps, 3.5) << pictures << " pictures at " << fps << "\n" << said;
    EXPECT_LT(pictures / fps, 6.5) << pictures << " pictures at " << fps << "\n" << said;
    // Waiting for the next frame, the passes wait too: a spin made 20,000 passes a second.
    const double passes = numberAfter(said, "tirn-video stats: ");
    const size_t time = said.find("frames read, ");
    ASSERT_NE(time, std::string::npos) << said;
    const double seconds = std::strtod(said.c_str() + time + 13, nullptr);
    EXPECT_LT(passes / seconds, 1000.0) << said;
}
