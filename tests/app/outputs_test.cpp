// What the program writes: never the video it plays, never one output over another, never a
// file of another kind unless asked, and nothing before the command line is checked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "program_run.hpp"
#include "tracking/track_log.hpp"
#include "video_fixture.hpp"

namespace {

long sizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

TEST(OutputsTest, TheVideoPlayedAnotherOutputOrAFileOfAnotherKindIsRefusedUntouched) {
    const std::string video = writeNumberedVideo("outputs-input", 10, 100);
    const std::string notes = scratchPath("outputs-notes", ".txt");
    writeText(notes, "my notes\n");
    const std::string log = scratchPath("outputs-log", ".csv");
    writeText(log, std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,following,1,2,3,4,5\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--record " + video, "--record: " + video + " is the video played"},
        {"--track-log " + video, "--track-log: " + video + " is the video played"},
        {"--save-frame " + video, "--save-frame: " + video + " is the video played"},
        {"--overwrite --record " + video, "is the video played"},
        {"--record " + notes + ".mp4 --track-log " + notes + ".mp4", "name the same file"},
        {"--track-log " + notes, "--track-log: " + notes + " exists and is not a track log"},
        {"--save-frame " + log + ".png --record " + log + ".mkv --track-log " + video,
         "is the video played"},
    };
    const long videoSize = sizeOf(video);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 " + c.arguments + " " + video);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(sizeOf(video), videoSize);
        EXPECT_EQ(sizeOf(notes), 9);
        EXPECT_EQ(sizeOf(notes + ".mp4"), -1);
        EXPECT_EQ(sizeOf(log + ".mkv"), -1);
    }

    // A track log over a track log is of its kind; --overwrite lets one replace the notes.
    EXPECT_EQ(runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + log + " " + video)
                  .status,
              0);
    const ProgramRun forced = runProgram(
        "QT_QPA_PLATFORM=offscreen", "--passes 3 --overwrite --track-log " + notes + " " + video);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(slurp(notes), std::string(app::TRACK_LOG_HEADER) + "\n");
}

TEST(OutputsTest, AFileTheVideoReadsIsNeverWrittenOverWhateverItsName) {
    const std::string video = writeNumberedVideo("outputs-named", 10, 100);
    const std::string sequence = scratchPath("outputs-sequence", "");
    mkdir(sequence.c_str(), 0755);
    for (const char* name : {"/f_001.png", "/f_002.png", "/f_003.png"}) {
        cv::imwrite(sequence + name, cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(90)));
    }
    const std::string picture = sequence + "/f_002.png";
    struct Case {
        std::string arguments, message;
    };
    const Case cases[] = {
        {"--record " + video + " file:" + video, "--record: " + video + " is the video played"},
        {"--record " + video + " file://" + video, "is the video played"},
        {"--overwrite --track-log " + video + " file:" + video, "is the video played"},
        {"--record " + video + " concat:" + video + "\\|" + video, "is read by the video played"},
        {"--overwrite --record " + video + " cache:" + video, "is the video played"},
        {"--overwrite --save-frame " + picture + " " + sequence + "/f_%03d.png",
         "--save-frame: " + picture + " is read by the video played"},
    };
    const long videoSize = sizeOf(video), pictureSize = sizeOf(picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 " + c.arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(sizeOf(video), videoSize);
        EXPECT_EQ(sizeOf(picture), pictureSize);
    }
}

