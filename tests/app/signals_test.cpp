// The stop signals as the program users run gets them: through the launcher, from its first
// instruction on, while the program's libraries are still loading.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <opencv2/videoio.hpp>
#include <random>
#include <thread>
#include <vector>

#include "program_run.hpp"
#include "threads/process.hpp"
#include "tracking/track_log.hpp"
#include "video_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Starts `arguments` with standard error into `err`, as a user's shell would: no signal
// blocked, each at its default action (startProgram's promise). posix_spawn returns once the
// child has called execve, so the time it returns is the program's first instant.
pid_t startRun(const std::vector<std::string>& arguments, const std::string& err) {
    app::ProgramStreams streams;
    streams.error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = -1;
    const int started = app::startProgram(arguments, streams, pid);
    close(streams.error);
    return started == 0 ? pid : -1;
}

// Waits for `pid` at most `limit`, then ends it outright; its wait status, and whether it
// ended by itself.
bool waitOrKill(pid_t pid, Clock::duration limit, int& raw) {
    const Clock::time_point end = Clock::now() + limit;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string describe(int raw) {
    if (WIFEXITED(raw)) return "status " + std::to_string(WEXITSTATUS(raw));
    if (WIFSIGNALED(raw)) return std::string("killed by ") + strsignal(WTERMSIG(raw));
    return "wait status " + std::to_string(raw);
}

}  // namespace

TEST(SignalsTest, AStopSignalInTheFirstMomentsEndsTheRunAsEscDoes) {
    // Each of the three signals at random moments of the first 0.3 s, while the libraries
    // load and start (about a tenth of a second), before main has set its handlers.
    // Without a signal the run plays the default video over and over, so only the signal
    // ends it.
    const int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
    const int RUNS = 21;
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 300000);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int run = 0; run < RUNS; run++) {
        const int signal = SIGNALS[run % 3];
        const int delay = delayUs(random);
        SCOPED_TRACE(std::string(sigabbrev_np(signal)) + " after " + std::to_string(delay) + " us");
        const std::string stem = scratchPath("signals-" + std::to_string(run), "");
        const std::string err = stem + ".err", recording = stem + ".mkv", log = stem + ".csv";
        std::remove(recording.c_str());
        std::remove(log.c_str());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const pid_t pid = startRun(
            {TIRN_VIDEO_BINARY, "--stats", "--record", recording, "--track-log", log}, err);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, signal);
        int raw = 0;
        const bool ended = waitOrKill(pid, std::chrono::seconds(60), raw);
        ASSERT_TRUE(ended) << "the run went on after the signal: " << slurp(err);
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << describe(raw) << "\n" << slurp(err);
        // Ended as by Esc: the figures printed, the recording and the log whole.
        EXPECT_NE(slurp(err).find("tirn-video stats: "), std::string::npos) << slurp(err);
        cv::VideoCapture capture(recording);
        cv::Mat frame;
        EXPECT_TRUE(capture.read(frame)) << recording;
        EXPECT_EQ(slurp(log).rfind(std::string(app::TRACK_LOG_HEADER) + "\n", 0), 0u);
        for (const std::string& file : {err, recording, log}) std::remove(file.c_str());
    }
}

TEST(SignalsTest, TheLauncherWithoutItsProgramSaysWhatItLookedFor) {
    // A copy of the launcher alone, in a folder without the program beside it.
    namespace fs = std::filesystem;
    const fs::path folder = scratchPath("signals-alone", "");
    fs::remove_all(folder);
    fs::create_directories(folder / "bin");
    fs::copy_file(TIRN_VIDEO_BINARY, folder / "bin/tirn-video");
    const std::string err = (folder / "err").string();
    const int raw =
        std::system(((folder / "bin/tirn-video").string() + " --help >/dev/null 2>" + err).c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 127);
    EXPECT_EQ(slurp(err), "tirn-video: cannot start " + fs::canonical(folder / "bin").string() +
                              "/../libexec/tirn-video/tirn-video: No such file or directory\n");
    fs::remove_all(folder);
}
