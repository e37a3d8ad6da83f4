#include "threads/process.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#ifndef TIRN_LAUNCHER_FOLDER
#error "TIRN_LAUNCHER_FOLDER must give the launcher's folder from the program's"
#endif

extern char** environ;

namespace app {

namespace {

// How often endProgram and a keeper look whether the program has ended.
const int END_POLL_MS = 5;
const int KEEPER_LOOK_MS = 20;

// The rest of this unit runs in a keeper too, a fork of a process with threads: only calls
// that are safe there (no allocation, no locks).

long long millisecondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The number after `name` in `text`, or 0.
long long fieldOf(const char* text, const char* name) {
    const char* at = std::strstr(text, name);
    if (!at) return 0;
    long long value = 0;
    for (at += std::strlen(name); *at == ' '; at++) {
    }
    for (; *at >= '0' && *at <= '9'; at++) value = value * 10 + (*at - '0');
    return value;
}

// What a program is seen doing: the bytes it has moved, the size of the file it writes.
struct Moves {
    long long transferred;
    long long fileSize;
    bool operator!=(const Moves& other) const {
        return transferred != other.transferred || fileSize != other.fileSize;
    }
};

Moves movesOf(pid_t pid, const char* file) {
    struct stat info {};
    return {programTransfers(pid), stat(file, &info) == 0 ? info.st_size : 0};
}

// Ends `pid` with its group as endProgram does, but watching its end on `process` (a pidfd),
// since a keeper is not its parent.
void endWatched(pid_t pid, int process, int graceMs) {
    pollfd end = {process, POLLIN, 0};
    kill(-pid, SIGTERM);
    if (poll(&end, 1, graceMs) == 0) kill(-pid, SIGKILL);
}

// The keeper's body: waits for this process to end (`watch` closes), then for `pid`.
[[noreturn]] void keep(int watch, pid_t pid, const char* file, const KeeperLimits& limits) {
    setpgid(0, 0);  // out of the terminal's reach: a Ctrl-C is for the program
    // Nothing of the program's: a copy of the encoder's input would hold its end, a copy of a
    // lock would hold the lock, a copy of standard output its reader.
    if (watch > 0) close_range(0, static_cast<unsigned>(watch) - 1, 0);
    close_range(static_cast<unsigned>(watch) + 1, UINT_MAX, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) _exit(0);
    pollfd ends[] = {{watch, POLLIN, 0}, {process, POLLIN, 0}};
    while (poll(ends, 2, -1) < 0 && errno == EINTR) {
    }
    if (ends[1].revents != 0) _exit(0);  // it ended while the program lived

    const long long start = millisecondsNow();
    long long moved = start;
    Moves seen = movesOf(pid, file);
    for (;;) {
        pollfd end = {process, POLLIN, 0};
        if (poll(&end, 1, KEEPER_LOOK_MS) > 0) _exit(0);
        const long long now = millisecondsNow();
        const Moves current = movesOf(pid, file);
        if (current != seen) {
            seen = current;
            moved = now;
        }
        if (now - moved > limits.stallMs || now - start > limits.limitMs) break;
    }
    endWatched(pid, process, limits.graceMs);
    _exit(0);
}

}  // namespace

std::string runningProgram() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
    return std::string(path.data(), static_cast<size_t>(length));
}

std::string launcherFolder() {
    const std::string program = runningProgram();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    return program.substr(0, slash + 1) + TIRN_LAUNCHER_FOLDER;
}

void shareOneArena() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseFreedMemory(size_t keptBytes) {
#ifdef __GLIBC__
    if (keptBytes > 0 && mallinfo2().fordblks <= keptBytes) return;
    malloc_trim(0);  // every arena, the free pages inside the heaps too
#endif
}

int startProgram(const std::vector<std::string>& arguments, const ProgramStreams& streams,
                 pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int descriptors[] = {streams.input, streams.output, streams.error};
    for (int target = 0; target < 3; target++) {
        if (descriptors[target] >= 0) {
            posix_spawn_file_actions_adddup2(&actions, descriptors[target], target);
        } else {
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                             target == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

long long programTransfers(pid_t pid) {
    // "/proc/PID/io", written out by hand: a keeper may not format.
    char path[32] = "/proc/";
    char digits[16];
    int count = 0;
    for (long rest = pid; count == 0 || rest > 0; rest /= 10) digits[count++] = '0' + rest % 10;
    size_t at = std::strlen(path);
    while (count > 0) path[at++] = digits[--count];
    std::strcpy(path + at, "/io");

    const int io = open(path, O_RDONLY | O_CLOEXEC);
    if (io < 0) return -1;
    char text[512];
    const ssize_t got = read(io, text, sizeof text - 1);
    close(io);
    if (got <= 0) return -1;
    text[got] = '\0';
    return fieldOf(text, "rchar:") + fieldOf(text, "wchar:");
}

bool programEnded(pid_t pid) {
    // Not waited for: the id stays the program's, and its group's, until it is.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid;
}

int endProgram(pid_t pid, int graceMs) {
    kill(-pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!programEnded(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(END_POLL_MS));
    }
    // The program if it still runs, and whatever it started in its group that does.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int startKeeper(pid_t pid, const std::string& file, const KeeperLimits& limits, Keeper& keeper) {
    // This process holds the pipe's only writing end, closed at every exec: the keeper reads
    // its end once this process has ended.
    int watch[2];
    if (pipe2(watch, O_CLOEXEC) != 0) return errno;
    const char* path = file.c_str();
    keeper.pid = fork();
    if (keeper.pid == 0) keep(watch[0], pid, path, limits);
    const int error = keeper.pid < 0 ? errno : 0;
    close(watch[0]);
    if (keeper.pid < 0) {
        close(watch[1]);
        return error;
    }
    keeper.watch = watch[1];
    return 0;
}

void endKeeper(Keeper& keeper) {
    if (keeper.pid <= 0) return;
    kill(keeper.pid, SIGKILL);
    while (waitpid(keeper.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(keeper.watch);
    keeper = Keeper();
}

}  // namespace app
