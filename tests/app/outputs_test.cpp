// What the program writes: never the video it plays, never one output over another, never a
// file of another kind unless asked, and nothing before the command line is checked.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "program_run.hpp"
#include "tracking/track_log.hpp"
#include "video_fixture.hpp"

namespace {

// Gives -1 when stat fails, so the tests use -1 to prove that a file was never created; an empty
// file gives 0 and stays distinct from that.
long sizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The temporary stream creates or empties the file and closes it at the end of the statement, so
// the text is there before the program starts.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

TEST(OutputsTest, TheVideoPlayedAnotherOutputOrAFileOfAnotherKindIsRefusedUntouched) {
    const std::string video = writeNumberedVideo("outputs-input", 10, 100);
    const std::string notes = scratchPath("outputs-notes", ".txt");
    writeText(notes, "my notes\n");
    const std::string log = scratchPath("outputs-log", ".csv");
    // The header as first line makes this file a track log, which the run after the loop may
    // replace without --overwrite.
    writeText(log, std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,following,1,2,3,4,5\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The fourth row shows that --overwrite does not extend to the video played. In the last row
    // only the final option is wrong, so the .mkv named before it must not have been created.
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
        // "my notes" and its newline make 9 bytes.
        EXPECT_EQ(sizeOf(notes), 9);
        EXPECT_EQ(sizeOf(notes + ".mp4"), -1);
        EXPECT_EQ(sizeOf(log + ".mkv"), -1);
    }

    // A track log over a track log is of its kind; --overwrite lets one replace the notes.
    EXPECT_EQ(runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track-log " + log + " " + video)
                  .status,
              0);
    // This has to follow the loop, whose cases need the notes intact. The header alone remains
    // afterwards: the old text is gone, and without --track no row was added.
    const ProgramRun forced = runProgram(
        "QT_QPA_PLATFORM=offscreen", "--passes 3 --overwrite --track-log " + notes + " " + video);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(slurp(notes), std::string(app::TRACK_LOG_HEADER) + "\n");
}

TEST(OutputsTest, AMistakeLaterOnTheCommandLineLeavesTheOutputsAsTheyWere) {
    const std::string video = writeNumberedVideo("outputs-late", 10, 100);
    const std::string keep = scratchPath("outputs-keep", ".csv");
    const std::string kept = std::string(app::TRACK_LOG_HEADER) + "\n0,0.000,KCF,lost,1,2,3,4,5\n";
    writeText(keep, kept);
    const std::string recording = scratchPath("outputs-keep", ".mp4");
    // A recording left by an earlier run would fail the last check, which expects no file.
    std::remove(recording.c_str());
    // The refused rate stands after both outputs, so opening them while still reading the options
    // would show here.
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
    // PIPESTATUS belongs to bash, hence the explicit shell; the single quotes keep the outer shell
    // from expanding it. It yields the program's own status instead of that of `head`. Death by
    // SIGPIPE would give 128 + 13 = 141.
    const std::string command =
        "bash -c 'QT_QPA_PLATFORM=offscreen " TIRN_VIDEO_BINARY
        " --pass-ms 10 --passes 40 --stats --track 20,10,40,30 --tracker MOSSE --record " +
        recording + " " + video + " 2>" + err + " | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << slurp(err);
    // The statistics go to stderr, which outlives the closed pipe; 40 passes match --passes 40, so
    // the run reached its end.
    EXPECT_NE(slurp(err).find("tirn-video stats: 40 passes"), std::string::npos) << slurp(err);
    EXPECT_GT(sizeOf(recording), 1000);
    std::remove(recording.c_str());
}
