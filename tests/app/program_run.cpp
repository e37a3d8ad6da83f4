#include "program_run.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitForText(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; i++) {
        if (slurp(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

pid_t startShell(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> fieldsOf(const std::string& row) {
    std::vector<std::string> fields;
    std::stringstream in(row);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

namespace {

using Clock = std::chrono::steady_clock;

long fileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Waits for `pid` at most `limit`; whether it ended, its wait status in `raw`.
bool waitFor(pid_t pid, Clock::duration limit, int& raw) {
    const Clock::time_point end = Clock::now() + limit;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

ProgramRun runProgram(const std::string& environment, const std::string& arguments,
                      int stallSeconds) {
    // Tests run in parallel processes: each run gets files of its own.
    static int runs = 0;
    const std::string stem =
        testing::TempDir() + "/program-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    const std::string out = stem + ".out";
    const std::string err = stem + ".err";
    // A program caught in a loop that only writes is stopped by the file size limit (tens of
    // megabytes) before it fills the disk. sh and env hand their process on to the program.
    const std::string command = "ulimit -f 100000; exec env " + environment +
                                " " TIRN_VIDEO_BINARY " " + arguments + " </dev/null >" + out +
                                " 2>" + err;
    const pid_t pid = startShell(command);
    // A slow run (a busy machine, a sanitizer) goes on as long as it writes; one whose
    // outputs stay as they are for stallSeconds has hung. It is asked to end, then made to.
    long written = -1;
    Clock::time_point lastChange = Clock::now();
    int raw = 0;
    while (!waitFor(pid, std::chrono::milliseconds(200), raw)) {
        const long now = fileSize(out) + fileSize(err);
        if (now != written) {
            written = now;
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange > std::chrono::seconds(stallSeconds)) {
            kill(pid, SIGTERM);
            if (!waitFor(pid, std::chrono::seconds(10), raw)) {
                kill(pid, SIGKILL);
                waitpid(pid, &raw, 0);
            }
            return {STATUS_TIMED_OUT, slurp(out), slurp(err)};
        }
    }
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw), slurp(out), slurp(err)};
}
