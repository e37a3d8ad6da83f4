// Where the program finds its default video: beside an installed program, else in the
// build tree.

#include "default_video.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Each row sets up one state of a throwaway install tree and asks app::defaultVideo which path it
// picks. The installed path is expected only when the program path and the relative path are both
// given and the file exists.
TEST(DefaultVideoTest, TheInstalledCopyBesideTheProgramWinsOverTheBuildTreeCopy) {
    const fs::path root = fs::path(testing::TempDir()) / ("install-" + std::to_string(getpid()));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/tirn");
    const std::string program = (root / "bin/tirn-video").string();
    // The bin/.. stays in the expected text because paths are compared as strings, so a tidied
    // path to the same file would fail.
    const std::string installed = (root / "bin/../share/tirn/default.mov").string();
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
        // Clears the file left by an earlier row; removing a missing file is no error.
        fs::remove(root / "share/tirn/default.mov");
        if (c.installedExists) std::ofstream(root / "share/tirn/default.mov") << "clip";
        EXPECT_EQ(app::defaultVideo(c.programPath, c.relative, build), c.expected);
    }
    fs::remove_all(root);
}

TEST(DefaultVideoTest, TheRunningProgramIsThisTestProgram) {
    const std::string self = app::runningProgram();
    ASSERT_FALSE(self.empty());
    // Compares the files themselves, so the two spellings may differ.
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}
