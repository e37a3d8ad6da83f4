// The picture --save-frame writes when the program ends.

#ifndef TIRN_VIDEO_PICTURE_FILE_HPP
#define TIRN_VIDEO_PICTURE_FILE_HPP

#include <opencv2/core.hpp>
#include <string>

namespace app {

/// What keeps a picture of `size` from being written to `path`, as far as can be known
/// before the picture exists: no writer for the extension (its format follows the
/// extension), a folder by that name, a missing folder, no right to write. Empty when
/// nothing does. Nothing is written.
std::string pictureFileProblem(const std::string& path, cv::Size size);

/// Writes `picture` to `path`; what went wrong, or empty. A file is replaced only by a whole
/// picture: one that cannot be written in full leaves what was there. Never throws: a
/// writer's exception becomes the reason.
std::string writePicture(const std::string& path, const cv::Mat& picture);

}  // namespace app

#endif  // TIRN_VIDEO_PICTURE_FILE_HPP
