#include "video_fixture.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <opencv2/videoio.hpp>
#include <tirn/internal.hpp>

std::string writeNumberedVideo(const std::string& name, int frames, double fps) {
    // Tests run in parallel processes: each writes its own files.
    const std::string path =
        testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".avi";
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, cv::Size(96, 54),
                           true);
    EXPECT_TRUE(writer.isOpened()) << path;
    for (int i = 0; i < frames; i++) {
        writer.write(cv::Mat(54, 96, CV_8UC3, cv::Scalar::all(frameGrey(i))));
    }
    return path;
}

int frameIndexOf(const cv::Mat& image) {
    const double grey = cv::mean(image)[0];
    for (int i = 0; i < 11; i++) {
        if (std::abs(grey - frameGrey(i)) < 5.0) return i;
    }
    return -1;
}

void AppTest::SetUp() {
    tirn::internal::gContexts.clear();
    tirn::internal::gStackCount = -1;
    tirn::internal::init(state.windowName, -1);
}

void AppTest::openOn(const std::string& path) {
    ASSERT_TRUE(app::openVideo(state, path)) << path;
    app::setUp(state);
}

app::PassOutcome AppTest::pass() {
    return app::runPass(state, [](app::AppState& s) {
        tirn::update(s.windowName);
        return -1;
    });
}

void AppTest::mouseEvent(int code, cv::Point at) {
    tirn::handleMouse(code, at.x, at.y, 0, tirn::internal::getContext(state.windowName));
}

std::vector<int> AppTest::passesThatRead(int count) {
    std::vector<int> reads;
    for (int i = 1; i <= count; i++) {
        const long before = state.framesRead;
        pass();
        if (state.framesRead != before) reads.push_back(i);
    }
    return reads;
}
