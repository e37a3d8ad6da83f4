// The forms of the calls a program writes: a region or a temporary header wherever the kit
// draws, const images wherever it only reads, trackbar bounds of any type that converts to
// the value's. This file must compile; its tests check that the forms draw where they say.

#include <functional>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

// Each call drawn twice: into a region of a larger canvas given as a temporary header, and
// into an image of the region's size. The region must match the image, and nothing around it
// may change.
struct Drawing {
    const char* name;
    std::function<void(cv::Mat&&)> intoHeader;
    std::function<void(cv::Mat&)> intoImage;
};

template <typename Draw>
Drawing both(const char* name, Draw draw) {
    return {name, [draw](cv::Mat&& header) { draw(std::move(header)); },
            [draw](cv::Mat& image) { draw(image); }};
}

}  // namespace

TEST_F(KitTest, EveryDrawingCallTakesARegionAndDrawsIntoItsParent) {
    bool checked = true;
    int count = 3;
    double amount = 1.5;
    double gain = 4;
    const cv::Mat picture(8, 12, CV_8UC3, cv::Scalar(1, 2, 3));
    // clang-format off
    const std::vector<Drawing> drawings = {
        both("window", [](auto&& m) { window(std::forward<decltype(m)>(m), 5, 5, 90, 50, "W"); }),
        both("rect", [](auto&& m) { rect(std::forward<decltype(m)>(m), 5, 5, 40, 20, 0xFFFFFF, 0x80204060); }),
        both("image", [&](auto&& m) { tirn::image(std::forward<decltype(m)>(m), 5, 5, picture); }),
        both("text", [](auto&& m) { text(std::forward<decltype(m)>(m), 5, 5, "Text"); }),
        both("printf", [](auto&& m) { tirn::printf(std::forward<decltype(m)>(m), 5, 5, "%d%%", 42); }),
        both("printf with scale", [](auto&& m) { tirn::printf(std::forward<decltype(m)>(m), 5, 5, 0.5, 0xFF00, "%s", "x"); }),
        both("button", [](auto&& m) { button(std::forward<decltype(m)>(m), 5, 5, "&Go"); }),
        both("sized button", [](auto&& m) { button(std::forward<decltype(m)>(m), 5, 5, 60, 20, "Go"); }),
        both("image button", [&](auto&& m) { button(std::forward<decltype(m)>(m), 5, 5, picture, picture, picture); }),
        both("checkbox", [&](auto&& m) { checkbox(std::forward<decltype(m)>(m), 5, 5, "C", &checked); }),
        both("int counter", [&](auto&& m) { counter(std::forward<decltype(m)>(m), 5, 5, &count); }),
        both("double counter", [&](auto&& m) { counter(std::forward<decltype(m)>(m), 5, 5, &amount, 0.5); }),
        both("sparkline", [](auto&& m) { sparkline(std::forward<decltype(m)>(m), {1, 4, 2, 8}, 5, 5, 80, 30); }),
        // Int bounds and step for a double value.
        both("trackbar", [&](auto&& m) { trackbar(std::forward<decltype(m)>(m), 0, 5, 150, &gain, 0, 10, 2, "%.1Lf", 0, 1); }),
        both("row", [](auto&& m) {
            beginRow(std::forward<decltype(m)>(m), 5, 5, -1, -1, 4);
            button("a");
            button("b");
            endRow();
        }),
        both("column", [](auto&& m) {
            beginColumn(std::forward<decltype(m)>(m), 5, 5);
            text("one");
            text("two");
            endColumn();
        }),
    };
    // clang-format on
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        SetUp();
        GuardedView view;
        d.intoHeader(view.canvas(GuardedView::VIEW));
        endFrame();
        cv::Mat alone = cv::Mat::zeros(GuardedView::VIEW.size(), CV_8UC3);
        d.intoImage(alone);
        endFrame();
        EXPECT_TRUE(view.untouchedOutside());
        EXPECT_TRUE(samePicture(view.target, alone));
        EXPECT_GT(cv::countNonZero(alone.reshape(1)), 0) << "nothing drawn";
    }
}

// The value pointer alone decides a trackbar's type: bounds and step of another type convert.
TEST_F(KitTest, TrackbarBoundsAndStepTakeTheValuesType) {
    double gain = 0;
    float level = 0;
    long count = 0;
    unsigned char byte = 0;
    int explicitly = 0;
    press(14 + 50, 10);  // half way along the range of a 128-wide trackbar at (0, 0)
    trackbar(image, 0, 0, 128, &gain, 0, 10);
    trackbar(image, 0, 0, 128, &level, 0, 1.0, 1, "%.2Lf", TRACKBAR_SNAP_TO_STEP, 0.3);
    trackbar(image, 0, 0, 128, &count, 0, 1000);
    trackbar(image, 0, 0, 128, &byte, 0, 200u);
    trackbar<int>(image, 0, 0, 128, &explicitly, 0, 10);  // the form written before
    EXPECT_DOUBLE_EQ(gain, 5);
    EXPECT_FLOAT_EQ(level, 0.6f);  // two steps of 0.3: 0.5 snapped
    EXPECT_EQ(count, 500);
    EXPECT_EQ(byte, 100);
    EXPECT_EQ(explicitly, 5);
}

// What the kit only reads may be const.
TEST_F(KitTest, ImagesTheKitOnlyReadsMayBeConst) {
    const cv::Mat picture(8, 12, CV_8UC3, cv::Scalar(1, 2, 3));
    beginColumn(image, 0, 0);
    tirn::image(picture);
    button(picture, picture, picture);
    endColumn();
    tirn::image(image, 20, 20, picture);
    button(image, 40, 40, picture, picture, picture);
    for (const cv::Point corner :
         {cv::Point(0, 0), cv::Point(0, 8), cv::Point(20, 20), cv::Point(40, 40)}) {
        EXPECT_EQ(pixel(image, corner.x, corner.y), cv::Vec3b(1, 2, 3)) << corner;
    }
}
