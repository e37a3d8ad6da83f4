// The command line of tirn-video.

#ifndef TIRN_VIDEO_OPTIONS_HPP
#define TIRN_VIDEO_OPTIONS_HPP

#include <string>

namespace app {

struct Options {
    std::string video;      ///< video to play; empty for the default video
    long passes = 0;        ///< end after this many full passes; 0 runs until Esc or Quit
    std::string saveFrame;  ///< PNG file for the last shown picture; empty for none
    bool stats = false;     ///< one line of playback figures on standard error at the end
};

enum class ParseStatus { Run, Help, Error };

struct ParseResult {
    ParseStatus status = ParseStatus::Run;
    Options options;
    std::string error;  ///< what was wrong, for ParseStatus::Error
};

/// Reads `tirn-video [--passes N] [--save-frame FILE] [--stats] [VIDEO]`, and -h/--help.
ParseResult parseOptions(int argc, const char* const argv[]);

/// The usage text, ending with a newline.
std::string usage(const std::string& program);

}  // namespace app

#endif  // TIRN_VIDEO_OPTIONS_HPP
