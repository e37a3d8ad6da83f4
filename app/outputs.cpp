/*
 * Vets the names of the run's output files, then holds the files that are written while it goes
 * on. outputConflict() compares the names with the files the video reads, with one another and
 * with what already stands there; outputProblem() asks the file system whether one output could be
 * written. Both answer with a message, empty when there is no objection. OutputLocks then creates
 * or opens the files and keeps an flock on each descriptor until abandon() or the destructor
 * closes it.
 */
#include "outputs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "sources/recorder.hpp"
#include "sources/video_files.hpp"
#include "tracking/track_log.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// Whether two names lead to the same file: the same inode where both exist (links, other
// spellings), else the same absolute path.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // Inode numbers repeat across file systems, so the device has to match too. An output that
    // does not exist yet fails its stat and is compared by name below.
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    std::error_code error;
    // weakly_canonical resolves the part of a path that exists and tidies the rest, so
    // /tmp/./a.csv and /tmp/a.csv agree before the file is there.
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

// Whether the existing file at `path` holds what `kind` writes.
bool ofItsKind(const std::string& path, OutputKind kind) {
    switch (kind) {
        case OutputKind::Recording:
            return cv::VideoCapture(path).isOpened();
        case OutputKind::TrackLog: {
            std::ifstream in(path);
            std::string first;
            std::getline(in, first);
            // getline drops the newline, so the whole first line must equal the header: one extra
            // column makes it another kind of file.
            return first == TRACK_LOG_HEADER;
        }
        case OutputKind::Picture:
            return cv::haveImageReader(path);
        case OutputKind::Tracks: {
            // Ten numbers a row, the first two whole.
            std::ifstream in(path);
            std::string first;
            std::getline(in, first);
            int frame = 0, id = 0;
            double values[8];
            // sscanf returns how many fields it converted. A row starting 1.5,2 gives 1: %d takes
            // the 1, then meets a point where the comma should be.
            return std::sscanf(first.c_str(), "%d,%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &frame, &id,
                               &values[0], &values[1], &values[2], &values[3], &values[4],
                               &values[5], &values[6], &values[7]) == 10;
        }
    }
    return false;
}

// What reads are left to the writer: a name that only throws away what it is given.
const char* const DISCARD = "/dev/null";

// "a.csv" gives ".", "/a.csv" gives "/" and "out/a.csv" gives "out", so the result is never empty
// for these forms and can go straight to stat.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether `program` is an executable file in a folder of PATH.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // The bound is <= so that an empty last entry is visited too: in "/bin:" the second round
    // starts at 5, the string's size, and yields ".", as an empty PATH entry means the current
    // folder.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        struct stat info {};
        // Folders carry execute bits as well, so access alone would accept a folder of that name.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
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
        case OutputKind::Tracks:
            return "a tracks file";
    }
    return "?";
}

}  // namespace

