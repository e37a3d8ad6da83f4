/*
 * Looks for a reason why the files of a run cannot be written as named. outputConflict takes the
 * outputs in order and returns the first problem it meets: the video itself, an earlier output,
 * then content of another kind, the one check that `overwrite` lifts. It judges files as they are
 * now, so it must run before a writer creates or empties one.
 */
#include "outputs.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "tracking/track_log.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// Whether two names lead to the same file: the same inode where both exist (links, other
// spellings), else the same absolute path.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // stat follows links, so a link matches its target. The device is compared too, because inode
    // numbers are unique only within one.
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    std::error_code error;
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

// Whether the existing file at `path` holds what `kind` writes.
bool ofItsKind(const std::string& path, OutputKind kind) {
    switch (kind) {
        case OutputKind::Recording:
            return cv::VideoCapture(path).isOpened();
        case OutputKind::TrackLog: {
            // The whole first line must equal the header.
            std::ifstream in(path);
            std::string first;
            std::getline(in, first);
            return first == TRACK_LOG_HEADER;
        }
        case OutputKind::Picture:
            return cv::haveImageReader(path);
    }
    return false;
}

const char* kindName(OutputKind kind) {
    switch (kind) {
        case OutputKind::Recording:
            return "a video";
        case OutputKind::TrackLog:
            return "a track log";
        case OutputKind::Picture:
            return "a picture";
    }
    return "?";
}

}  // namespace

std::string outputConflict(const std::vector<Output>& outputs, const std::string& video,
                           bool overwrite) {
    for (size_t i = 0; i < outputs.size(); i++) {
        const Output& output = outputs[i];
        if (!video.empty() && sameFile(output.path, video)) {
            return output.option + ": " + output.path +
                   " is the video played; it is never written over: choose another name";
        }
        // Looking back only compares each pair once and no output with itself.
        for (size_t j = 0; j < i; j++) {
            if (sameFile(output.path, outputs[j].path)) {
                return output.option + " and " + outputs[j].option +
                       " name the same file: " + output.path;
            }
        }
        struct stat info {};
        // A missing or empty file has nothing to lose. Tested before ofItsKind, so that a pipe or
        // device is not opened there.
        const bool filled =
            stat(output.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
        if (!overwrite && filled && !ofItsKind(output.path, output.kind)) {
            return output.option + ": " + output.path + " exists and is not " +
                   kindName(output.kind) + "; give --overwrite to replace it";
        }
    }
    return "";
}

}  // namespace app
