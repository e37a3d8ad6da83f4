#include "sources/frame_times.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "threads/process.hpp"

namespace app {

namespace {

// How often a probe that is still reading looks whether it is cancelled.
const int PROBE_POLL_MS = 20;

// Starts the probe with its output on `output`; 0 or an errno.
int startProbe(const std::string& path, int output, pid_t& pid) {
    // A plain name goes in as a file: URL, so that a name beginning with '-' or holding a
    // colon is read as the file it names.
    const std::string input = path.rfind("file:", 0) == 0 ? path : "file:" + path;
    ProgramStreams streams;
    streams.output = output;
    return startProgram(
        {FRAME_TIMES_PROBE, "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=time_base,start_pts:packet=pts,flags", "-of", "default=nw=1", input},
        streams, pid);
}

// Frames an encoder with a coarse time base, or a muxer mending its stamps, gave one time
// get their own, spread up to the next frame's. False when all of several share one.
bool spreadRepeatedTimes(std::vector<double>& times) {
    const size_t count = times.size();
    for (size_t first = 0; first < count;) {
        size_t after = first + 1;
        while (after < count && times[after] - times[first] <= FRAME_TIME_SLACK_MS) after++;
        const size_t run = after - first;
        if (run > 1) {
            double stepMs = 0.0;
            if (after < count) {
                stepMs = (times[after] - times[first]) / static_cast<double>(run);
            } else if (first > 0) {
                stepMs = times[first] - times[first - 1];
            } else {
                return false;
            }
            for (size_t k = 1; k < run; k++) {
                times[first + k] = times[first] + static_cast<double>(k) * stepMs;
            }
        }
        first = after;
    }
    return true;
}

}  // namespace

std::vector<double> parseFrameTimes(const std::string& probeOutput) {
    std::istringstream lines(probeOutput);
    std::vector<long long> pts;
    long long startPts = 0;
    long long num = 0, den = 0;
    bool started = false, packet = false;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        char* end = nullptr;
        if (key == "pts") {
            const long long stamp = std::strtoll(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0') return {};  // a packet without a time
            pts.push_back(stamp);
            packet = true;
        } else if (key == "flags" && packet) {
            // A packet the decoder discards (before an edit list's start) is no frame.
            if (value.find('D') != std::string::npos) pts.pop_back();
            packet = false;
        } else if (key == "time_base") {
            if (std::sscanf(value.c_str(), "%lld/%lld", &num, &den) != 2) return {};
        } else if (key == "start_pts") {
            startPts = std::strtoll(value.c_str(), &end, 10);
            started = end != value.c_str() && *end == '\0';
        }
    }
    if (pts.empty() || num <= 0 || den <= 0) return {};
    if (!started) startPts = *std::min_element(pts.begin(), pts.end());
    // Packets come in decoding order; frames are shown in order of time. The reader counts
    // a frame's time from the stream's start, as done here.
    std::sort(pts.begin(), pts.end());
    std::vector<double> times;
    times.reserve(pts.size());
    const double base = static_cast<double>(num) / static_cast<double>(den);
    for (long long stamp : pts) {
        if (stamp < startPts) continue;
        times.push_back(static_cast<double>(stamp - startPts) * base * 1000.0);
    }
    if (!spreadRepeatedTimes(times)) return {};
    return times;
}

std::vector<double> probeFrameTimes(const std::string& path,
                                    const std::function<bool()>& cancelled) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    pid_t pid = -1;
    const int started = startProbe(path, pipeEnds[1], pid);
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return {};
    }
    std::string output;
    bool complete = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(FRAME_TIMES_LIMIT_MS);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline && !(cancelled && cancelled())) {
        pollfd ready = {pipeEnds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, PROBE_POLL_MS);
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) continue;
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (!complete) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return parseFrameTimes(output);
}

long frameIndexAt(const std::vector<double>& times, double timeMs) {
    const auto found = std::lower_bound(times.begin(), times.end(), timeMs - FRAME_TIME_SLACK_MS);
    if (found == times.end() || *found > timeMs + FRAME_TIME_SLACK_MS) return -1;
    return found - times.begin();
}

}  // namespace app
