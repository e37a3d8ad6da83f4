// The program's own process, and the programs it starts beside it.

#ifndef TIRN_VIDEO_PROCESS_HPP
#define TIRN_VIDEO_PROCESS_HPP

#include <sys/types.h>

#include <string>
#include <vector>

namespace app {

/// The path of the running program, from /proc; empty when it cannot be read.
std::string runningProgram();

/// Has every thread of the process allocate from one arena; first thing in main, before any
/// thread starts. The C library gives each thread an arena of its own and keeps the free room
/// at the top of each: the detector's threads held 100 MB and more that way, for good, once
/// a large search had spread over them.
void shareOneArena();

/// Gives back to the system the memory this process has freed and still holds (in the one
/// arena, shareOneArena), when that is more than `keptBytes`.
void releaseFreedMemory(size_t keptBytes = 0);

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
