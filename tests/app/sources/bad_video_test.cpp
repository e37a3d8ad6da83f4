// Bad and unusual videos, each given to the program as a process: it either refuses the
// input with its message and status 255, or plays what can be read; it never crashes or
// hangs (a run whose passes stop advancing for two minutes fails).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <ostream>

#include "program_run.hpp"
#include "video_fixture.hpp"

#ifndef TIRN_DAMAGED_VIDEO
#error "TIRN_DAMAGED_VIDEO must name OpenCV's damaged sample clip, or be empty"
#endif

namespace {

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const char* bytes, size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(count));
    EXPECT_TRUE(out.good()) << path;
}

// A copy of the first `fraction` of a file.
std::string truncatedCopy(const std::string& source, double fraction, const std::string& name,
                          const std::string& extension) {
    const std::vector<char> bytes = readBytes(source);
    EXPECT_GT(bytes.size(), 1000u) << source;
    const std::string path = scratchPath(name, extension);
    writeBytes(path, bytes.data(), static_cast<size_t>(bytes.size() * fraction));
    return path;
}

// Sets 32-bit fields of an AVI file's headers: `offset` bytes into the data of the first
// chunk named `chunk` ("avih", "strh", "dmlh").
struct AviField {
    const char* chunk;
    size_t offset;
};

std::string patchedAvi(const std::string& source, const std::vector<AviField>& fields,
                       uint32_t value) {
    std::vector<char> bytes = readBytes(source);
    for (const AviField& field : fields) {
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(field.chunk);
        EXPECT_NE(at, std::string::npos) << field.chunk;
        if (at == std::string::npos) continue;
        // Little-endian, as AVI stores it; so is every machine this runs on.
        std::memcpy(&bytes[at + 8 + field.offset], &value, sizeof(value));
    }
    writeBytes(source, bytes.data(), bytes.size());
    return source;
}

// JPEG pictures one after the other, with no container: a raw MJPEG stream.
std::string writeRawMjpeg(const std::string& name, int frames) {
    std::vector<uchar> stream;
    for (int i = 0; i < frames; i++) {
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", cv::Mat(54, 96, CV_8UC3, cv::Scalar::all(frameGrey(i))), jpeg);
        stream.insert(stream.end(), jpeg.begin(), jpeg.end());
    }
    const std::string path = scratchPath(name, ".mjpeg");
    writeBytes(path, reinterpret_cast<const char*>(stream.data()), stream.size());
    return path;
}

// Numbered Radiance pictures (name-00-PID.hdr, name-01-PID.hdr, ...), which only OpenCV's
// own image-sequence reader opens here; it delivers them as 32-bit float frames. That
// reader counts up the first number of the file name.
std::string writeHdrSequence(const std::string& name, int frames) {
    std::vector<std::string> paths;
    for (int i = 0; i < frames; i++) {
        char number[8];
        std::snprintf(number, sizeof(number), "-%02d", i);
        paths.push_back(scratchPath(name + number, ".hdr"));
        const cv::Mat frame(54, 96, CV_32FC3, cv::Scalar::all(frameGrey(i) / 255.0));
        EXPECT_TRUE(cv::imwrite(paths.back(), frame));
    }
    return paths.front();
}

// A one-channel 32-bit float TIFF picture, all of it `value`.
std::string writeFloatTiff(const std::string& name, double value) {
    const std::string path = scratchPath(name, ".tiff");
    EXPECT_TRUE(cv::imwrite(path, cv::Mat(54, 96, CV_32FC1, cv::Scalar(value))));
    return path;
}