TEST(OutputsTest, ARunRefusedForAnyReasonLeavesEveryFileAsItWas) {
    const std::string video = writeNumberedVideo("outputs-refused", 10, 100);
    const std::string log = scratchPath("outputs-refused", ".csv");
    const std::string logText =
        std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    const std::string recording = scratchPath("outputs-refused", ".mkv");
    const std::string recordingText(4096, 'v');
    const std::string fifo = scratchPath("outputs-fifo", "");
    mkfifo(fifo.c_str(), 0644);
    const std::string fifoVideo = fifo + ".mp4", fifoPicture = fifo + ".png";
    mkfifo(fifoVideo.c_str(), 0644);
    mkfifo(fifoPicture.c_str(), 0644);
    const std::string both = " --overwrite --track-log " + log + " --record " + recording + " ";
    struct Case {
        std::string environment, arguments, message;
        int status;
    };
    const Case cases[] = {
        {"QT_QPA_PLATFORM=offscreen", both + "--save-frame /nonexistent/last.png",
         "cannot write picture: /nonexistent/last.png", 1},
        {"QT_QPA_PLATFORM=offscreen", "--overwrite --track-log " + log + " --record /none/r.mp4",
         "cannot write recording: /none/r.mp4: no such folder", 1},
        {"QT_QPA_PLATFORM=offscreen", "--track-log " + log + " --record " + log + ".webm",
         "the name must end in .mp4, .mov, .mkv or .avi", 2},
        {"-u DISPLAY -u QT_QPA_PLATFORM", both, "display", 1},
        {"QT_QPA_PLATFORM=offscreen PATH=/nonexistent", both,
         "the program ffmpeg (Debian package ffmpeg) is needed", 1},
        {"QT_QPA_PLATFORM=offscreen", both + "--rate 500", "--rate must lie between", 2},
        {"QT_QPA_PLATFORM=offscreen", "--track-log " + fifo, "is a pipe, a device or a socket", 2},
        {"QT_QPA_PLATFORM=offscreen",
         both.substr(0, both.find("--record")) + "--record " + fifoVideo,
         "--record: " + fifoVideo + " is a pipe", 2},
        {"QT_QPA_PLATFORM=offscreen", both + "--save-frame " + fifoPicture,
         "--save-frame: " + fifoPicture + " is a pipe", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        writeText(log, logText);
        writeText(recording, recordingText);
        const ProgramRun run = runProgram(c.environment, "--passes 3 " + c.arguments + " " + video);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(slurp(log), logText);
        EXPECT_EQ(slurp(recording), recordingText);
        EXPECT_EQ(sizeOf(log + ".webm"), -1);
    }
    std::remove(fifo.c_str());
    std::remove(fifoVideo.c_str());
    std::remove(fifoPicture.c_str());
}

TEST(OutputsTest, AFileAnotherRunIsWritingIsRefusedUntouched) {
    const std::string video = writeNumberedVideo("outputs-locked", 10, 100);
    const std::string log = scratchPath("outputs-locked", ".csv");
    const std::string logText =
        std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    writeText(log, logText);
    const std::string recording = scratchPath("outputs-locked", ".mp4");
    std::remove(recording.c_str());
    // What the other run holds while it writes.
    const int held = open(log.c_str(), O_WRONLY);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen",
                   "--passes 3 --record " + recording + " --track-log " + log + " " + video);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--track-log: " + log + " is being written by another run"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(slurp(log), logText);
    EXPECT_EQ(sizeOf(recording), -1) << "the recording it had taken is given up";
    close(held);
    // Once the other run has ended, the file is free.
    const ProgramRun after =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + log + " " + video);
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(slurp(log), std::string(app::TRACK_LOG_HEADER) + "\n");
}

TEST(OutputsTest, AMistakeLaterOnTheCommandLineLeavesTheOutputsAsTheyWere) {
    const std::string video = writeNumberedVideo("outputs-late", 10, 100);
    const std::string keep = scratchPath("outputs-keep", ".csv");
    const std::string kept = std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    writeText(keep, kept);
    const std::string recording = scratchPath("outputs-keep", ".mp4");
    std::remove(recording.c_str());
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + keep + " --record " +
                                                    recording + " --rate 500 " + video);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(slurp(keep), kept);
    EXPECT_EQ(sizeOf(recording), -1);
}

TEST(OutputsTest, AReaderThatGoesAwayDoesNotEndTheRun) {
    // Following, the program prints a line in every pass; `head` reads one and leaves.
    const std::string video = writeNumberedVideo("outputs-pipe", 30, 100);
    const std::string err = scratchPath("outputs-pipe", ".err");
    const std::string recording = scratchPath("outputs-pipe", ".mkv");
    const std::string command =
        "bash -c 'QT_QPA_PLATFORM=offscreen " TIRN_VIDEO_BINARY
        " --pass-ms 10 --passes 40 --stats --track 20,10,40,30 --tracker MOSSE --record " +
        recording + " " + video + " 2>" + err + " | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << slurp(err);
    EXPECT_NE(slurp(err).find("tirn-video stats: 40 passes"), std::string::npos) << slurp(err);
    EXPECT_GT(sizeOf(recording), 1000);
    std::remove(recording.c_str());
}

TEST(OutputsTest, AStandardOutputNobodyReadsDropsLinesAndNeverHoldsTheRun) {
    // Following, every pass prints the rate: a pipe of one page is full within 1400 passes.
    const std::string video =
        writeSquareVideo("outputs-full-pipe", 100, 25, cv::Point(100, 100), cv::Point(1, 0));
    const std::string err = scratchPath("outputs-full-pipe", ".err");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        freopen(err.c_str(), "w", stderr);
        execl(TIRN_VIDEO_BINARY, TIRN_VIDEO_BINARY, "--pass-ms", "1", "--passes", "4000", "--track",
              "100,100,80,80", "--tracker", "MOSSE", "--stats", video.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    // Nobody reads the pipe while the run lasts.
    int raw = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &raw, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool ended = waitpid(pid, &raw, WNOHANG) == pid || WIFEXITED(raw);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
    close(ends[0]);
    ASSERT_TRUE(ended) << "the run was held by its standard output";
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(err);
    const std::string said = slurp(err);
    const size_t stats = said.find("frames dropped, ");
    ASSERT_NE(stats, std::string::npos) << said;
    EXPECT_GT(std::atol(said.c_str() + stats + 16), 0) << said;
    EXPECT_NE(said.find("lines of standard output dropped"), std::string::npos) << said;
}
