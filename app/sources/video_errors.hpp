// Why a video cannot be opened, and the video libraries' messages kept off the terminal.

#ifndef TIRN_VIDEO_VIDEO_ERRORS_HPP
#define TIRN_VIDEO_VIDEO_ERRORS_HPP

#include <string>

namespace app {

/// Turns off the messages OpenCV's log and FFmpeg print while videos are opened and read,
/// unless the user asked for them: a level set in OPENCV_LOG_LEVEL or
/// OPENCV_FFMPEG_LOGLEVEL is left as it is. Call it before the first video is opened.
void quietVideoLibraries();

/// Why the video at `path` could not be opened, as far as the file system tells: no such
/// file, a folder, no right to read it; or that the video libraries cannot read the file.
/// For a numbered-picture pattern, that no picture matches it or why its numbering cannot
/// be read. Empty for URLs.
std::string whyVideoCannotOpen(const std::string& path);

}  // namespace app

#endif  // TIRN_VIDEO_VIDEO_ERRORS_HPP
