#include "program_run.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramRun runProgram(const std::string& environment, const std::string& arguments,
                      int timeoutSeconds) {
    // Tests run in parallel processes: each run gets files of its own.
    static int runs = 0;
    const std::string stem =
        testing::TempDir() + "/program-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    const std::string out = stem + ".out";
    const std::string err = stem + ".err";
    // timeout sends SIGTERM, then SIGKILL to a program that ignores it. A program caught in
    // a loop that only writes is stopped by the file size limit (tens of megabytes) before
    // it fills the disk.
    const std::string command =
        "ulimit -f 100000; timeout --kill-after=10 " + std::to_string(timeoutSeconds) + " env " +
        environment + " " TIRN_VIDEO_BINARY " " + arguments + " </dev/null >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw), slurp(out), slurp(err)};
}
