/*
 * Sets the libraries' log levels and, for a video that did not open, probes the path again to put
 * the likeliest cause in words.
 */
#include "sources/video_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <opencv2/core/utils/logger.hpp>

#include "sources/playback.hpp"

namespace app {

void quietVideoLibraries() {
    const char* openCvLevel = std::getenv("OPENCV_LOG_LEVEL");
    // An empty value counts as unset here, while the setenv below, told not to overwrite, keeps
    // even an empty one.
    if (openCvLevel == nullptr || *openCvLevel == '\0') {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    }
    // OpenCV's FFmpeg reader reads this once, when it first opens a video; -8 is FFmpeg's
    // AV_LOG_QUIET.
    setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);
}

// Why the pictures of a numbered-picture pattern cannot be played.
static std::string whySequenceCannotOpen(const std::string& pattern) {
    if (imageSequenceNumbers(pattern).empty()) return "no picture matches the pattern";
    return "none of the pictures it names can be read as a picture";
}

std::string whyVideoCannotOpen(const std::string& path) {
    if (isImageSequence(path)) return whySequenceCannotOpen(path);
    // stat would take such a name literally and blame a missing file.
    if (path.find("://") != std::string::npos || path.find('%') != std::string::npos) return "";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return "no such file";
        return std::strerror(errno);
    }
    // Tested before open(), which succeeds on a readable folder with O_RDONLY.
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    // stat needs no right to read the file itself, so only opening it shows EACCES.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::strerror(errno);
    close(file);
    return "not a video the video libraries can read";
}

}  // namespace app
