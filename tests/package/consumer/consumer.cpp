// Uses the kit as a program of its users would, without a window: draws a column of
// components into an image and checks a few pixels and values that the kit promises.

#include <cstdio>
#include <string>
#include <tirn/tirn.hpp>

static int failures = 0;

static void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("consumer: FAILED: %s\n", what);
        failures++;
    }
}

int main() {
    cv::Mat picture = cv::Mat::zeros(140, 200, CV_8UC3);
    tirn::context("consumer");  // queries without a name read this window's mouse; no window
    bool ticked = true;
    int value = 3;

    tirn::beginColumn(picture, 10, 10, -1, -1, 5);
    const bool clicked = tirn::button(80, 30, "&Go");  // (10, 10, 80, 30)
    tirn::checkbox("Ticked", &ticked);                 // box (10, 45, 15, 15)
    const bool moved = tirn::trackbar(150, &value, 0, 10);
    tirn::endColumn();
    tirn::update("consumer");

    check(!clicked && !moved && ticked && value == 3, "something changed without a mouse");
    check(picture.at<cv::Vec3b>(10, 10) == cv::Vec3b(41, 41, 41),
          "the button's outer frame is 0x292929");
    check(picture.at<cv::Vec3b>(50, 15) == cv::Vec3b(255, 191, 117), "the check mark is 0x75BFFF");
    check(tirn::mouse() == cv::Point(0, 0) && !tirn::mouse(tirn::MOUSE_HELD),
          "the mouse is untouched");
#ifdef TIRN_PACKAGE_VERSION
    check(std::string(TIRN_VERSION) == TIRN_PACKAGE_VERSION,
          "the header's version is the package's");
#endif
    std::printf("consumer: tirn %s (%d.%d.%d): %s\n", TIRN_VERSION, TIRN_VERSION_MAJOR,
                TIRN_VERSION_MINOR, TIRN_VERSION_PATCH, failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
