#include "threads/console.hpp"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace app {

namespace {

std::atomic<long> gDropped(0);

}  // namespace

void printLine(const std::string& line) {
    const std::string text = line + "\n";
    // A pipe is writable when it has room for PIPE_BUF bytes, and a write of at most that
    // many goes in whole.
    pollfd output = {STDOUT_FILENO, POLLOUT, 0};
    int ready = 0;
    do {
        ready = poll(&output, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready != 1 || (output.revents & POLLOUT) == 0 || (output.revents & POLLNVAL) != 0) {
        gDropped++;
        return;
    }
    ssize_t written = 0;
    do {
        written = write(STDOUT_FILENO, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(text.size())) gDropped++;
}

long droppedLines() {
    return gDropped;
}

}  // namespace app
