// The program's own process, and the programs it starts beside it.

#ifndef TIRN_VIDEO_PROCESS_HPP
#define TIRN_VIDEO_PROCESS_HPP

#include <sys/types.h>

#include <string>
#include <vector>

namespace app {

/// The path of the running program, from /proc; empty when it cannot be read.
std::string runningProgram();

/// The folder of the tirn-video that users run, the launcher, which starts this program
/// from a folder of its own (libexec/tirn-video); empty when the path cannot be read.
std::string launcherFolder();

/// The standard input, output and error of a program started: a descriptor of this process
/// to hand on, or -1 for /dev/null.
struct ProgramStreams {
    int input = -1;
    int output = -1;
    int error = -1;
};

/// Starts `arguments` (the program, looked for on PATH, then its arguments; never through a
/// shell) with `streams`, in a process group of its own, with the default handling of
/// SIGPIPE and of the stop signals, which this program catches: a Ctrl-C at the terminal
/// reaches this program, which decides what becomes of the other. 0 and its id in `pid`, or
/// an errno.
int startProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams,
                 pid_t& pid);

}  // namespace app

#endif  // TIRN_VIDEO_PROCESS_HPP
