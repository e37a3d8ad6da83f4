// Looking for a display, against a real X server (the test command runs under Xvfb).

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tirn/tirn.hpp>

namespace {

// Entries of /proc/self/fd: the process's open file descriptors, and the one reading them.
int openDescriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (readdir(folder) != nullptr) count++;
    closedir(folder);
    return count;
}

}  // namespace

TEST(DisplayTest, AskingAgainAndAgainKeepsOneConnectionOpen) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display";
    // The X server is asked only on Qt's own platform, xcb.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string kept = platform != nullptr ? platform : "";
    unsetenv("QT_QPA_PLATFORM");
    std::string why;
    ASSERT_TRUE(tirn::displayAvailable(why)) << why;
    const int before = openDescriptors();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 300; i++) {
        ASSERT_TRUE(tirn::displayAvailable(why)) << "call " << i << ": " << why;
    }
    EXPECT_LE(openDescriptors(), before + 3);
    if (platform != nullptr) setenv("QT_QPA_PLATFORM", kept.c_str(), 1);
}
