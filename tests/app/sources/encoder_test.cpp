// The encoder of --record: one that shows no progress is given up within moments, whatever
// it does, and ended; nothing of it outlives the run, however the run ends. One that moves,
// however slowly, is let be.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "program_run.hpp"
#include "video_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A process that still runs: neither ended nor waiting to be reaped.
struct Running {
    pid_t pid;
    long parent, group;
};

std::vector<Running> runningProcesses() {
    std::vector<Running> running;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        const std::string stat = slurp(std::string("/proc/") + entry->d_name + "/stat");
        const size_t name = stat.rfind(')');
        if (std::atoi(entry->d_name) <= 0 || name == std::string::npos) continue;
        // After the name: state, parent, group.
        char state = 0;
        Running process{std::atoi(entry->d_name), 0, 0};
        if (std::sscanf(stat.c_str() + name + 1, " %c %ld %ld", &state, &process.parent,
                        &process.group) == 3 &&
            state != 'Z' && state != 'X') {
            running.push_back(process);
        }
    }
    closedir(proc);
    return running;
}

// How many of the processes that run are of the process group `group` or among `pids`.
int runningOf(pid_t group, const std::vector<pid_t>& pids = {}) {
    int count = 0;
    for (const Running& process : runningProcesses()) {
        count += process.group == group ||
                 std::find(pids.begin(), pids.end(), process.pid) != pids.end();
    }
    return count;
}

// Waits at most `seconds` for none of them to run; whether it came to that.
bool waitForEnd(pid_t group, const std::vector<pid_t>& pids, int seconds) {
    for (int i = 0; i < seconds * 20; i++) {
        if (runningOf(group, pids) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A stand-in `ffmpeg` in a folder of its own, which writes its process id (its group's) to
// a file and then runs `body`.
struct StandIn {
    std::string folder, pidFile;

    StandIn(const std::string& name, const std::string& body)
        : folder(scratchPath("encoder-" + name, "")), pidFile(folder + "/pid") {
        mkdir(folder.c_str(), 0755);
        std::remove(pidFile.c_str());
        const std::string file = folder + "/ffmpeg";
        std::ofstream(file) << "#!/bin/sh\necho $$ >" << pidFile << "\n" << body << "\n";
        chmod(file.c_str(), 0755);
    }

    // Its process id once it has written it (a slow start is waited for); -1 if it never did.
    pid_t pid() const {
        if (!waitForText(pidFile, "\n", 60)) return -1;
        return std::atoi(slurp(pidFile).c_str());
    }
};

// Starts a run that records `video` through `encoder`, with its standard error in `err`.
pid_t startRecording(const StandIn& encoder, const std::string& video, const std::string& err) {
    const std::string recording = encoder.folder + "/run.mp4";
    std::remove(recording.c_str());
    return startShell("QT_QPA_PLATFORM=offscreen PATH=" + encoder.folder +
                      ":/usr/bin:/bin exec " TIRN_VIDEO_BINARY " --progress 1 --record " +
                      recording + " " + video + " 2>" + err + " >/dev/null </dev/null");
}

// Waits at most `seconds` for `program`; its exit status, or -1 (it is then killed).
int waitForExit(pid_t program, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 100 && waitpid(program, &status, WNOHANG) == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waitpid(program, &status, WNOHANG) == 0) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Encoders that stop making progress, each in its own way.
const struct {
    const char* name;
    const char* body;
} STALLED[] = {
    {"busy-deaf", "trap '' TERM INT HUP PIPE\nwhile :; do :; done"},
    {"asleep-deaf", "trap '' TERM INT HUP PIPE\nwhile :; do sleep 1; done"},
    {"busy", "while :; do :; done"},
    // It takes every picture, so that only the end of the run finds it stuck.
    {"reads-then-busy-deaf", "trap '' TERM INT HUP PIPE\ncat >/dev/null\nwhile :; do :; done"},
};

}  // namespace

TEST(EncoderTest, AStalledEncoderHoldsNoStopSignalAndIsEndedWithItsGroup) {
    const std::string video = writeNumberedVideo("encoder-stop", 400, 25);
    for (const auto& c : STALLED) {
        SCOPED_TRACE(c.name);
        const StandIn encoder(c.name, c.body);
        const std::string err = encoder.folder + "/err";
        const pid_t program = startRecording(encoder, video, err);
        const pid_t group = encoder.pid();
        ASSERT_GT(group, 0);
        // A second into the run: the passes wait for room while the encoder does not read.
        ASSERT_TRUE(waitForText(err, " elapsed", 60)) << slurp(err);
        std::this_thread::sleep_for(std::chrono::seconds(1));

        const Clock::time_point asked = Clock::now();
        kill(program, SIGTERM);
        const int status = waitForExit(program, 20);
        const long tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        EXPECT_EQ(status, 1) << slurp(err);
        // The promise is half a second; a loaded machine is given room.
        EXPECT_LT(tookMs, 2000);
        EXPECT_NE(slurp(err).find("tirn-video: cannot write recording: "), std::string::npos)
            << slurp(err);
        EXPECT_TRUE(waitForEnd(group, {}, 2)) << runningOf(group) << " still run";
        kill(-group, SIGKILL);
    }
}

TEST(EncoderTest, AStalledEncoderIsEndedAfterTheProgramIsKilledOutright) {
    const std::string video = writeNumberedVideo("encoder-kill", 400, 25);
    for (const auto& c : STALLED) {
        SCOPED_TRACE(c.name);
        const StandIn encoder(std::string("kill-") + c.name, c.body);
        const std::string err = encoder.folder + "/err";
        const pid_t program = startRecording(encoder, video, err);
        const pid_t group = encoder.pid();
        ASSERT_GT(group, 0);
        ASSERT_TRUE(waitForText(err, " elapsed", 60)) << slurp(err);
        std::vector<pid_t> started;
        for (const Running& process : runningProcesses()) {
            if (process.parent == program) started.push_back(process.pid);
        }
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        // Nothing is left to end the encoder but what the program started beforehand, which
        // ends too.
        EXPECT_TRUE(waitForEnd(group, started, 10))
            << runningOf(group, started) << " of the encoder's group and the " << started.size()
            << " processes the program started still run";
        kill(-group, SIGKILL);
    }
}

TEST(EncoderTest, AnEncoderThatReadsSlowlyIsNotGivenUp) {
    const std::string video = writeNumberedVideo("encoder-slow", 400, 25);
    // A picture of the window (960 by 540) takes it about 0.4 s, longer than a stall: what
    // counts is that it reads. Two pictures keep the run's end well within the longest wait.
    const StandIn encoder("slow",
                          "while [ \"$(head -c 400000 | wc -c)\" -gt 0 ]; do sleep 0.1; done");
    const ProgramRun run = runProgram(
        "QT_QPA_PLATFORM=offscreen PATH=" + encoder.folder + ":/usr/bin:/bin",
        "--pass-ms 40 --passes 2 --stats --record " + encoder.folder + "/run.mp4 " + video);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("cannot write recording"), std::string::npos) << run.err;
}