// Pictures numbered with `pattern` (a printf field), in a folder of their own; picture n is
// grey frameGrey(n), at the size `sizeOf` gives. Returns the folder and pattern.
std::string writeSequence(const std::string& name, const std::vector<int>& numbers,
                          const std::function<cv::Size(int)>& sizeOf,
                          const std::string& stem = "pic") {
    const std::string folder = scratchPath(name, "");
    mkdir(folder.c_str(), 0700);
    for (int n : numbers) {
        char number[16];
        std::snprintf(number, sizeof(number), "%03d", n);
        const std::string file = folder + "/" + stem + number + ".png";
        EXPECT_TRUE(cv::imwrite(file, cv::Mat(sizeOf(n), CV_8UC3, cv::Scalar::all(frameGrey(n)))));
    }
    return folder + "/" + stem + "%03d.png";
}

std::vector<int> numbersFrom(int first, int count) {
    std::vector<int> numbers;
    for (int n = first; n < first + count; n++) numbers.push_back(n);
    return numbers;
}

const cv::Size SMALL(96, 54), LARGE(320, 180);

// Pictures 1 to 5 in the manner of writeSequence, those numbered in `damaged` no pictures.
std::string damagedSequence(const std::string& name, const std::vector<int>& damaged) {
    const std::string pattern = writeSequence(name, numbersFrom(1, 5), [](int) { return SMALL; });
    for (int n : damaged) {
        char file[32];
        std::snprintf(file, sizeof file, "/pic%03d.png", n);
        const std::string path = pattern.substr(0, pattern.rfind('/')) + file;
        writeBytes(path, "not a picture", 13);
    }
    return pattern;
}

// The damaged clip's path; empty when it could not be had.
std::string damagedSample() {
    const std::string path = TIRN_DAMAGED_VIDEO;
    return !path.empty() && std::ifstream(path).good() ? path : std::string();
}

// Frames OpenCV's reader delivers from a file.
long readableFrames(const std::string& path) {
    cv::VideoCapture capture(path);
    cv::Mat frame;
    long frames = 0;
    while (capture.read(frame) && !frame.empty()) frames++;
    return frames;
}

// Standard output of a run: `count` lines, every one of them `line`, after `first` once when
// it is not empty.
struct Output {
    const char* line;
    int count;  ///< SOME for one or more
    const char* first = "";
};

const int SOME = -1;

const Output NOTHING = {"", 0};
const Output NOT_OPENED = {"Error opening video stream or file", 1};
// Over the passes of a run the end of the video is reached and each further read is empty.
const Output THEN_EMPTY_READS = {"No frame read.", SOME};
// A file that counts its frames starts again after its last one.
const Output THEN_REWINDS = {"!!! cvQueryFrame failed: no frame", SOME};

// How many lines `out` has if every one is `line`, else -1.
int linesOf(const std::string& out, const std::string& line) {
    int count = 0;
    for (size_t start = 0; start < out.size(); count++) {
        const size_t end = out.find('\n', start);
        if (end == std::string::npos || out.compare(start, end - start, line) != 0) return -1;
        start = end + 1;
    }
    return count;
}

// What a run is expected to do; a status of 255 means the input is refused.
struct BadVideo {
    const char* name;
    std::function<std::string()> make;  ///< writes the input and returns its path
    int passes;                         ///< --passes
    int status;
    Output out;             ///< standard output
    long framesRead;        ///< frames the run reads; LOOPED, or -1 to leave unchecked
    int grey;               ///< grey level of the last picture, or -1 to leave unchecked
    const char* said = "";  ///< a line standard error must hold
};

const long LOOPED = -2;  // more than OpenCV's reader delivers from the file: it started again

// A run whose passes stop advancing for this long has hung, however long it takes in all:
// the damaged clip under the thread sanitizer on a busy machine reads a few frames a second
// and takes minutes, but makes its --progress passes every few seconds.
const int STALL_SECONDS = 120;
const int PROGRESS_PASSES = 5;

