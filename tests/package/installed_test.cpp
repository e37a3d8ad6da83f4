// The installed copy (made by the test package.install): what it holds, and the installed
// program playing the video installed beside it, also once the whole copy is moved.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>

#include "video_fixture.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path PREFIX = TIRN_PREFIX;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(InstalledTest, HoldsThePublicHeadersTheLibraryThePackageFilesAndTheProgram) {
    const fs::path present[] = {
        fs::path(TIRN_INCLUDEDIR) / "tirn/tirn.hpp",
        fs::path(TIRN_INCLUDEDIR) / "tirn/trackbar.hpp",
        fs::path(TIRN_INCLUDEDIR) / "tirn/example_loop.hpp",  // for a copied example
        fs::path(TIRN_LIBDIR) / "libtirn.a",
        fs::path(TIRN_LIBDIR) / "cmake/tirn/tirnConfig.cmake",
        fs::path(TIRN_LIBDIR) / "cmake/tirn/tirnConfigVersion.cmake",
        fs::path(TIRN_LIBDIR) / "cmake/tirn/tirnTargets.cmake",
        fs::path(TIRN_LIBDIR) / "pkgconfig/tirn.pc",
        fs::path(TIRN_BINDIR) / "tirn-video",
        fs::path(TIRN_LIBEXECDIR) / "tirn-video/tirn-video",
        fs::path(TIRN_DATADIR) / "tirn/default.mov",
    };
    for (const fs::path& file : present) {
        EXPECT_TRUE(fs::is_regular_file(PREFIX / file)) << file;
    }
    // The kit's own declarations are not part of what users include.
    EXPECT_FALSE(fs::exists(PREFIX / TIRN_INCLUDEDIR / "tirn/internal.hpp"));
}

namespace {

// A copy of the installation's program somewhere else, with a numbered clip as its default
// video, so the picture tells which video was played: not the one in the build tree.
fs::path movedProgram(const std::string& name) {
    const fs::path moved = fs::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()));
    fs::remove_all(moved);
    // The launcher in bin and the program it starts, in libexec.
    for (const fs::path folder : {TIRN_BINDIR, TIRN_LIBEXECDIR}) {
        fs::create_directories(moved / folder);
        fs::copy(PREFIX / folder, moved / folder, fs::copy_options::recursive);
    }
    fs::create_directories(moved / TIRN_DATADIR / "tirn");
    fs::copy_file(writeNumberedVideo(name, 20, 100), moved / TIRN_DATADIR / "tirn/default.mov");
    return moved;
}

}  // namespace

TEST(InstalledTest, TheProgramPlaysTheVideoInstalledBesideItAfterAMove) {
    const fs::path moved = movedProgram("moved");
    const fs::path picture = moved / "last.png";
    const std::string command =
        "env QT_QPA_PLATFORM=offscreen " + (moved / TIRN_BINDIR / "tirn-video").string() +
        " --pass-ms 20 --passes 5 --save-frame " + picture.string() + " >/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    const cv::Mat saved = cv::imread(picture.string());
    ASSERT_FALSE(saved.empty());
    // A frame in every pass of 20 ms at rate 100; measured right of the panel.
    EXPECT_EQ(frameIndexOf(saved(cv::Rect(480, 270, 480, 270))), 4);
    fs::remove_all(moved);
}

TEST(InstalledTest, GoturnsFilesAreFoundBesideTheTirnVideoUsersRun) {
    // The launcher's folder, not the program's in libexec; the files are only looked for.
    const fs::path moved = movedProgram("goturn");
    const std::string err = (moved / "err").string();
    const std::string command = "env -u TIRN_GOTURN_DIR " +
                                (moved / TIRN_BINDIR / "tirn-video").string() +
                                " --headless --passes 1 --tracker GOTURN >/dev/null 2>" + err;
    const std::string refused = "GOTURN needs its network files";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    EXPECT_NE(contentOf(err).find(refused), std::string::npos) << contentOf(err);
    for (const char* file : {"goturn.prototxt", "goturn.caffemodel"}) {
        std::ofstream(moved / TIRN_BINDIR / file) << "network";
    }
    raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    EXPECT_EQ(contentOf(err).find(refused), std::string::npos) << contentOf(err);
    fs::remove_all(moved);
}
