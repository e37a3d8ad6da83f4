// --record: the pictures shown, one for each frame read, in a file that is complete however
// the run ends.

#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "program_run.hpp"
#include "sources/recorder.hpp"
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

// The lines of --progress in `err`: with --progress 1, the passes made.
long progressLinesIn(const std::string& err) {
    long lines = 0;
    for (size_t at = err.find("tirn-video: frame "); at != std::string::npos;
         at = err.find("tirn-video: frame ", at + 1)) {
        lines++;
    }
    return lines;
}

// The field of /proc/PID/stat after its name: "S 1234 ..." (state, parent); empty once gone.
std::string statusOf(pid_t pid) {
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name == std::string::npos ? "" : stat.substr(name + 2);
}

// The processes whose parent is `parent` and whose name is `name`.
std::vector<pid_t> childrenOf(pid_t parent, const std::string& name) {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        const std::string status = statusOf(pid);
        if (pid > 0 && !status.empty() && std::atoi(status.c_str() + 2) == parent &&
            slurp("/proc/" + std::to_string(pid) + "/comm") == name + "\n") {
            children.push_back(pid);
        }
    }
    closedir(proc);
    return children;
}

// Waits at most `seconds` for `pid`, not a child of this process, to end.
bool waitForEnd(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; i++) {
        const std::string status = statusOf(pid);
        if (status.empty() || status[0] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A small file system of its own at `folder`, which fills up; false when this process may
// not mount one.
bool mountSmallDisk(const std::string& folder, const std::string& size) {
    mkdir(folder.c_str(), 0700);
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

}  // namespace

TEST(RecordingTest, TheEncodersReasonIsTheSystemsWordsForTheFirstErrorItNames) {
    const struct {
        const char* messages;
        const char* reason;
    } cases[] = {
        {"av_interleaved_write_frame(): No space left on device\n    Last message repeated 2 "
         "times\nError writing trailer of file:x.avi: No space left on device\n",
         "No space left on device"},
        {"file:/gone/x.mp4: No such file or directory\n", "No such file or directory"},
        {"Unknown encoder 'mpeg4'\nsomething else went wrong\n\n", "something else went wrong"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(app::encoderReason(c.messages), c.reason) << c.messages;
}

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
        int status;  // a name of no container is a mistake of the command line
    };
    const Case cases[] = {
        {"/nonexistent/folder/run.mp4", "cannot write recording: /nonexistent/folder/run.mp4", 1},
        {scratchPath("run", ".webm"), ": the name must end in .mp4, .mov, .mkv or .avi", 2},
        {scratchPath("run", ""), ": the name must end in .mp4, .mov, .mkv or .avi", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen", "--stats --record " + c.file + " " + video);
        EXPECT_EQ(run.status, c.status);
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
            err + " & pid=$!; for i in $(seq 300); do grep -q elapsed " + err +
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

// A kill that gives the program no chance to end its recording: the encoder ends the file,
// or, when it is killed too, the file plays up to its last key picture.
TEST(RecordingTest, ASigkillAtARandomMomentLosesAtMostTheLastSecond) {
    const double fps = 25;
    const std::string video = writeNumberedVideo("record-kill", 2000, fps, cv::Size(320, 180));
    struct Case {
        const char* extension;
        bool encoderToo;  // killed with the program, as by a power cut that keeps the disk
    };
    const Case cases[] = {{".mp4", false}, {".mp4", true}, {".mkv", true}, {".avi", true}};
    std::mt19937 random(std::random_device{}());
    for (const Case& c : cases) {
        const std::string stem = scratchPath(
            std::string("kill-") + (c.extension + 1) + (c.encoderToo ? "-both" : ""), "");
        const std::string recording = stem + c.extension, log = stem + ".csv", err = stem + ".err";
        for (const std::string& file : {recording, log, err}) std::remove(file.c_str());
        // One frame a pass; the passes go as fast as the recording takes them.
        const pid_t program = startShell("QT_QPA_PLATFORM=offscreen exec " TIRN_VIDEO_BINARY
                                         " --pass-ms 40 --progress 1 --track 20,10,40,30 --tracker "
                                         "MOSSE --track-log " +
                                         log + " --record " + recording + " " + video + " 2>" +
                                         err + " >/dev/null </dev/null");
        const long killAt = std::uniform_int_distribution<long>(30, 90)(random);
        SCOPED_TRACE(std::string(c.extension) + (c.encoderToo ? ", encoder killed too" : "") +
                     ", killed after pass " + std::to_string(killAt));
        // Waited for as long as the passes go on: a busy machine or a sanitizer is slow.
        long seen = 0;
        for (int still = 0; still < 1200 && seen < killAt; still++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const long now = progressLinesIn(slurp(err));
            if (now != seen) still = 0;
            seen = now;
        }
        const std::vector<pid_t> encoders = childrenOf(program, "ffmpeg");
        ASSERT_EQ(encoders.size(), 1u);
        if (c.encoderToo) kill(encoders[0], SIGKILL);
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        ASSERT_TRUE(waitForEnd(encoders[0], 60));

        // Every pass that ended had its picture handed over; a few more may have been.
        const long recorded = progressLinesIn(slurp(err));
        ASSERT_GE(recorded, killAt);
        cv::Mat last;
        const int frames = framesIn(recording, last);
        // Alive, the encoder ends the file with all it was given; killed, it loses what came
        // after the last key picture.
        EXPECT_GE(frames, c.encoderToo ? recorded - fps : recorded - app::RECORDING_QUEUE - 1)
            << "of " << recorded;
        EXPECT_LE(frames, recorded + app::RECORDING_QUEUE + 1);
        // The track log ends on a whole row.
        const std::string rows = slurp(log);
        ASSERT_GT(rows.size(), 100u);
        EXPECT_EQ(rows.back(), '\n');
        const size_t lastRow = rows.rfind('\n', rows.size() - 2) + 1;
        EXPECT_EQ(std::count(rows.begin() + lastRow, rows.end(), ','), 8) << rows.substr(lastRow);
        std::remove(recording.c_str());
        std::remove(log.c_str());
    }
}

TEST(RecordingTest, AFullDiskStopsTheOutputWithItsReasonAndEndsTheRunWithStatus1) {
    const std::string disk = scratchPath("small-disk", "");
    if (!mountSmallDisk(disk, "128k")) GTEST_SKIP() << "a file system can be mounted by root only";
    const std::string video = writeNumberedVideo("record-full", 200, 50);
    for (const char* name : {"run.mp4", "run.avi"}) {
        SCOPED_TRACE(name);
        const std::string recording = disk + "/" + name;
        // At 50 frames per second, passes of 10 ms read 60 frames in 120 passes.
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen",
                       "--pass-ms 10 --passes 120 --stats --record " + recording + " " + video);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("tirn-video: cannot write recording: " + recording +
                               ": No space left on device\n"),
                  std::string::npos)
            << run.err;
        // The run went on to its end without the recording, which plays up to where it stops.
        EXPECT_EQ(framesReadIn(run.err), 60) << run.err;
        cv::Mat last;
        const int frames = framesIn(recording, last);
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, 60);
        std::remove(recording.c_str());
    }

    // The tracks of everyone and the track log fill what is left of the disk: each ends on
    // its last whole row, and the run goes on to its end without them.
    const std::string square = writeSquareVideo("record-full-tracks", 150, 25, {300, 200}, {2, 1});
    std::ofstream(disk + "/filler") << std::string(120 * 1024, 'x');
    const std::string tracks = disk + "/tracks.txt", log = disk + "/track.csv";
    const ProgramRun full =
        runProgram("-u DISPLAY -u QT_QPA_PLATFORM",
                   "--headless --stats --track 300,200,80,80 --tracker MOSSE --tracks " + tracks +
                       " --track-log " + log + " " + square);
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_EQ(framesReadIn(full.err), 150) << full.err;
    for (const auto& [path, what, fields] :
         {std::make_tuple(tracks, "tracks", 10), std::make_tuple(log, "track log", 9)}) {
        SCOPED_TRACE(what);
        EXPECT_NE(full.err.find(std::string("tirn-video: cannot write ") + what + ": " + path +
                                ": No space left on device\n"),
                  std::string::npos)
            << full.err;
        const std::string rows = slurp(path);
        ASSERT_GT(rows.size(), 500u);
        EXPECT_EQ(rows.back(), '\n');
        const size_t lastRow = rows.rfind('\n', rows.size() - 2) + 1;
        EXPECT_EQ(std::count(rows.begin() + lastRow, rows.end(), ','), fields - 1)
            << rows.substr(lastRow);
        std::remove(path.c_str());
    }
    std::remove((disk + "/filler").c_str());

    // The picture is written when the run ends, on a disk that is full by then: the one that
    // was there is left as it was, and no part of the new one beside it.
    const std::string picture = disk + "/last.png";
    std::ofstream(picture) << "an earlier picture";
    {
        std::ofstream filler(disk + "/filler");
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen",
                   "--passes 3 --overwrite --save-frame " + picture + " " + video);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("tirn-video: cannot write picture: " + picture +
                           ": No space left on device\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(slurp(picture), "an earlier picture");
    EXPECT_EQ(std::system(("test $(ls -A " + disk + " | wc -l) -eq 2").c_str()), 0)
        << "only the filler and the picture";
    umount(disk.c_str());
    rmdir(disk.c_str());
}

TEST(RecordingTest, AnEncoderThatStopsOrDoesNotFinishIsGivenUpAndTheRunFails) {
    const std::string video = writeNumberedVideo("record-stuck", 400, 100);
    const std::string folder = scratchPath("stand-in", "");
    mkdir(folder.c_str(), 0755);
    struct Case {
        const char* name;
        const char* script;  // the stand-in encoder's body
        const char* message;
    };
    const Case cases[] = {
        // It never reads its input: the queue fills, and a pass would wait for good.
        {"never reads", "exec sleep 20", "ffmpeg stopped taking pictures (it took "},
        // It takes every picture, then does not end the file.
        {"never ends", "cat >/dev/null; exec sleep 20",
         "ffmpeg had not ended the file when the run ended; it may be cut short (it took 30 "
         "of the 30 pictures)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string encoder = folder + "/ffmpeg";
        std::ofstream(encoder) << "#!/bin/sh\n" << c.script << "\n";
        chmod(encoder.c_str(), 0755);
        const std::string recording = scratchPath("record-stuck", ".mp4");
        // A run held by its encoder makes no more passes and is ended as hung.
        const ProgramRun run = runProgram(
            "QT_QPA_PLATFORM=offscreen PATH=" + folder + ":/usr/bin:/bin",
            "--pass-ms 10 --passes 30 --progress 1 --record " + recording + " " + video, 15);
        ASSERT_NE(run.status, STATUS_TIMED_OUT) << run.err;
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(
            run.err.find("tirn-video: cannot write recording: " + recording + ": " + c.message),
            std::string::npos)
            << run.err;
        std::remove(recording.c_str());
    }
}
