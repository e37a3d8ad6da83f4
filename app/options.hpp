// The command line of tirn-video.

#ifndef TIRN_VIDEO_OPTIONS_HPP
#define TIRN_VIDEO_OPTIONS_HPP

#include <opencv2/core/types.hpp>
#include <string>

#include "tracking/tracking_state.hpp"

namespace app {

struct Options {
    std::string video;      ///< video to play; empty for the default video
    int camera = -1;        ///< camera to play instead of a video; -1 for none
    long passes = 0;        ///< end after this many full passes; 0 runs until Esc or Quit
    std::string saveFrame;  ///< picture file for the last shown picture; empty for none
    bool stats = false;     ///< one line of playback figures on standard error at the end
    long progress = 0;      ///< every this many full passes, their count on standard error; 0 never
    std::string record;     ///< video file the shown pictures are recorded to; empty for none

    // Start-up settings for demonstrations and measurements; the panel changes them as usual.
    bool difference = false;  ///< start with "Use Background Subtration" ticked
    bool canny = false;       ///< start with "Use Canny Edge" ticked
    bool rois = false;        ///< start with "Detect ROIs" ticked
    long rate = 0;            ///< start at this playback rate; 0 for the video's own
    cv::Rect track;           ///< box to track from the first frame on; empty for none
    std::string trackLog;     ///< CSV file for the track; empty for none
    std::string tracker = DEFAULT_TRACKER_KIND;  ///< kind of tracker, a name of trackerKinds()
    bool noRecovery = false;                     ///< a lost object is not searched for again
    long passMs = 0;  ///< time moves this many ms per pass, with no waiting; 0: the wall clock
    bool overwrite = false;  ///< outputs may replace existing files of another kind
    bool headless = false;   ///< no window: the video read once to its end, as fast as it goes
    bool everyone = false;   ///< start with "Follow everyone" ticked
    std::string tracks;      ///< MOTChallenge file of everyone's tracks; empty for none
};

enum class ParseStatus { Run, Help, Error };

struct ParseResult {
    ParseStatus status = ParseStatus::Run;
    Options options;
    std::string error;  ///< what was wrong, for ParseStatus::Error
};

/// Reads `tirn-video [--camera N] [--passes N] [--save-frame FILE] [--stats] [--progress N]
/// [--record FILE] [--difference] [--canny] [--rois] [--rate FPS] [--track X,Y,W,H]
/// [--tracker KIND] [--no-recovery] [--track-log FILE] [--pass-ms MS] [--overwrite]
/// [--headless] [--everyone] [--tracks FILE] [VIDEO]`,
/// and -h/--help. Whole numbers are plain decimal digits; an option given twice is a mistake,
/// and so is an empty value written `--name=`; `--` ends the options.
ParseResult parseOptions(int argc, const char* const argv[]);

/// The help text, made from the options themselves; it ends with a newline.
std::string usage(const std::string& program);

/// The usage line alone, for a mistake, ending with a newline.
std::string usageLine(const std::string& program);

}  // namespace app

#endif  // TIRN_VIDEO_OPTIONS_HPP
