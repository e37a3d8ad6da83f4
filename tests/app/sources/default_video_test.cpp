// Where the program finds its default video: beside an installed program, else in the
// build tree.

#include "sources/default_video.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/videoio.hpp>

#include "threads/process.hpp"
#include "video_fixture.hpp"

namespace fs = std::filesystem;

TEST(DefaultVideoTest, TheInstalledCopyBesideTheProgramWinsOverTheBuildTreeCopy) {
    const fs::path root = fs::path(testing::TempDir()) / ("install-" + std::to_string(getpid()));
    // The program file itself is never created, but bin has to exist: the system resolves
    // "bin/../share" only through a real folder.
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/tirn");
    const std::string program = (root / "bin/tirn-video").string();
    // Kept with its "..", since the results are compared as strings: the same file under a
    // normalised path would fail.
    const std::string installed = (root / "bin/../share/tirn/default.mov").string();
    // Nothing here creates this file, so the three fallback cases expect the path back without it
    // having to exist.
    const std::string build = "/build/data/default.mov";

    struct Case {
        const char* what;
        bool installedExists;
        std::string programPath, relative, expected;
    };
    const Case cases[] = {
        {"installed copy present", true, program, "../share/tirn/default.mov", installed},
        {"installed copy missing", false, program, "../share/tirn/default.mov", build},
        {"program path unknown", true, "", "../share/tirn/default.mov", build},
        {"no installed path", true, program, "", build},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left; removing a file that is not there is no error.
        fs::remove(root / "share/tirn/default.mov");
        if (c.installedExists) std::ofstream(root / "share/tirn/default.mov") << "clip";
        EXPECT_EQ(app::defaultVideo(c.programPath, c.relative, build), c.expected);
    }
    fs::remove_all(root);
}

TEST(DefaultVideoTest, TheRunningProgramIsThisTestProgram) {
    const std::string self = app::runningProgram();
    ASSERT_FALSE(self.empty());
    // Compares the files themselves, not their spelling, so a path through a link passes too.
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

TEST(DefaultVideoTest, TheMakerReportsTheClipItTranscoded) {
    const std::string sample = writeNumberedVideo("maker-sample", 7, 10, cv::Size(96, 54));
    const std::string output = scratchPath("maker-output", ".mov");
    // With standard error joined in, a stray warning also breaks the exact comparison of the
    // output below.
    const std::string command =
        std::string(TIRN_MAKE_VIDEO_BINARY) + " " + output + " " + sample + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) said += buffer;
    // Closed only after reading to the end, so the maker cannot block on a full pipe; 0 means a
    // normal exit with status 0.
    EXPECT_EQ(pclose(pipe), 0) << said;
    EXPECT_EQ(said, "tirn-make-video: 7 frames at 10 fps, 96x54\n");
    // A file that cannot be opened reports width 0, so a missing output fails here too.
    cv::VideoCapture written(output);
    EXPECT_EQ(written.get(cv::CAP_PROP_FRAME_WIDTH), 96);
    std::remove(output.c_str());
}
