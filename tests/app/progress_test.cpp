// Progress on standard error: the figures of a line, a line every N passes, and the line
// kept in place on a terminal.

#include "progress.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "video_fixture.hpp"

TEST(ProgressLineTest, SaysTheShareAndTheTimeLeftWhereTheyCanBeKnown) {
    struct Case {
        long frame;
        int count;
        long read;
        double elapsed;
        const char* line;
    };
    const Case cases[] = {
        {300, 795, 300, 4.1, "frame 300 of 795 (37.7%), 4.1 s elapsed, 6.8 s left"},
        {795, 795, 795, 10.0, "frame 795 of 795 (100.0%), 10.0 s elapsed, 0.0 s left"},
        // After a seek the rate is the frames read's, not the position's.
        {600, 800, 100, 4.0, "frame 600 of 800 (75.0%), 4.0 s elapsed, 8.0 s left"},
        {0, 795, 0, 0.2, "frame 0 of 795 (0.0%), 0.2 s elapsed"},
        {300, 0, 300, 4.1, "frame 300, 4.1 s elapsed"},
        {300, -1, 300, 4.1, "frame 300, 4.1 s elapsed"},
        {801, 795, 801, 12.0, "frame 801, 12.0 s elapsed"},  // the count was wrong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(app::progressLine(c.frame, c.count, c.read, c.elapsed), c.line);
    }
}

namespace {

// A report into memory on a playback of 795 frames.
class ProgressReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        out = open_memstream(&buffer, &size);
        playback.frameCount = 795;
    }
    void TearDown() override {
        std::fclose(out);
        std::free(buffer);
    }
    // The pass after frame `frame` is read, at `nowMs`.
    void passAt(app::ProgressReport& report, long frame, double nowMs) {
        playback.framePosition = static_cast<int>(frame);
        playback.framesRead = frame;
        report.afterPass(frame, nowMs);
    }
    std::string written() {
        std::fflush(out);
        return std::string(buffer, size);
    }

    app::Playback playback;
    std::FILE* out = nullptr;
    char* buffer = nullptr;
    size_t size = 0;
};

}  // namespace

TEST_F(ProgressReportTest, EveryNPassesALineOfItsOwn) {
    app::ProgressReport report(out, playback, 2, true, 0.0);
    for (long frame = 1; frame <= 5; frame++) passAt(report, frame, frame * 1000.0);
    report.finish(6000.0);
    EXPECT_EQ(written(),
              "tirn-video: frame 2 of 795 (0.3%), 2.0 s elapsed, 793.0 s left\n"
              "tirn-video: frame 4 of 795 (0.5%), 4.0 s elapsed, 791.0 s left\n");
}

TEST_F(ProgressReportTest, InPlaceALineRewrittenAFewTimesASecondAndEndedOnce) {
    {
        app::ProgressReport report(out, playback, 0, true, 0.0);
        // Frames 40 ms apart: the line is written at 40, 320, 600 ms; then the video
        // rewinds, and the last line is the last pass's.
        for (long frame = 1; frame <= 20; frame++) passAt(report, frame, frame * 40.0);
        playback.framePosition = 0;
        report.finish(800.0);
        report.finish(850.0);
    }
    const std::string text = written();
    EXPECT_EQ(text,
              "\rtirn-video: frame 1 of 795 (0.1%), 0.0 s elapsed, 31.8 s left"
              "\rtirn-video: frame 8 of 795 (1.0%), 0.3 s elapsed, 31.5 s left"
              "\rtirn-video: frame 15 of 795 (1.9%), 0.6 s elapsed, 31.2 s left"
              "\rtirn-video: frame 20 of 795 (2.5%), 0.8 s elapsed, 31.0 s left\n");
}

TEST_F(ProgressReportTest, InPlaceAShorterLineCoversTheLongerOneBefore) {
    app::ProgressReport report(out, playback, 0, true, 0.0);
    passAt(report, 100, 10000.0);  // "... 69.5 s left"
    passAt(report, 700, 20000.0);  // "... 2.7 s left", one character shorter
    const std::string text = written();
    const size_t second = text.rfind('\r');
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.size() - second, second) << text;  // as long as the first, with its \r
    EXPECT_EQ(text.back(), ' ');
}

TEST_F(ProgressReportTest, NeitherAskedNorInPlaceSaysNothing) {
    {
        app::ProgressReport report(out, playback, 0, false, 0.0);
        for (long frame = 1; frame <= 20; frame++) passAt(report, frame, frame * 100.0);
        report.finish(3000.0);
    }
    EXPECT_EQ(written(), "");
}

// The program itself: --progress writes lines, a terminal gets the line in place, a file
// nothing.
TEST(ProgressRunTest, AHeadlessRunShowsItsProgressOnATerminalOnlyUnlessAsked) {
    const std::string video = writeNumberedVideo("progress-run", 60, 25);
    const std::regex counted(
        "tirn-video: frame ([0-9]+) of 60 \\(([0-9.]+)%\\), [0-9.]+ s "
        "elapsed, ([0-9.]+) s left");

    const ProgramRun asked = runProgram("", "--headless --progress 20 " + video);
    EXPECT_EQ(asked.status, 0) << asked.err;
    // One line every 20 passes, each frame's share of the 60.
    std::smatch line;
    std::string rest = asked.err;
    std::vector<long> frames;
    while (std::regex_search(rest, line, counted)) {
        frames.push_back(std::stol(line[1]));
        EXPECT_NEAR(std::stod(line[2]), frames.back() * 100.0 / 60, 0.05) << line[0];
        EXPECT_EQ(line.suffix().str().substr(0, 1), "\n");
        rest = line.suffix();
    }
    ASSERT_EQ(frames.size(), 3u) << asked.err;
    EXPECT_TRUE(0 < frames[0] && frames[0] < frames[1] && frames[1] < frames[2] && frames[2] <= 60)
        << asked.err;
    EXPECT_EQ(asked.err.find('\r'), std::string::npos) << asked.err;

    const ProgramRun toFile = runProgram("", "--headless " + video);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.err, "");

    // Under a pseudo-terminal (script from util-linux), its standard error a terminal.
    if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "script is missing";
    const std::string typescript = scratchPath("progress-tty", ".txt");
    const std::string command = "script -qec '" TIRN_VIDEO_BINARY " --headless " + video +
                                " >/dev/null' " + typescript + " >/dev/null </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string shown = slurp(typescript);
    std::remove(typescript.c_str());
    // The terminal turns each newline into a carriage return and a newline.
    const std::regex last(
        "\rtirn-video: frame 60 of 60 \\(100\\.0%\\), [0-9.]+ s elapsed, 0\\.0 "
        "s left *\r\n");
    EXPECT_TRUE(std::regex_search(shown, last)) << shown;
    EXPECT_TRUE(std::regex_search(shown, line, counted)) << shown;
    EXPECT_EQ(shown.find("\ntirn-video: frame"), std::string::npos) << "not in place: " << shown;
}