std::string outputConflict(const std::vector<Output>& outputs, const std::string& video,
                           bool overwrite) {
    const VideoFiles inputs = video.empty() ? VideoFiles() : videoFiles(video);
    // The first objection found is the one returned, so the order of the tests picks the message.
    // Only the last test gives way to `overwrite`.
    for (size_t i = 0; i < outputs.size(); i++) {
        const Output& output = outputs[i];
        if (!inputs.untold.empty() && output.path != DISCARD) {
            return output.option + ": the video played (" + video + ") reads files that " +
                   inputs.untold +
                   " names, which cannot be checked before it is opened: to write an output, "
                   "name the files read in the video's name (concat:a.mp4|b.mp4)";
        }
        for (const std::string& input : inputs.files) {
            if (!sameFile(output.path, input)) continue;
            const bool itself = input == inputs.files.front() && inputs.single;
            return output.option + ": " + output.path +
                   (itself ? std::string(" is the video played")
                           : " is read by the video played (" + video + ")") +
                   "; it is never written over: choose another name";
        }
        if (output.kind == OutputKind::Recording && recordingCodec(output.path).empty()) {
            return output.option + ": cannot record to " + output.path +
                   ": the name must end in .mp4, .mov, .mkv or .avi";
        }
        struct stat info {};
        // Folders pass here and are reported by outputProblem(). stat follows links, so a link to
        // a pipe counts as a pipe.
        if (output.path != DISCARD && stat(output.path.c_str(), &info) == 0 &&
            !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            return output.option + ": " + output.path +
                   " is a pipe, a device or a socket, not a file: name a file (or /dev/null)";
        }
        // Looking back at earlier outputs only still meets each pair once: the third is compared
        // with the first and the second.
        for (size_t j = 0; j < i; j++) {
            if (sameFile(output.path, outputs[j].path)) {
                return output.option + " and " + outputs[j].option +
                       " name the same file: " + output.path;
            }
        }
        // A missing or empty file has no content to lose, so its kind is not asked; `info` is read
        // only after stat has filled it.
        const bool filled =
            stat(output.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
        if (!overwrite && filled && !ofItsKind(output.path, output.kind)) {
            return output.option + ": " + output.path + " exists and is not " +
                   kindName(output.kind) + "; give --overwrite to replace it";
        }
    }
    return "";
}

std::string outputProblem(const Output& output) {
    if (output.path == DISCARD) return "";
    struct stat info {};
    if (stat(output.path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a folder";
        if (access(output.path.c_str(), W_OK) != 0) return std::strerror(errno);
    } else if (errno != ENOENT) {
        // Only ENOENT leads on to the folder's checks; another failure, such as a folder on the
        // way that may not be searched, is reported as it is.
        return std::strerror(errno);
    } else {
        const std::string folder = folderOf(output.path);
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return "no such folder: " + folder;
        }
        // Creating a file in a folder takes both write and search permission on it.
        if (access(folder.c_str(), W_OK | X_OK) != 0) {
            return "cannot write in the folder " + folder + ": " + std::strerror(errno);
        }
    }
    if (output.kind == OutputKind::Recording && !onPath(RECORDING_ENCODER)) {
        return std::string("the program ") + RECORDING_ENCODER +
               " (Debian package ffmpeg) is needed to record, and is not on PATH";
    }
    return "";
}

OutputLocks::~OutputLocks() {
    for (const Held& held : held_) close(held.fd);
}

std::string OutputLocks::lock(const std::vector<Output>& outputs) {
    for (const Output& output : outputs) {
        // A picture is written whole at the end, by a rename: two runs never mix one.
        if (output.path == DISCARD || output.kind == OutputKind::Picture) continue;
        bool created = true;
        // O_EXCL makes the call succeed only if it made the file itself, so `created` is exact,
        // with no gap between a test and the creation. O_CLOEXEC keeps programs started later from
        // inheriting the descriptor, and the lock with it.
        int fd = open(output.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            // Without O_TRUNC the content stays whole while another run may hold the lock.
            // O_NONBLOCK keeps the open from waiting for a reader if the name is a pipe.
            fd = open(output.path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        }
        if (fd < 0) {
            // The text is taken before abandon(), whose unlink and close may change errno.
            const std::string why = std::strerror(errno);
            abandon();
            return output.option + ": " + output.path + ": " + why;
        }
        // Entered before the lock is tried, so that abandon() also closes this descriptor, and
        // removes the file if it was just created.
        held_.push_back({output.path, fd, created});
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            const std::string why = std::strerror(errno);
            abandon();
            return output.option + ": " + output.path +
                   (taken ? " is being written by another run; choose another name"
                          : ": cannot lock it: " + why);
        }
    }
    return "";
}

// Files that were there before keep their place; only those created by lock() go. Emptying the
// list leaves the destructor nothing to close a second time.
void OutputLocks::abandon() {
    for (const Held& held : held_) {
        if (held.created) unlink(held.path.c_str());
        close(held.fd);
    }
    held_.clear();
}

}  // namespace app
