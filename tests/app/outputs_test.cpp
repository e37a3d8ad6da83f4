// What the program writes: never the video it plays, never one output over another, never a
// file of another kind unless asked, and nothing before the command line is checked.

#include "outputs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "program_run.hpp"
#include "tracking/track_log.hpp"
#include "video_fixture.hpp"

namespace {

// Gives -1 when stat fails, which sets a missing file apart from an empty one of size 0. The tests
// use it both ways: an unchanged size for a file that must survive, and -1 for an output that must
// not have been created.
long sizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Replaces whatever the file held. The stream is a temporary, destroyed at the end of the
// statement, so the text is flushed and the file closed before a program run looks at it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A folder holding a video, numbered pictures in the names the readers take, and lists of
// files, entered for the test's relative names and left again at its end.
class NamedInputs : public testing::Test {
  protected:
    void SetUp() override {
        // The running test's name is part of the folder's name, so tests that share this fixture
        // do not share files.
        folder_ = scratchPath(
            std::string("outputs-") + testing::UnitTest::GetInstance()->current_test_info()->name(),
            "");
        // mkdir fails on a folder that already exists, so passing this also means the test starts
        // with an empty one.
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        const cv::Mat picture(12, 16, CV_8UC3, cv::Scalar(10, 200, 30));
        const std::string video = writeNumberedVideo("outputs-names", 5, 25);
        // The video is moved rather than copied, which rename can do only within one file system.
        ASSERT_EQ(std::rename(video.c_str(), (folder_ + "/v.mp4").c_str()), 0);
        for (const char* name :
             {"pic001.png", "pic002.png", "pic003.png", "pic004.png", "pic005.png", "q1.png",
              "q2.png", "q3.png", "r%1.png", "r%2.png", "d001/f.png", "d002/f.png"}) {
            const std::string path = folder_ + "/" + name;
            // The result is ignored on purpose of the loop: for most names the parent is the
            // folder made above and mkdir just fails. It matters for d001 and d002, since imwrite
            // does not create folders.
            mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
            cv::imwrite(path, picture);
        }
        // Begins like pic002.png but goes on, so a pattern that is compared with just the start of
        // a name would wrongly claim it.
        writeText(folder_ + "/pic002.pngx", "near a picture's name\n");
        cv::Mat radiance;
        // Radiance pictures hold floating-point values, so the bytes are scaled to the range 0 to
        // 1: 200 becomes about 0.784.
        picture.convertTo(radiance, CV_32FC3, 1 / 255.0);
        for (const char* name : {"e000.hdr", "e001.hdr", "e002.hdr"}) {
            cv::imwrite(folder_ + "/" + name, radiance);
        }
        // Three kinds of list that lead to the same video: a concat script, an HLS playlist and
        // bare names. The name on the command line does not tell which files they read.
        writeText(folder_ + "/list.txt", "ffconcat version 1.0\nfile v.mp4\n");
        writeText(folder_ + "/play.m3u8", "#EXTM3U\n#EXTINF:1.0,\nv.mp4\n#EXT-X-ENDLIST\n");
        writeText(folder_ + "/names.txt", "v.mp4\n");
        // The old folder has to be noted before chdir, because TearDown goes back to it.
        ASSERT_NE(getcwd(before_, sizeof(before_)), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion in SetUp has failed. The array starts
        // zeroed, so an empty string here means that SetUp stopped before it noted the folder, and
        // there is nowhere to go back to.
        if (before_[0] != '\0') {
            EXPECT_EQ(chdir(before_), 0);
        }
    }

    std::string folder_;
    char before_[4096] = {};
};

}  // namespace

// Calls app::outputConflict directly, without running the program. It returns the reason for
// refusing an output, or an empty string when the output may be taken.
TEST_F(NamedInputs, AnOutputIsRefusedWhereverTheVideosNameLeadsTheReaders) {
    const std::string v = folder_ + "/v.mp4";
    struct Case {
        std::string video, output;
        app::OutputKind kind;
        std::string refusal;  // empty: the output is taken
    };
    using K = app::OutputKind;
    // The first wording is for a name that leads to one file, through whatever protocols. The
    // second is for a file that is one part of what is read, by concat or as a numbered picture.
    // The third is for lists, whose contents the name does not show.
    const std::string played = " is the video played", read = " is read by the video played";
    const std::string untold = "cannot be checked before it is opened";
    // Some rows worked through: in r%%%d.png the doubled percent is a plain one and the field
    // gives 2, so r%2.png is read. The field %02u needs two digits, so q2.png does not match. The
    // folder's pictures end at pic005.png, so pic006.png is free. Starting at e001.hdr the reader
    // counts upwards, which takes in e002.hdr but not e000.hdr. After file: the rest is a plain
    // file name, so file:subfile:v.mp4 does not lead to v.mp4, while subfile:file:./v.mp4 does.
    const Case cases[] = {
        // The spellings that replaced a user's files.
        {"subfile:v.mp4", v, K::Recording, v + played},
        {"subfile:v.mp4", "v.mp4", K::TrackLog, "v.mp4" + played},
        {"subfile:v.mp4", "v.mp4", K::Tracks, "v.mp4" + played},
        {"subfile,,start,0,end,0,,:" + v, "v.mp4", K::Recording, played},
        {"concat:subfile:v.mp4", "v.mp4", K::Recording, read + " (concat:subfile:v.mp4)"},
        {"pic%03u.png", "pic005.png", K::Picture, "pic005.png" + read},
        {"pic%03u.png", "pic003.png", K::Tracks, read},
        {"pic%03u.png", "pic002.png", K::TrackLog, read},
        // Protocols in any nesting, relative and absolute.
        {"subfile:" + v, "./v.mp4", K::Recording, played},
        {"subfile:file:./v.mp4", v, K::Recording, played},
        {"subfile,,start,10,,:subfile:v.mp4", v, K::Recording, played},
        {"cache:async:subfile:v.mp4", v, K::Recording, played},
        {"crypto:v.mp4", v, K::Recording, played},
        {"crypto+file:v.mp4", v, K::Recording, played},
        {"concat:q1.png|subfile,,start,0,,:v.mp4", v, K::Recording, read},
        {"file:pic%03d.png", "pic004.png", K::Picture, read},
        // Every field a reader takes, in any part of the path, with %% around it.
        {"q%u.png", "q2.png", K::Picture, read},
        {"q%0u.png", "q3.png", K::Picture, read},
        {"q%d.png", "q2.png", K::Picture, read},
        {"pic%3d.png", "pic002.png", K::Picture, read},
        {"pic%03d.png", folder_ + "/pic001.png", K::Picture, read},
        {"r%%%d.png", "r%2.png", K::Picture, read},
        {"d%03d/f.png", "d002/f.png", K::Picture, read},
        {folder_ + "/d%03u/f.png", "d001/f.png", K::TrackLog, read},
        {"pic%*.png", "pic004.png", K::Picture, read},
        {"pic00%?.png", "pic001.png", K::Picture, read},
        {"pic00%[2-3%].png", "pic003.png", K::Picture, read},
        {"pic00%{1,5%}.png", "pic005.png", K::Picture, read},
        {"e001.hdr", "e002.hdr", K::Picture, read},
        // Lists of files named in a file are refused with any output.
        {"list.txt", "new.mp4", K::Recording, untold},
        {"play.m3u8", "new.csv", K::TrackLog, untold},
        {"concatf:names.txt", "new.png", K::Picture, untold},
        {"hls+file:play.m3u8", "new.png", K::Picture, untold},
        {"subfile,start,0:v.mp4", "new.png", K::Picture, untold},
        // Names no reader takes for more than themselves, and files none reads.
        {"list.txt", "/dev/null", K::TrackLog, ""},
        {"pic%03u.png", "pic006.png", K::Picture, ""},
        {"pic%03i.png", "pic002.png", K::Picture, ""},
        {"pic%-3d.png", "pic002.png", K::Picture, ""},
        {"pic%03d.png", "pic002.pngx", K::Picture, ""},
        {"q%02u.png", "q2.png", K::Picture, ""},
        {"pic*.png", "pic002.png", K::Picture, ""},
        {"e001.hdr", "e000.hdr", K::Picture, ""},
        {"pic001.png", "q1.png", K::Picture, ""},
        {"file:subfile:v.mp4", "v.mp4", K::Recording, ""},
        {"http://127.0.0.1:9/v.mp4", "v.mp4", K::Recording, ""},
        {"hls+http://127.0.0.1:9/play.m3u8", "play.m3u8", K::TrackLog, ""},
        {"concat:q1.png|q2.png", "q3.png", K::Picture, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video + " -> " + c.output);
        const std::string why = app::outputConflict({{"--out", c.output, c.kind}}, c.video, true);
        // An accepted output needs its own branch: searching for an empty string succeeds in any
        // text, so the check below would pass even when the output had been refused.
        if (c.refusal.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
}

TEST_F(NamedInputs, TheFileOnAPipesDescriptorIsTheVideoPlayed) {
    const int fd = open("v.mp4", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The video on standard input, as `< v.mp4` gives it, for the test's time.
    const int input = dup(0);
    ASSERT_EQ(dup2(fd, 0), 0);
    // For reading, pipe: without a number means descriptor 0, so all three names lead to v.mp4,
    // though none of them contains its name. The file has to be recognised through the open
    // descriptor.
    for (const std::string& video :
         {"pipe:" + std::to_string(fd), std::string("pipe:"), std::string("pipe:0")}) {
        SCOPED_TRACE(video);
        const std::string why =
            app::outputConflict({{"--record", "v.mp4", app::OutputKind::Recording}}, video, true);
        // EXPECT and not ASSERT, so that a failure here still reaches the lines that put standard
        // input back.
        EXPECT_NE(why.find("v.mp4 is the video played"), std::string::npos) << why;
    }
    // Descriptors belong to the whole test process. Without this, later tests and the programs
    // they start would have the video as their standard input.
    dup2(input, 0);
    close(input);
    close(fd);
}

TEST_F(NamedInputs, WildcardsAskedOfFfmpegThroughOpenCvNeedNoPercent) {
    const std::vector<app::Output> picture = {
        {"--save-frame", "pic002.png", app::OutputKind::Picture}};
    const std::string read = "pic002.png is read by the video played";
    // The variable holds key;value pairs separated by bars. In the second string the pattern type
    // comes after another pair, so looking at the first pair alone would miss it.
    for (const char* options : {"pattern_type;glob", "rtsp_transport;tcp|pattern_type;glob"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(setenv("OPENCV_FFMPEG_CAPTURE_OPTIONS", options, 1), 0);
        EXPECT_NE(app::outputConflict(picture, "pic*.png", true).find(read), std::string::npos);
        EXPECT_NE(app::outputConflict(picture, "pic00[1-3].png", true).find(read),
                  std::string::npos);
    }
    // Under the sequence type a star is an ordinary character, so pic*.png names just itself and
    // the picture may be written.
    ASSERT_EQ(setenv("OPENCV_FFMPEG_CAPTURE_OPTIONS", "pattern_type;sequence", 1), 0);
    EXPECT_EQ(app::outputConflict(picture, "pic*.png", true), "");
    // The environment is shared by the whole process and inherited by the programs it starts, so
    // the setting would otherwise reach later tests.
    unsetenv("OPENCV_FFMPEG_CAPTURE_OPTIONS");
}

TEST_F(NamedInputs, ARunOverAFileItsVideosNameReadsLeavesTheFileAsItWas) {
    // The whole contents are kept, not just the sizes, so a rewrite of equal length would show as
    // well.
    const std::string video = slurp("v.mp4"), picture = slurp("pic005.png");
    ASSERT_FALSE(video.empty());
    // The same conflicts as in the table above, now through the real program. Two of the lines
    // carry --overwrite, which does not lift this refusal.
    const std::string cases[] = {
        "--record " + folder_ + "/v.mp4 subfile:v.mp4",
        "--track-log v.mp4 --overwrite subfile:v.mp4",
        "--record v.mp4 'concat:subfile:v.mp4'",
        "--save-frame pic005.png 'pic%03u.png'",
        "--tracks pic005.png --overwrite 'pic%03u.png'",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = runProgram("", "--headless --passes 5 " + arguments);
        // Status 2 stands for a command line that is refused. Failures of the surroundings, such
        // as a missing folder, give 1.
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("it is never written over"), std::string::npos) << run.err;
        // Compared inside EXPECT_TRUE so that a failure prints the short message instead of the
        // bytes of two videos.
        EXPECT_TRUE(slurp("v.mp4") == video) << "v.mp4 was written over";
        EXPECT_TRUE(slurp("pic005.png") == picture) << "pic005.png was written over";
    }
}

TEST(OutputsTest, TheVideoPlayedAnotherOutputOrAFileOfAnotherKindIsRefusedUntouched) {
    const std::string video = writeNumberedVideo("outputs-input", 10, 100);
    const std::string notes = scratchPath("outputs-notes", ".txt");
    writeText(notes, "my notes\n");
    const std::string log = scratchPath("outputs-log", ".csv");
    // Starts with the track log header, which makes it a file of the right kind: the run near the
    // end replaces it without --overwrite, while the notes need that option.
    writeText(log, std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,following,1,2,3,4,5\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The notes with .mp4 added are named by two outputs at once, which is refused although no
    // such file exists yet. In the last case two acceptable outputs come before the bad one, so
    // all of them have to be checked before the first is created.
    const Case cases[] = {
        {"--record " + video, "--record: " + video + " is the video played"},
        {"--track-log " + video, "--track-log: " + video + " is the video played"},
        {"--save-frame " + video, "--save-frame: " + video + " is the video played"},
        {"--overwrite --record " + video, "is the video played"},
        {"--record " + notes + ".mp4 --track-log " + notes + ".mp4", "name the same file"},
        {"--track-log " + notes, "--track-log: " + notes + " exists and is not a track log"},
        {"--save-frame " + log + ".png --record " + log + ".mkv --track-log " + video,
         "is the video played"},
    };
    const long videoSize = sizeOf(video);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 " + c.arguments + " " + video);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(sizeOf(video), videoSize);
        // The 9 bytes are the text "my notes" with its newline.
        EXPECT_EQ(sizeOf(notes), 9);
        EXPECT_EQ(sizeOf(notes + ".mp4"), -1);
        EXPECT_EQ(sizeOf(log + ".mkv"), -1);
    }

    // A track log over a track log is of its kind; --overwrite lets one replace the notes.
    EXPECT_EQ(runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + log + " " + video)
                  .status,
              0);
    const ProgramRun forced = runProgram(
        "QT_QPA_PLATFORM=offscreen", "--passes 3 --overwrite --track-log " + notes + " " + video);
    EXPECT_EQ(forced.status, 0) << forced.err;
    // No box to follow was given, so the new log is its header line without rows, and nothing of
    // the notes remains.
    EXPECT_EQ(slurp(notes), std::string(app::TRACK_LOG_HEADER) + "\n");
}

TEST(OutputsTest, AFileTheVideoReadsIsNeverWrittenOverWhateverItsName) {
    const std::string video = writeNumberedVideo("outputs-named", 10, 100);
    const std::string sequence = scratchPath("outputs-sequence", "");
    mkdir(sequence.c_str(), 0755);
    for (const char* name : {"/f_001.png", "/f_002.png", "/f_003.png"}) {
        // 20 rows by 30 columns, so each picture is 30 wide and 20 high. The three numbers run
        // without a gap, which makes f_%03d.png read them as one sequence.
        cv::imwrite(sequence + name, cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(90)));
    }
    const std::string picture = sequence + "/f_002.png";
    struct Case {
        std::string arguments, message;
    };
    // Each video name differs as text from the output's name, so comparing the two strings would
    // find nothing; the file behind the name has to be compared. The backslash before the bar
    // keeps a shell from starting a pipeline there. Where --overwrite appears, it makes no
    // difference.
    const Case cases[] = {
        {"--record " + video + " file:" + video, "--record: " + video + " is the video played"},
        {"--record " + video + " file://" + video, "is the video played"},
        {"--overwrite --track-log " + video + " file:" + video, "is the video played"},
        {"--record " + video + " concat:" + video + "\\|" + video, "is read by the video played"},
        {"--overwrite --record " + video + " cache:" + video, "is the video played"},
        {"--overwrite --save-frame " + picture + " " + sequence + "/f_%03d.png",
         "--save-frame: " + picture + " is read by the video played"},
    };
    const long videoSize = sizeOf(video), pictureSize = sizeOf(picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 " + c.arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(sizeOf(video), videoSize);
        EXPECT_EQ(sizeOf(picture), pictureSize);
    }
}

TEST(OutputsTest, ARunRefusedForAnyReasonLeavesEveryFileAsItWas) {
    const std::string video = writeNumberedVideo("outputs-refused", 10, 100);
    const std::string log = scratchPath("outputs-refused", ".csv");
    const std::string logText =
        std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    const std::string recording = scratchPath("outputs-refused", ".mkv");
    // 4096 letters are not a real recording, but any change to them is easy to detect.
    const std::string recordingText(4096, 'v');
    const std::string fifo = scratchPath("outputs-fifo", "");
    // Opening a FIFO for writing normally waits until somebody reads it. Nobody does here, so a
    // run that opened it instead of refusing it could hang.
    mkfifo(fifo.c_str(), 0644);
    // These two carry endings that suit a recording and a picture, so the refusal has to come from
    // the kind of file and not from its name.
    const std::string fifoVideo = fifo + ".mp4", fifoPicture = fifo + ".png";
    mkfifo(fifoVideo.c_str(), 0644);
    mkfifo(fifoPicture.c_str(), 0644);
    // Allows both existing files to be replaced, so when they survive, it is because the run
    // stopped early and not because overwriting was forbidden. The blanks at both ends let more
    // options be joined on.
    const std::string both = " --overwrite --track-log " + log + " --record " + recording + " ";
    struct Case {
        std::string environment, arguments, message;
        int status;
    };
    // Status 1 marks surroundings that fail a valid command line: a missing folder, no display, no
    // ffmpeg on the PATH. Status 2 marks a command line that is itself wrong. The case with
    // fifoVideo cuts the shared options before --record, because a second --record would be
    // refused for being repeated.
    const Case cases[] = {
        {"QT_QPA_PLATFORM=offscreen", both + "--save-frame /nonexistent/last.png",
         "cannot write picture: /nonexistent/last.png", 1},
        {"QT_QPA_PLATFORM=offscreen", "--overwrite --track-log " + log + " --record /none/r.mp4",
         "cannot write recording: /none/r.mp4: no such folder", 1},
        {"QT_QPA_PLATFORM=offscreen", "--track-log " + log + " --record " + log + ".webm",
         "the name must end in .mp4, .mov, .mkv or .avi", 2},
        {"-u DISPLAY -u QT_QPA_PLATFORM", both, "display", 1},
        {"QT_QPA_PLATFORM=offscreen PATH=/nonexistent", both,
         "the program ffmpeg (Debian package ffmpeg) is needed", 1},
        {"QT_QPA_PLATFORM=offscreen", both + "--rate 500", "--rate must lie between", 2},
        {"QT_QPA_PLATFORM=offscreen", "--track-log " + fifo, "is a pipe, a device or a socket", 2},
        {"QT_QPA_PLATFORM=offscreen",
         both.substr(0, both.find("--record")) + "--record " + fifoVideo,
         "--record: " + fifoVideo + " is a pipe", 2},
        {"QT_QPA_PLATFORM=offscreen", both + "--save-frame " + fifoPicture,
         "--save-frame: " + fifoPicture + " is a pipe", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        // Both files are written afresh for each case, so damage done by one case is not counted
        // against the next.
        writeText(log, logText);
        writeText(recording, recordingText);
        const ProgramRun run = runProgram(c.environment, "--passes 3 " + c.arguments + " " + video);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(slurp(log), logText);
        EXPECT_EQ(slurp(recording), recordingText);
        // The recording with the unsupported ending must not be left behind, not even as an empty
        // file.
        EXPECT_EQ(sizeOf(log + ".webm"), -1);
    }
    std::remove(fifo.c_str());
    std::remove(fifoVideo.c_str());
    std::remove(fifoPicture.c_str());
}

TEST(OutputsTest, AFileAnotherRunIsWritingIsRefusedUntouched) {
    const std::string video = writeNumberedVideo("outputs-locked", 10, 100);
    const std::string log = scratchPath("outputs-locked", ".csv");
    const std::string logText =
        std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    writeText(log, logText);
    const std::string recording = scratchPath("outputs-locked", ".mp4");
    // Starts without a recording, so its absence after the refused run can be told from a
    // leftover.
    std::remove(recording.c_str());
    // What the other run holds while it writes.
    const int held = open(log.c_str(), O_WRONLY);
    // A flock lock belongs to the open file, so the program's own open of the same log meets it as
    // a conflict. It is advisory: it does not stop writes, and works because the program asks for
    // it as well. LOCK_NB makes this call fail at once instead of waiting.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // The recording is acceptable by itself and the log is not, so the refusal must also leave no
    // trace of the other output.
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen",
                   "--passes 3 --record " + recording + " --track-log " + log + " " + video);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--track-log: " + log + " is being written by another run"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(slurp(log), logText);
    EXPECT_EQ(sizeOf(recording), -1) << "the recording it had taken is given up";
    // Closing the descriptor gives up the lock; no separate unlock is needed.
    close(held);
    // Once the other run has ended, the file is free.
    const ProgramRun after =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + log + " " + video);
    EXPECT_EQ(after.status, 0) << after.err;
    // The old row is gone and just the header remains, which shows that this run really took the
    // file.
    EXPECT_EQ(slurp(log), std::string(app::TRACK_LOG_HEADER) + "\n");
}

TEST(OutputsTest, AMistakeLaterOnTheCommandLineLeavesTheOutputsAsTheyWere) {
    const std::string video = writeNumberedVideo("outputs-late", 10, 100);
    const std::string keep = scratchPath("outputs-keep", ".csv");
    const std::string kept = std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    writeText(keep, kept);
    const std::string recording = scratchPath("outputs-keep", ".mp4");
    std::remove(recording.c_str());
    // Log and recording are both acceptable and stand before the bad rate. Opening outputs while
    // the options are still being read would already have emptied the log and created the
    // recording.
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + keep + " --record " +
                                                    recording + " --rate 500 " + video);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(slurp(keep), kept);
    EXPECT_EQ(sizeOf(recording), -1);
}

