// A source that stalls never holds the program: a pipe whose writer stops sending.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "program_run.hpp"
#include "video_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Starts `command` with sh in a process of its own; its id.
pid_t spawn(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

TEST(StallTest, APipeWhoseWriterStopsNeitherFreezesTheWindowNorHoldsTheEnd) {
    const std::string video = writeNumberedVideo("stall", 200, 25);
    const std::string fifo = scratchPath("stall", ".fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string err = scratchPath("stall", ".err");
    // The writer sends a part of the video, then keeps the pipe open and silent.
    const pid_t writer = spawn("exec 3>" + fifo + "; head -c 8000 " + video + " >&3; sleep 60");
    const pid_t program =
        spawn("QT_QPA_PLATFORM=offscreen exec " TIRN_VIDEO_BINARY " --stats --progress 1 " + fifo +
              " 2>" + err + " >/dev/null");
    // Passes go on while the pipe is silent: the progress lines keep coming.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const std::string before = slurp(err);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string after = slurp(err);
    EXPECT_GT(after.size(), before.size()) << "no pass in a second:\n" << after.substr(0, 2000);

    const Clock::time_point asked = Clock::now();
    kill(program, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(program, &status, WNOHANG) == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto took = Clock::now() - asked;
    if (waitpid(program, &status, WNOHANG) == 0 && !WIFEXITED(status)) kill(program, SIGKILL);
    kill(-writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    waitpid(program, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_NE(slurp(err).find("tirn-video stats: "), std::string::npos);
    std::remove(fifo.c_str());
}
