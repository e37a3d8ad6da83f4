// Where the default video is: beside an installed program, or in the build tree.

#ifndef TIRN_VIDEO_DEFAULT_VIDEO_HPP
#define TIRN_VIDEO_DEFAULT_VIDEO_HPP

#include <string>

namespace app {

/// The default video of the program at `programPath`: the file `installedRelative` (a path
/// from the program's folder, such as "../share/tirn/default.mov") when it exists, else
/// `buildVideo`, the copy the build made.
std::string defaultVideo(const std::string& programPath, const std::string& installedRelative,
                         const std::string& buildVideo);

}  // namespace app

#endif  // TIRN_VIDEO_DEFAULT_VIDEO_HPP
