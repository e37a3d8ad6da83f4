#include "sources/picture_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
    const size_t dot = path.rfind('.');
    std::vector<uchar> encoded;
    try {
        if (dot == std::string::npos || !cv::imencode(path.substr(dot), picture, encoded)) {
            return "the picture writer could not write it";
        }
    } catch (const cv::Exception& exception) {
        return exception.err;
    }
    // Written here rather than by the picture writer, which does not check that its
    // writes reached the file: a full disk would leave a cut picture taken for a whole one.
    // A file is written beside its name and renamed over it once whole, so that a failed
    // write leaves the picture that was there; a device or a link the name stands for is
    // the user's, and is written through.
    struct stat info {};
    const bool exists = lstat(path.c_str(), &info) == 0;
    const bool inPlace = exists && !S_ISREG(info.st_mode);
    std::string written = path;
    int file = -1;
    if (inPlace) {
        file = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } else {
        const size_t slash = path.rfind('/');
        written = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                  ".tirn-picture-XXXXXX";
        file = mkostemp(&written[0], O_CLOEXEC);
        if (file >= 0) {
            mode_t mode = exists ? info.st_mode & 07777 : 0;
            if (!exists) {
                mode = umask(0);
                umask(mode);
                mode = 0666 & ~mode;
            }
            static_cast<void>(fchmod(file, mode));
        }
    }
    if (file < 0) return std::strerror(errno);
    const uchar* data = encoded.data();
    size_t left = encoded.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t wrote = write(file, data, left);
        if (wrote >= 0) {
            data += wrote;
            left -= static_cast<size_t>(wrote);
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (close(file) != 0 && error == 0) error = errno;
    if (!inPlace && error == 0 && rename(written.c_str(), path.c_str()) != 0) error = errno;
    if (error == 0) return "";
    if (!inPlace) unlink(written.c_str());
    return std::strerror(error);
}

}  // namespace app