const BadVideo BAD_VIDEOS[] = {
    {"MissingFile", [] { return scratchPath("missing", ".mov"); }, 5, 255, NOT_OPENED, -1, -1},
    {"Directory",
     [] {
         const std::string path = scratchPath("folder", "");
         mkdir(path.c_str(), 0700);
         return path;
     },
     5, 255, NOT_OPENED, -1, -1},
    {"EmptyFile",
     [] {
         const std::string path = scratchPath("empty", ".mov");
         writeBytes(path, "", 0);
         return path;
     },
     5, 255, NOT_OPENED, -1, -1},
    {"TextFileNamedMov",
     [] {
         const std::string path = scratchPath("text", ".mov");
         const std::string text = "This is not a video.\nIt only has a video's name.\n";
         writeBytes(path, text.data(), text.size());
         return path;
     },
     5, 255, NOT_OPENED, -1, -1},
    // The .mov writer puts the index at the end: a cut copy has none.
    {"TruncatedDefaultVideo",
     [] { return truncatedCopy(TIRN_DEFAULT_VIDEO, 0.5, "truncated", ".mov"); }, 5, 255, NOT_OPENED,
     -1, -1},
    // An AVI keeps its header: the count says 30, fewer frames are there.
    {"TruncatedAvi",
     [] { return truncatedCopy(writeNumberedVideo("whole", 30, 100), 0.55, "truncated", ".avi"); },
     80, 0, THEN_REWINDS, LOOPED, -1},
    // OpenCV's damaged sample clip, played past its end (270 frames at 30 per second).
    {"DamagedSampleClip", [] { return damagedSample(); }, 1200, 0, THEN_REWINDS, LOOPED, -1},
    // Written at 7 frames per second; with the rate fields 0 the reader offers 25, the
    // program's own fallback too: reads in passes 1, 5, 9, 13 and 17 of 10 ms.
    {"RateZero",
     [] {
         return patchedAvi(writeNumberedVideo("rate0", 10, 7), {{"avih", 0}, {"strh", 24}}, 0);
     },
     20, 0, NOTHING, 5, frameGrey(4)},
    // 10 frames, all three count fields 0: a count of 0 is no count, played to the end.
    {"FrameCountZero",
     [] {
         return patchedAvi(writeNumberedVideo("count0", 10, 100),
                           {{"avih", 16}, {"strh", 32}, {"dmlh", 0}}, 0);
     },
     30, 0, THEN_EMPTY_READS, 10, frameGrey(9)},
    {"NoFrames", [] { return writeNumberedVideo("none", 0, 100); }, 10, 0, THEN_EMPTY_READS, 0, 0},
    // FFmpeg's reader does not seek in a file that counts fewer than 2 frames: the rewind
    // after the one frame finds nothing more to read.
    {"OneFrame",
     [] { return writeNumberedVideo("one", 1, 100); },
     10,
     0,
     {"No frame read.", SOME, "!!! cvQueryFrame failed: no frame"},
     1,
     frameGrey(0)},
    // 10 frames, rewound after the last: frames 0 to 9 three times (a frame in every pass,
    // and the pass of the rewind ends early).
    {"Size16x16",
     [] { return writeNumberedVideo("tiny", 10, 100, cv::Size(16, 16)); },
     30,
     0,
     {"!!! cvQueryFrame failed: no frame", 2},
     30,
     frameGrey(9)},
    {"Size3840x2160",
     [] { return writeNumberedVideo("uhd", 4, 100, cv::Size(3840, 2160)); },
     12,
     0,
     {"!!! cvQueryFrame failed: no frame", 2},
     12,
     frameGrey(3)},
    // No rate (the reader says 1 200 000) and no count (a huge negative one): played at
    // 25 frames per second to its end.
    {"RawMjpegStream", [] { return writeRawMjpeg("raw", 6); }, 40, 0, THEN_EMPTY_READS, 6,
     frameGrey(5)},
    // One grey picture, no count: shown, then the reads are empty.
    {"StillGreyPicture",
     [] {
         const std::string path = scratchPath("still", ".png");
         EXPECT_TRUE(cv::imwrite(path, cv::Mat(54, 96, CV_8UC1, cv::Scalar(90))));
         return path;
     },
     10, 0, THEN_EMPTY_READS, 1, 90},
    // A picture FFmpeg's reader opens but cannot decode (it has no 32-bit grey TIFF): no
    // count, every read empty, the black start picture stays.
    {"UndecodablePicture", [] { return writeFloatTiff("undecodable", 0.25); }, 10, 0,
     THEN_EMPTY_READS, 0, 0},
    // The same kind of picture with other pixels, which FFmpeg's reader refuses: OpenCV's
    // image-sequence reader opens it and delivers a one-channel float frame, read in pass 1;
    // its count of 1 makes it start again in pass 5.
    {"GreyFloatPicture", [] { return writeFloatTiff("grey", 0.5); }, 4, 0, NOTHING, 1, 128},
    // Float frames; pictures have no rate of their own: 25 a second, reads in passes 1, 5, 9.
    {"FloatHdrSequence", [] { return writeHdrSequence("float", 3); }, 10, 0, NOTHING, 3,
     frameGrey(2)},
    // Image sequences of mixed sizes: every picture is scaled to the working size (FFmpeg's
    // reader keeps the first size, and shows the larger ones never, the smaller ones tiled).
    // Reads in passes 1, 5, 9, 13 and 17.
    {"SequenceSmallThenLarge",
     [] {
         return writeSequence("small-large", numbersFrom(1, 5),
                              [](int n) { return n < 3 ? SMALL : LARGE; });
     },
     18, 0, NOTHING, 5, frameGrey(5)},
    {"SequenceLargeThenSmall",
     [] {
         return writeSequence("large-small", numbersFrom(1, 5),
                              [](int n) { return n < 3 ? LARGE : SMALL; });
     },
     18, 0, NOTHING, 5, frameGrey(5)},
    // Numbered from 10: neither reader finds a first picture after 4 by the pattern alone.
    {"SequenceFromTen",
     [] { return writeSequence("from-ten", numbersFrom(10, 5), [](int) { return SMALL; }); }, 18, 0,
     NOTHING, 5, frameGrey(14)},
    // Another number before the field, and a '%' in the folder's name, are only names.
    {"SequenceAfterAnotherNumber",
     [] {
         return writeSequence(
             "camera", numbersFrom(10, 5), [](int) { return SMALL; }, "cam-2-");
     },
     18, 0, NOTHING, 5, frameGrey(14)},
    {"SequenceInAFolderWithPercent",
     [] { return writeSequence("per%cent-%d", numbersFrom(1, 5), [](int) { return SMALL; }); }, 18,
     0, NOTHING, 5, frameGrey(5)},
    // A picture that cannot be read is skipped, and named: 1, 2, 4 and 5 are played, each
    // for one frame period (passes 1, 5, 9 and 17: the fourth keeps its own time).
    {"SequenceWithADamagedPicture", [] { return damagedSequence("damaged", {3}); }, 18, 0, NOTHING,
     4, frameGrey(5), "a picture of the sequence cannot be read; it is skipped: "},
    // A gap ends the sequence, and is said.
    {"SequenceWithGap",
     [] {
         return writeSequence("gap", {1, 2, 3, 7, 8, 9}, [](int) { return SMALL; });
     },
     10, 0, NOTHING, 3, frameGrey(3),
     "the image sequence stops at a gap: pic004.png is missing; the 3 pictures from pic007.png "
     "on are not played"},
};

