/*
 * Picks a video path by trying a file relative to the program's folder before a fallback.
 */
#include "sources/default_video.hpp"

#include <fstream>

namespace app {

std::string defaultVideo(const std::string& programPath, const std::string& installedRelative,
                         const std::string& buildVideo) {
    const size_t slash = programPath.rfind('/');
    // A program path without a slash names no folder to start from.
    if (slash != std::string::npos && !installedRelative.empty()) {
        const std::string installed = programPath.substr(0, slash + 1) + installedRelative;
        if (std::ifstream(installed).good()) return installed;
    }
    return buildVideo;
}

}  // namespace app
