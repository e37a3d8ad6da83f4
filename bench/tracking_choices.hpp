// The choices both tracking benchmarks take on their command line: the kinds measured and
// whether the recovery is on.

#ifndef TIRN_BENCH_TRACKING_CHOICES_HPP
#define TIRN_BENCH_TRACKING_CHOICES_HPP

#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

namespace bench {

/// The items of a comma-separated list, empty ones left out.
std::vector<std::string> splitList(const std::string& list);

/// The kinds of `list` (comma separated), or every kind that can be made here when it is
/// empty. False, with a line on standard error prefixed by `program`, for a kind that cannot.
bool chooseKinds(const std::string& list, const char* program, std::vector<std::string>& kinds);

/// "on", "off" or "both": the recovery's settings measured, on first. False, with a line on
/// standard error, for anything else.
bool chooseRecovery(const std::string& choice, const char* program, std::vector<bool>& settings);

/// The tracking benchmarks' shared options, "kinds" and "recovery", read from `parser`
/// after every other option: false, with the parser's errors or a line on standard error,
/// when the command line is mistaken (the benchmark ends with status 2).
bool readTrackingChoices(const cv::CommandLineParser& parser, const char* program,
                         std::vector<std::string>& kinds, std::vector<bool>& recoveries);

}  // namespace bench

#endif  // TIRN_BENCH_TRACKING_CHOICES_HPP