// gtest names a case by this when it reports a failure.
void PrintTo(const BadVideo& video, std::ostream* out) {
    *out << video.name;
}

class BadVideoTest : public testing::TestWithParam<BadVideo> {};

}  // namespace

TEST_P(BadVideoTest, IsRefusedOrPlayedNeverCrashesNorHangs) {
    const BadVideo& c = GetParam();
    const std::string video = c.make();
    if (video.empty()) GTEST_SKIP() << "OpenCV's damaged sample clip is not available here";

    const std::string picture = scratchPath(std::string("last-") + c.name, ".png");
    std::remove(picture.c_str());
    // A hung program makes no more passes; a slow one (the thread sanitizer reads the damaged
    // clip at about 3 frames a second) takes its time.
    const ProgramRun run = runProgram(
        "QT_QPA_PLATFORM=offscreen",
        "--pass-ms 10 --stats --progress " + std::to_string(PROGRESS_PASSES) + " --passes " +
            std::to_string(c.passes) + " --save-frame " + picture + " '" + video + "'",
        STALL_SECONDS);

    ASSERT_NE(run.status, STATUS_TIMED_OUT) << "the program hung\n" << run.err;
    ASSERT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    std::string out = run.out;
    const std::string first = std::string(c.out.first) + "\n";
    if (first != "\n") {
        EXPECT_EQ(out.compare(0, first.size(), first), 0) << run.out;
        out.erase(0, first.size());
    }
    const int lines = linesOf(out, c.out.line);
    if (c.out.count == SOME) {
        EXPECT_GE(lines, 1) << run.out;
    } else {
        EXPECT_EQ(lines, c.out.count) << run.out;
    }
    if (c.status == 255) {
        EXPECT_NE(run.err.find("cannot open video: " + video), std::string::npos) << run.err;
        return;
    }

    const std::string figures = "stats: " + std::to_string(c.passes) + " passes, ";
    const size_t at = run.err.find(figures);
    ASSERT_NE(at, std::string::npos) << run.err;
    const long framesRead = std::strtol(run.err.c_str() + at + figures.size(), nullptr, 10);
    if (c.framesRead == LOOPED) {
        EXPECT_GT(framesRead, readableFrames(video));
    } else if (c.framesRead >= 0) {
        EXPECT_EQ(framesRead, c.framesRead);
    }

    const cv::Mat shown = cv::imread(picture);
    ASSERT_FALSE(shown.empty()) << picture;
    EXPECT_EQ(shown.size(), cv::Size(960, 540));
    // Measured on the lower right quarter, away from the settings panel.
    if (c.grey >= 0) {
        EXPECT_NEAR(cv::mean(shown(cv::Rect(480, 270, 480, 270)))[0], c.grey, 5.0);
    }
}

