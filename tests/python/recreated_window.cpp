// The C++ twin of recreated_window.py: a window destroyed after the first click on its button
// and made again by tirn::imshow. Prints a line at each click; ends after the second or after
// 60 s.

#include <chrono>
#include <cstdio>
#include <opencv2/highgui.hpp>
#include <tirn/tirn.hpp>

int main() {
    tirn::init("Recreated", 20);
    cv::Mat frame(120, 220, CV_8UC3);
    int clicks = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (clicks < 2 && std::chrono::steady_clock::now() < end) {
        frame.setTo(cv::Scalar(49, 52, 49));
        if (tirn::button(frame, 20, 20, 120, 40, "Click me")) {
            clicks++;
            std::printf("clicked %d\n", clicks);
            std::fflush(stdout);
            if (clicks == 1) cv::destroyWindow("Recreated");
        }
        tirn::imshow("Recreated", frame);
    }
    return clicks == 2 ? 0 : 1;
}
