// The program run as a process, for the tests of its command line and of bad videos.

#ifndef TIRN_TESTS_PROGRAM_RUN_HPP
#define TIRN_TESTS_PROGRAM_RUN_HPP

#include <sys/types.h>

#include <string>
#include <vector>

/// Exit status of a run that was ended for making no progress.
const int STATUS_TIMED_OUT = 124;

/// What a run of the program left behind.
struct ProgramRun {
    int status;  ///< exit status; 1000 + signal when a signal ended it
    std::string out, err;
};

/// Runs the program with `environment` (assignments for env, "-u NAME" to remove one) and
/// `arguments`, with no standard input. A run is judged by its progress, not by its total
/// time: one whose standard output and error stay as they are for `stallSeconds` has hung,
/// is ended and reports STATUS_TIMED_OUT (give a long run --progress to show that it moves);
/// one that writes more than tens of megabytes is ended by a signal.
ProgramRun runProgram(const std::string& environment, const std::string& arguments,
                      int stallSeconds = 90);

/// Starts `command` with sh, without waiting for it; its process id.
pid_t startShell(const std::string& command);

/// The whole content of the file at `path`; empty when it cannot be read.
std::string slurp(const std::string& path);

/// Waits at most `seconds` for `text` in the file at `path`; whether it came.
bool waitForText(const std::string& path, const std::string& text, int seconds);

/// The lines of the file at `path`, without their line ends.
std::vector<std::string> linesOf(const std::string& path);

/// The comma-separated fields of a CSV row.
std::vector<std::string> fieldsOf(const std::string& row);

#endif  // TIRN_TESTS_PROGRAM_RUN_HPP
