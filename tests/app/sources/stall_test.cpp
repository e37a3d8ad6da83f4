// A source that stalls never holds the program: a pipe whose writer stops sending, a stream
// that stops and a reopening that waits on a server that never answers.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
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

// SIGTERM to `program`; how long it took to end, its exit status in `status`. One that has
// not ended in 20 s is killed.
Clock::duration endWithSigterm(pid_t program, int& status) {
    const Clock::time_point asked = Clock::now();
    kill(program, SIGTERM);
    for (int i = 0; i < 1000 && waitpid(program, &status, WNOHANG) == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Clock::duration took = Clock::now() - asked;
    if (waitpid(program, &status, WNOHANG) == 0) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
    }
    return took;
}

}  // namespace

TEST(StallTest, APipeWhoseWriterStopsNeitherFreezesTheWindowNorHoldsTheEnd) {
    const std::string video = writeNumberedVideo("stall", 200, 25);
    const std::string fifo = scratchPath("stall", ".fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string err = scratchPath("stall", ".err");
    // The writer sends a part of the video, then keeps the pipe open and silent.
    const pid_t writer = spawn("exec 3>" + fifo + "; head -c 8000 " + video + " >&3; sleep 120");
    const pid_t program =
        spawn("QT_QPA_PLATFORM=offscreen exec " TIRN_VIDEO_BINARY " --stats --progress 1 " + fifo +
              " 2>" + err + " >/dev/null");
    // Passes go on while the pipe is silent: the progress lines keep coming. A slow start (a
    // busy machine, a sanitizer) is waited for.
    EXPECT_TRUE(waitForText(err, " elapsed", 60)) << slurp(err);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string before = slurp(err);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string after = slurp(err);
    EXPECT_GT(after.size(), before.size()) << "no pass in 2 s:\n" << after.substr(0, 2000);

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

TEST(StallTest, AStreamThatStopsEndsOnSigtermWhileItsReopeningWaitsOnASilentServer) {
    const std::string video = writeNumberedVideo("stream-stall", 250, 25);
    const std::string err = scratchPath("stream-stall", ".err");
    const int port = 20000 + getpid() % 20000;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const pid_t server = spawn("exec ffmpeg -nostdin -loglevel error -re -stream_loop -1 -i " +
                               video + " -f mpjpeg -listen 1 " + url);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const pid_t program =
        spawn("QT_QPA_PLATFORM=offscreen exec " TIRN_VIDEO_BINARY " --stats --progress 50 " + url +
              " 2>" + err + " >/dev/null </dev/null");
    EXPECT_TRUE(waitForText(err, " elapsed", 60)) << slurp(err);
    // The stream stops; in its place a server that takes the connection and never answers,
    // so that opening the stream again waits for the open's whole time limit.
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    setsockopt(silent, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    EXPECT_TRUE(waitForText(err, "opening it again", 60)) << slurp(err);
    // The line comes right before the open, which then waits on the silent server for 5 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    int status = 0;
    const Clock::duration took = endWithSigterm(program, status);
    close(silent);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The open would hold it for 5 s.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_NE(slurp(err).find("tirn-video stats: "), std::string::npos) << slurp(err);
}
