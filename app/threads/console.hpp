// Lines on standard output that never hold the thread that writes them.

#ifndef TIRN_VIDEO_CONSOLE_HPP
#define TIRN_VIDEO_CONSOLE_HPP

#include <string>

namespace app {

/// Writes `line` and a newline to standard output at once, or not at all: when the output
/// has no room for it (a pipe nobody reads, full), or cannot be written, the line is dropped
/// and counted, so that the window never waits for a reader. Lines are short: a pipe takes
/// each whole or not at all.
void printLine(const std::string& line);

/// Lines printLine dropped so far.
long droppedLines();

}  // namespace app

#endif  // TIRN_VIDEO_CONSOLE_HPP
