// --record: the pictures shown, one for each frame read, in a file that is complete however
// the run ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>

#include "program_run.hpp"
#include "video_fixture.hpp"

namespace {

// The frames a recording holds, as OpenCV reads them back; the last one in `last`.
int framesIn(const std::string& path, cv::Mat& last) {
    cv::VideoCapture capture(path);
    int frames = 0;
    cv::Mat frame;
    while (capture.read(frame) && !frame.empty()) {
        frame.copyTo(last);
        frames++;
    }
    return frames;
}

// The frames read that --stats reports, or -1.
long framesReadIn(const std::string& err) {
    const std::string mark = " passes, ";
    const size_t at = err.find("tirn-video stats: ");
    if (at == std::string::npos) return -1;
    return std::strtol(err.c_str() + err.find(mark, at) + mark.size(), nullptr, 10);
}

}  // namespace

TEST(RecordingTest, HoldsEachPictureShownOncePerFrameReadInTheContainerItsNameSays) {
    const std::string video = writeNumberedVideo("record-source", 20, 50);
    // An extension in capitals names the same container.
    for (const char* extension : {".mp4", ".avi", ".mkv", ".MP4", ".AVI"}) {
        SCOPED_TRACE(extension);
        const std::string recording = scratchPath("recording", extension);
        std::remove(recording.c_str());
        // At 50 frames per second, passes of 10 ms read a frame every second pass: passes 1,
        // 3, 5, 7, 9, 11 and 13.
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen",
                       "--pass-ms 10 --passes 14 --stats --record " + recording + " " + video);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(framesReadIn(run.err), 7) << run.err;

        cv::Mat last;
        EXPECT_EQ(framesIn(recording, last), 7);
        cv::VideoCapture capture(recording);
        EXPECT_EQ(capture.get(cv::CAP_PROP_FPS), 50);
        ASSERT_EQ(last.size(), cv::Size(960, 540));
        // The frame, right of the panel; and the panel itself, which is no flat grey.
        EXPECT_NEAR(cv::mean(last(cv::Rect(480, 270, 480, 270)))[0], frameGrey(6), 6.0);
        cv::Scalar mean, deviation;
        cv::meanStdDev(last(cv::Rect(10, 50, 270, 340)), mean, deviation);
        EXPECT_GT(deviation[0], 20.0);
        std::remove(recording.c_str());
    }
}

TEST(RecordingTest, AFileThatCannotBeWrittenEndsTheRunBeforeItStarts) {
    const std::string video = writeNumberedVideo("record-bad", 5, 50);
    struct Case {
        std::string file, message;
    };
    const Case cases[] = {
        {"/nonexistent/folder/run.mp4", "cannot write recording: /nonexistent/folder/run.mp4"},
        {scratchPath("run", ".webm"), ": the name must end in .mp4, .mov, .mkv or .avi"},
        {scratchPath("run", ""), ": the name must end in .mp4, .mov, .mkv or .avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen", "--stats --record " + c.file + " " + video);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("stats"), std::string::npos) << run.err;  // no run was made
        EXPECT_EQ(run.out, "");
    }
}

TEST(RecordingTest, CtrlCSigtermAndSighupEndTheRunLikeEscWithTheRecordingComplete) {
    const std::string video = writeNumberedVideo("record-signal", 400, 25, cv::Size(640, 360));
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        const std::string stem = scratchPath(std::string("signal-") + signal, "");
        const std::string recording = stem + ".mp4", picture = stem + ".png";
        const std::string out = stem + ".out", err = stem + ".err", status = stem + ".status";
        std::remove(recording.c_str());
        std::remove(picture.c_str());
        // Killed once it has made passes: long before the video ends.
        const std::string script =
            "env QT_QPA_PLATFORM=offscreen " TIRN_VIDEO_BINARY " --stats --progress 20 --record " +
            recording + " --save-frame " + picture + " " + video + " </dev/null >" + out + " 2>" +
            err + " & pid=$!; for i in $(seq 300); do grep -q passes " + err +
            " && break; sleep 0.1; done; sleep 0.3; kill -" + signal +
            " $pid; wait $pid; echo $? >" + status;
        ASSERT_EQ(std::system(("timeout 120 sh -c '" + script + "'").c_str()), 0);

        EXPECT_EQ(slurp(status), "0\n");
        const std::string said = slurp(err);
        const long framesRead = framesReadIn(said);
        EXPECT_GT(framesRead, 0) << said;
        EXPECT_LT(framesRead, 400) << said;
        cv::Mat last;
        EXPECT_EQ(framesIn(recording, last), framesRead);
        EXPECT_FALSE(cv::imread(picture).empty());
    }
}