INSTANTIATE_TEST_SUITE_P(BadVideos, BadVideoTest, testing::ValuesIn(BAD_VIDEOS),
                         [](const testing::TestParamInfo<BadVideo>& info) {
                             return std::string(info.param.name);
                         });

TEST(VideoNotOpenedTest, SaysWhyInOneLineWithoutTheLibrariesMessages) {
    const std::string folder = scratchPath("folder", ".mov");
    mkdir(folder.c_str(), 0755);
    const std::string garbage = scratchPath("garbage", ".mov");
    writeBytes(garbage, "not a video\n", 12);
    struct Case {
        std::string path;
        const char* why;
    };
    std::vector<Case> cases = {
        {scratchPath("missing", ".mov"), "no such file"},
        {folder, "it is a folder"},
        {garbage, "not a video the video libraries can read"},
        {scratchPath("nothing", "") + "/pic%03d.png", "no picture matches the pattern"},
        {damagedSequence("unreadable", {1, 2, 3, 4, 5}),
         "none of the pictures it names can be read as "
         "a picture"},
    };
    if (geteuid() != 0) {  // the superuser may read anything
        const std::string locked = scratchPath("locked", ".mov");
        writeBytes(locked, "not a video\n", 12);
        chmod(locked.c_str(), 0);
        cases.push_back({locked, "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramRun run = runProgram("-u OPENCV_LOG_LEVEL -u OPENCV_FFMPEG_LOGLEVEL", c.path);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.out, "Error opening video stream or file\n");
        EXPECT_EQ(run.err, "tirn-video: cannot open video: " + c.path + ": " + c.why + "\n");
    }

    // Asked for, OpenCV's own messages come back.
    const ProgramRun asked = runProgram("OPENCV_LOG_LEVEL=ERROR", garbage);
    EXPECT_EQ(asked.status, 255);
    EXPECT_NE(asked.err.find("[ERROR"), std::string::npos) << asked.err;
}