TEST(OutputsTest, AReaderThatGoesAwayDoesNotEndTheRun) {
    // Following, the program prints a line in every pass; `head` reads one and leaves.
    const std::string video = writeNumberedVideo("outputs-pipe", 30, 100);
    const std::string err = scratchPath("outputs-pipe", ".err");
    const std::string recording = scratchPath("outputs-pipe", ".mkv");
    // Bash is named because PIPESTATUS is not part of plain sh. A pipeline's own status is that of
    // its last command, head, while element 0 is the program's. Standard error goes to a file, so
    // it stays readable after head has closed the pipe.
    const std::string command =
        "bash -c 'QT_QPA_PLATFORM=offscreen " TIRN_VIDEO_BINARY
        " --pass-ms 10 --passes 40 --stats --track 20,10,40,30 --tracker MOSSE --record " +
        recording + " " + video + " 2>" + err + " | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}'";
    // system returns a wait status and not an exit code, hence the WIFEXITED and WEXITSTATUS
    // steps. Writing to a pipe without a reader raises SIGPIPE, which by default ends a process,
    // so status 0 shows that the program copes with it.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << slurp(err);
    // The full 40 passes asked for, though the reader left after one line.
    EXPECT_NE(slurp(err).find("tirn-video stats: 40 passes"), std::string::npos) << slurp(err);
    EXPECT_GT(sizeOf(recording), 1000);
    std::remove(recording.c_str());
}

