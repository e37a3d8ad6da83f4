// The options of the tracks' settings, shared by the benchmarks that measure them: each
// setting at its default unless given, to measure what it does.

#ifndef TIRN_BENCH_TRACKS_OPTIONS_HPP
#define TIRN_BENCH_TRACKS_OPTIONS_HPP

#include <opencv2/core/utility.hpp>

#include "tracking/detector.hpp"
#include "tracking/tracks.hpp"

namespace bench {

/// The keys of cv::CommandLineParser for the settings, to append to a benchmark's own.
#define TIRN_TRACKS_KEYS                                                           \
    "{gate      | -1  | the tracks' gate (default: TracksSettings)}"               \
    "{look      | -1  | the share of the cost that is the look}"                   \
    "{strong    | -1  | the score of a strong detection}"                          \
    "{confirm   | -1  | matches that confirm a track}"                             \
    "{keep      | -1  | ms a lost track is kept}"                                  \
    "{enlarge   | -1  | how much the detector enlarges the picture}"               \
    "{scale-step | -1 | the ratio of one size the detector looks for to the next}" \
    "{margin    | -1  | pixels of margin round a moving region}"                   \
    "{keep-width | -1 | the share of the detector's box width kept}"               \
    "{keep-height | -1 | the share of the detector's box height kept}"             \
    "{min-area  | -1  | pixels of the smallest moving region}"                     \
    "{region-score | -1 | the score of a moving region no person explains}"

/// The settings given on the command line, the others at their defaults.
inline void readTracksOptions(const cv::CommandLineParser& parser, app::TracksSettings& settings,
                              app::DetectorSettings& detection) {
    const auto given = [&parser](const char* name, double& value) {
        const double asked = parser.get<double>(name);
        if (asked >= 0) value = asked;
    };
    given("gate", settings.gate);
    given("look", settings.lookWeight);
    given("strong", settings.strongScore);
    double confirm = settings.confirmMatches;
    given("confirm", confirm);
    settings.confirmMatches = static_cast<int>(confirm);
    given("keep", settings.keepLostMs);
    given("enlarge", detection.enlarge);
    given("scale-step", detection.scaleStep);
    given("keep-width", detection.keepWidth);
    given("keep-height", detection.keepHeight);
    given("region-score", detection.regionScore);
    double margin = detection.margin, minArea = detection.minRegionArea;
    given("margin", margin);
    given("min-area", minArea);
    detection.margin = static_cast<int>(margin);
    detection.minRegionArea = static_cast<int>(minArea);
}

}  // namespace bench

#endif  // TIRN_BENCH_TRACKS_OPTIONS_HPP
