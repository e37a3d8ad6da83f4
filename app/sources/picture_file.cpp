#include "sources/picture_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace app {

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string pictureFileProblem(const std::string& path, cv::Size size) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "no extension to choose the format by (for instance .png)";
    }
    const std::string extension = path.substr(dot);
    // Some writers are built in yet refuse this kind of picture (OpenEXR takes no 8-bit
    // pictures): encoding a blank one of the same size and type is the sure test.
    std::vector<uchar> encoded;
    bool encodes = false;
    try {
        encodes = cv::haveImageWriter(path) &&
                  cv::imencode(extension, cv::Mat::zeros(size, CV_8UC3), encoded);
    } catch (const cv::Exception&) {
        encodes = false;
    }
    if (!encodes) return "no picture writer for the extension " + extension;

    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a folder";
        if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
        return "";
    }
    if (errno != ENOENT) return std::strerror(errno);
    const std::string folder = folderOf(path);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "no such folder: " + folder;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return "cannot write in the folder " + folder + ": " + std::strerror(errno);
    }
    return "";
}

std::string writePicture(const std::string& path, const cv::Mat& picture) {
    try {
        if (cv::imwrite(path, picture)) return "";
        return "the picture writer could not write it";
    } catch (const cv::Exception& exception) {
        return exception.err;
    }
}

}  // namespace app
