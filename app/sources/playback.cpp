#include "sources/playback.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <regex>

namespace app {

// The one integer field of a pattern's file name, and the name around it; the folder with
// its final slash, empty for the current one.
struct SequenceName {
    std::string folder, prefix, field, suffix;
    size_t widthDigits = 0;  // of the field's width: "%0999d" has 3
};

static bool splitSequenceName(const std::string& path, SequenceName& name) {
    const size_t slash = path.rfind('/');
    name.folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    static const std::regex ONE_FIELD("([^%]*)(%0?[0-9]*d)([^%]*)");
    std::smatch parts;
    if (!std::regex_match(file, parts, ONE_FIELD)) return false;
    name.prefix = parts[1];
    name.field = parts[2];
    name.suffix = parts[3];
    const size_t width = name.field.find_first_not_of("%0");
    name.widthDigits = name.field.size() - 1 - std::min(width, name.field.size() - 1);
    return true;
}

// A width of more digits than a picture number has (more than MAX_PICTURE_NUMBER_WIDTH)
// matches no picture, and would take printf a long time to pad.
static bool tooWide(const SequenceName& name) {
    const size_t width = name.field.find_first_not_of("%0");
    return name.widthDigits > 1 ||
           (name.widthDigits == 1 && name.field[width] - '0' > MAX_PICTURE_NUMBER_WIDTH);
}

bool imageSequenceTooWide(const std::string& path) {
    SequenceName name;
    return splitSequenceName(path, name) && tooWide(name);
}

bool isImageSequence(const std::string& path) {
    SequenceName name;
    return splitSequenceName(path, name);
}

// The file name of picture `number`, without its folder.
static std::string numberedName(const SequenceName& name, int number) {
    char digits[32];
    std::snprintf(digits, sizeof(digits), name.field.c_str(), number);
    return name.prefix + digits + name.suffix;
}

std::vector<long> imageSequenceNumbers(const std::string& pattern) {
    std::vector<long> numbers;
    SequenceName name;
    if (!splitSequenceName(pattern, name) || tooWide(name)) return numbers;
    DIR* folder = opendir(name.folder.empty() ? "." : name.folder.c_str());
    if (folder == nullptr) return numbers;
    const size_t around = name.prefix.size() + name.suffix.size();
    while (const dirent* entry = readdir(folder)) {
        const std::string file = entry->d_name;
        if (file.size() <= around || file.compare(0, name.prefix.size(), name.prefix) != 0 ||
            file.compare(file.size() - name.suffix.size(), name.suffix.size(), name.suffix) != 0) {
            continue;
        }
        const std::string digits = file.substr(name.prefix.size(), file.size() - around);
        if (digits.size() > MAX_PICTURE_NUMBER_WIDTH ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // "7" is no picture of %03d, "007" none of %d.
        const int number = std::stoi(digits);
        if (numberedName(name, number) == file) numbers.push_back(number);
    }
    closedir(folder);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::string> imageSequenceFiles(const std::string& pattern) {
    std::vector<std::string> files;
    SequenceName name;
    if (!splitSequenceName(pattern, name)) return files;
    for (long number : imageSequenceNumbers(pattern)) {
        files.push_back(name.folder + numberedName(name, static_cast<int>(number)));
    }
    return files;
}

// The pictures are read by the frame source itself, not by OpenCV's sequence reader, which
// takes the first '%' of the whole path for the field, starts only at 0 or 1 and ends the
// sequence at a picture it cannot read. Pictures of any size are taken.
static bool openImageSequence(Playback& playback, const std::string& pattern) {
    const std::vector<long> numbers = imageSequenceNumbers(pattern);
    if (numbers.empty()) return false;
    size_t run = 1;
    while (run < numbers.size() && numbers[run] == numbers[0] + static_cast<long>(run)) run++;
    SequenceName name;
    splitSequenceName(pattern, name);
    std::vector<std::string> pictures;
    for (size_t i = 0; i < run; i++) {
        pictures.push_back(name.folder + numberedName(name, static_cast<int>(numbers[i])));
    }
    // A sequence of which no picture can be read is no video.
    if (std::none_of(pictures.begin(), pictures.end(),
                     [](const std::string& picture) { return cv::haveImageReader(picture); })) {
        return false;
    }
    if (run < numbers.size()) {
        const int missing = static_cast<int>(numbers[0]) + static_cast<int>(run);
        std::fprintf(stderr,
                     "tirn-video: the image sequence stops at a gap: %s is missing; the %zu "
                     "pictures from %s on are not played\n",
                     numberedName(name, missing).c_str(), numbers.size() - run,
                     numberedName(name, static_cast<int>(numbers[run])).c_str());
    }
    playback.capture.release();
    playback.sourceMode.pictures = std::move(pictures);
    return true;
}

bool openVideo(Playback& playback, const std::string& path) {
    playback.sourceMode = SourceMode();
    if (isImageSequence(path)) return openImageSequence(playback, path);
    if (!openSource(playback.capture, path)) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        // A pipe or a device gives what is written to it once, and cannot seek.
        playback.sourceMode.live = !S_ISREG(info.st_mode);
        if (!playback.sourceMode.live) playback.sourceMode.timesPath = path;
        return true;
    }
    // A URL: a served file counts its frames; a stream does not, and is read live.
    if (playback.capture.get(cv::CAP_PROP_FRAME_COUNT) <= 0) {
        playback.sourceMode.live = true;
        if (isNetworkStream(path)) playback.sourceMode.reopenPath = path;
        return true;
    }
    // A served file whose first frame cannot be read is none (an index at the file's end on a
    // server that sends no ranges). A server without ranges accepts a seek and breaks the
    // stream with it: such a file is read in order, and opened again to seek.
    cv::Mat frame;
    if (!playback.capture.read(frame)) {
        playback.capture.release();
        return false;
    }
    // The seek back may only be one within what the reader holds: a later one that fails
    // opens the file again too.
    playback.sourceMode.reopenPath = path;
    if (playback.capture.set(cv::CAP_PROP_POS_FRAMES, 0) && playback.capture.read(frame) &&
        playback.capture.set(cv::CAP_PROP_POS_FRAMES, 0)) {
        if (path.rfind("file:", 0) == 0) playback.sourceMode.timesPath = path;
        return true;
    }
    playback.capture.release();
    playback.sourceMode.seekable = false;
    return openSource(playback.capture, path);
}

bool openCamera(Playback& playback, int index) {
    playback.sourceMode = SourceMode();
    playback.sourceMode.live = true;
    return playback.capture.open(index);
}

// Checked before any conversion: a double outside the int range cannot be truncated.
static bool usableRate(double reportedFps) {
    return reportedFps >= 1.0 && reportedFps < MAX_FPS + 1.0;
}

int playbackRate(double reportedFps) {
    return usableRate(reportedFps) ? static_cast<int>(reportedFps) : FALLBACK_FPS;
}

int reportedFrameCount(double reportedCount) {
    if (std::isnan(reportedCount)) return 0;
    if (reportedCount >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (reportedCount <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(reportedCount);
}

void startPlayback(Playback& playback, cv::Size size) {
    // The image-sequence reader's rate of 1 is no rate: pictures have none.
    const bool pictures =
        !playback.sourceMode.pictures.empty() ||
        (playback.capture.isOpened() && playback.capture.getBackendName() == "CV_IMAGES");
    const double reported = pictures ? 0.0 : playback.capture.get(cv::CAP_PROP_FPS);
    playback.fps = playbackRate(reported);
    playback.videoFps = usableRate(reported) ? reported : playback.fps;
    playback.startFps = playback.fps;
    playback.fpsMax = 2 * playback.fps;
    playback.framePosition = 0;
    playback.frameTimeMs = 0.0;
    playback.liveStartMs = -1.0;
    playback.pauseVideo = false;
    playback.frameCount = playback.sourceMode.pictures.empty()
                              ? reportedFrameCount(playback.capture.get(cv::CAP_PROP_FRAME_COUNT))
                              : static_cast<int>(playback.sourceMode.pictures.size());
    playback.source = std::make_unique<FrameSource>(playback.capture, size, playback.sourceMode,
                                                    playback.videoFps);
}

long picturesToRecord(Playback& playback) {
    // The recording is opened at the rate played at the start, before a pass can change it.
    if (playback.recordingFps == 0) playback.recordingFps = playbackFps(playback);
    long pictures = 1;
    if (playback.sourceMode.live) {
        const double dueMs = playback.frameTimeMs * playback.recordingFps / 1000.0;
        pictures = std::max(0L, 1 + static_cast<long>(dueMs) - playback.picturesRecorded);
    }
    playback.picturesRecorded += pictures;
    return pictures;
}

void seekPlayback(Playback& playback, int position) {
    playback.framePosition = position;
    // A panel drawn with no video behind it (benchmarks, the soak's shadow) only moves the
    // number.
    if (playback.source) playback.source->seek(position);
}

void stepFrames(Playback& playback, int frames) {
    if (playback.sourceMode.live) return;
    const bool counted = playback.frameCount > 0;
    if (!playback.pauseVideo) {
        if (!counted) return;
        const int skip = static_cast<int>(std::lround(SKIP_SECONDS * playback.videoFps)) * frames;
        const long position =
            std::max(0L, std::min<long>(playback.frameCount - 1,
                                        static_cast<long>(playback.framePosition) + skip));
        seekPlayback(playback, static_cast<int>(position));
        return;
    }
    // The frame the next pass would show: the one read last, or the one read next when a
    // step is still to be read.
    const long shown = playback.framePosition - 1L + (playback.stepPending ? 1 : 0);
    const long wanted = shown + frames;
    if (wanted < 0 || (counted && wanted >= playback.frameCount)) return;
    if (wanted != playback.framePosition) seekPlayback(playback, static_cast<int>(wanted));
    playback.stepPending = true;
}

double playbackFps(const Playback& playback) {
    return playback.fps == playback.startFps ? playback.videoFps : playback.fps;
}

}  // namespace app