TEST(OutputsTest, AStandardOutputNobodyReadsDropsLinesAndNeverHoldsTheRun) {
    // Following, every pass prints the rate: a pipe of one page is full within 1400 passes.
    const std::string video =
        writeSquareVideo("outputs-full-pipe", 100, 25, cv::Point(100, 100), cv::Point(1, 0));
    const std::string err = scratchPath("outputs-full-pipe", ".err");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Linux gives a pipe 64 KiB by default, which would take many more passes to fill. Cut to 4096
    // bytes, it is full long before the 4000 passes asked for below.
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const pid_t pid = fork();
    if (pid == 0) {
        // The write end becomes the child's standard output, after which both original descriptors
        // can go. The program started by execl inherits descriptor 1 and finds the small pipe
        // there.
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        freopen(err.c_str(), "w", stderr);
        execl(TIRN_VIDEO_BINARY, TIRN_VIDEO_BINARY, "--pass-ms", "1", "--passes", "4000", "--track",
              "100,100,80,80", "--tracker", "MOSSE", "--stats", video.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails, as it does not return on success. _exit leaves at once,
        // without running the test program's exit handlers or flushing its buffers a second time
        // in the child; 127 is the shell's usual status for a command that cannot be started.
        _exit(127);
    }
    // The parent gives up its write end but keeps the read end open. Closing that one as well
    // would make a broken pipe, the case of the test before, instead of a full one.
    close(ends[1]);
    // Nobody reads the pipe while the run lasts.
    int raw = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &raw, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool ended = waitpid(pid, &raw, WNOHANG) == pid || WIFEXITED(raw);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
    close(ends[0]);
    ASSERT_TRUE(ended) << "the run was held by its standard output";
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(err);
    const std::string said = slurp(err);
    const size_t stats = said.find("frames dropped, ");
    ASSERT_NE(stats, std::string::npos) << said;
    // The search text "frames dropped, " is 16 characters long, so atol starts at the number after
    // it and stops at the first character that is not a digit. A count above 0 shows that the pipe
    // did fill and that lines were given up instead of waited for.
    EXPECT_GT(std::atol(said.c_str() + stats + 16), 0) << said;
    EXPECT_NE(said.find("lines of standard output dropped"), std::string::npos) << said;
}
