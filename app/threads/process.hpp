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

/// The bytes the process `pid` has read and written through the system, all its threads
/// together; -1 when that cannot be read.
long long programTransfers(pid_t pid);

/// Whether the program `pid` (started by startProgram) has ended; it is not waited for.
bool programEnded(pid_t pid);

/// Ends the program `pid` started and what is left of its process group: SIGTERM, then
/// SIGKILL once `graceMs` have passed without its end, and waits for it. Its wait status.
int endProgram(pid_t pid, int graceMs);

/// When a keeper ends a program it watches.
struct KeeperLimits {
    int stallMs = 0;  ///< it has read and written nothing, and its file not grown, for this
    int limitMs = 0;  ///< or this has passed since this process ended
    int graceMs = 0;  ///< between SIGTERM and SIGKILL
};

/// A keeper started; endKeeper ends it.
struct Keeper {
    pid_t pid = -1;
    int watch = -1;  ///< the pipe whose end tells the keeper that this process ended
};

/// Starts a keeper of the program `pid` (started by startProgram) that writes `file`: a
/// process of its own group that outlives this one. When this process ends before
/// endKeeper (killed outright), the keeper lets the program finish while it moves and ends it
/// as endProgram does once it stops (`limits`): nothing this process started outlives it for
/// long. The keeper is a fork that holds none of this process's descriptors; it keeps the
/// pages this process changes after the fork (tens of megabytes at a run's start). 0, or an
/// errno.
int startKeeper(pid_t pid, const std::string& file, const KeeperLimits& limits, Keeper& keeper);

/// Ends a keeper while this process still watches its program itself.
void endKeeper(Keeper& keeper);

}  // namespace app

#endif  // TIRN_VIDEO_PROCESS_HPP
