/*
 * Picks the default video's path, preferring an installed file that can be opened over the build's
 * copy, which is returned without a test.
 */
#include "sources/default_video.hpp"

#include <unistd.h>

#include <fstream>
#include <vector>

namespace app {

std::string defaultVideo(const std::string& programPath, const std::string& installedRelative,
                         const std::string& buildVideo) {
    const size_t slash = programPath.rfind('/');
    if (slash != std::string::npos && !installedRelative.empty()) {
        const std::string installed = programPath.substr(0, slash + 1) + installedRelative;
        if (std::ifstream(installed).good()) return installed;
    }
    return buildVideo;
}

std::string runningProgram() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path off without saying so, so a full buffer counts as failure; it adds
    // no closing zero, hence the explicit length.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
    return std::string(path.data(), static_cast<size_t>(length));
}

}  // namespace app
