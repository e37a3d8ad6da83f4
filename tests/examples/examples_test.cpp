// Every example as a process: it runs for a few passes, ends by itself and leaves the last
// picture it showed, which the suite keeps in <build>/pictures/ (scripts/pictures.sh copies
// some of them into docs/). Also the command line the examples share.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <tuple>

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs an example with `environment` (assignments for env, "-u NAME" to remove one). Qt's
// offscreen platform gives the window without a display.
Outcome runExample(const std::string& name, const std::string& arguments,
                   const std::string& environment = "QT_QPA_PLATFORM=offscreen") {
    static int runs = 0;
    const std::string stem =
        testing::TempDir() + "/example-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    const std::string command = "env " + environment + " " TIRN_EXAMPLES_DIR "/" + name + " " +
                                arguments + " </dev/null >" + stem + ".out 2>" + stem + ".err";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw), slurp(stem + ".out"),
            slurp(stem + ".err")};
}

// Share of the picture that is not its most common colour: what was drawn over the
// background.
double drawnShare(const cv::Mat& picture) {
    std::map<std::tuple<int, int, int>, int> counts;
    int most = 0;
    for (auto it = picture.begin<cv::Vec3b>(); it != picture.end<cv::Vec3b>(); ++it) {
        most = std::max(most, ++counts[{(*it)[0], (*it)[1], (*it)[2]}]);
    }
    return 1.0 - static_cast<double>(most) / picture.total();
}

struct Example {
    const char* name;
    cv::Size size;
};

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.name;
}

class ExampleTest : public ::testing::TestWithParam<Example> {};

}  // namespace

TEST_P(ExampleTest, RunsForTheAskedPassesAndSavesWhatItShowed) {
    const Example& example = GetParam();
    std::filesystem::create_directories(TIRN_PICTURES_DIR);
    const std::string picture = std::string(TIRN_PICTURES_DIR) + "/" + example.name + ".png";
    std::remove(picture.c_str());

    const Outcome run = runExample(example.name, "--passes 60 --save-frame " + picture);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const cv::Mat saved = cv::imread(picture, cv::IMREAD_COLOR);
    ASSERT_FALSE(saved.empty()) << "no picture at " << picture;
    EXPECT_EQ(saved.size(), example.size);
    EXPECT_GT(drawnShare(saved), 0.05) << "hardly anything drawn in " << picture;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest,
                         ::testing::Values(Example{"first-window", {132, 104}},
                                           Example{"gallery", {540, 300}},
                                           Example{"trackbar-options", {604, 324}},
                                           Example{"live-sparkline", {340, 196}},
                                           Example{"image-button", {220, 80}},
                                           Example{"any-language", {420, 236}}),
                         [](const testing::TestParamInfo<Example>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

TEST(ExampleCommandLineTest, MistakesAreRefusedWithTheUsage) {
    const char* const wrong[] = {"--passes 0",   "--passes -3",   "--passes ten", "--passes",
                                 "--save-frame", "--save-frame=", "--frobnicate", "extra"};
    for (const char* arguments : wrong) {
        SCOPED_TRACE(arguments);
        const Outcome run = runExample("first-window", arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Usage: first-window [--passes N] [--save-frame FILE]"),
                  std::string::npos)
            << run.err;
    }
}

TEST(ExampleCommandLineTest, HelpNoDisplayAndAnUnwritablePicture) {
    const Outcome help = runExample("gallery", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: gallery", 0), 0u) << help.out;

    // Without a display the window library would abort: the example says so first.
    const Outcome nowhere = runExample("gallery", "--passes 1", "-u DISPLAY -u QT_QPA_PLATFORM");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("xvfb-run"), std::string::npos) << nowhere.err;

    for (const char* file : {"/nonexistent/folder/last.png", "last.unknown-extension"}) {
        SCOPED_TRACE(file);
        const Outcome unwritable =
            runExample("gallery", std::string("--passes=2 --save-frame=") + file);
        EXPECT_EQ(unwritable.status, 1);
        EXPECT_NE(unwritable.err.find(std::string("cannot write picture: ") + file),
                  std::string::npos)
            << unwritable.err;
    }
}
