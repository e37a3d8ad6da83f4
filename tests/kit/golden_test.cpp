// One picture of every component in a column, some hovered or pressed, compared pixel for
// pixel with tests/kit/golden/composite.png, so that a change of look cannot pass unseen.
//
// To accept a change of look on purpose, rewrite the golden file and commit it:
//     TIRN_UPDATE_GOLDEN=1 ./tests/tirn-kit-tests --gtest_filter='*Golden*'
// (from the build directory). On a mismatch the test writes the picture it drew to
// composite.actual.png in its working directory, for a look side by side.

#include "kit_fixture.hpp"

#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <string>

using namespace tirn;

namespace {

const std::string GOLDEN = std::string(TIRN_SOURCE_DIR) + "/tests/kit/golden/composite.png";

}  // namespace

TEST_F(KitTest, GoldenCompositeOfEveryComponent) {
    cv::Mat picture = cv::Mat::zeros(190, 240, CV_8UC3);
    cv::Mat tile(20, 20, CV_8UC3);
    for (int y = 0; y < tile.rows; y++) {
        for (int x = 0; x < tile.cols; x++) {
            tile.at<cv::Vec3b>(y, x) = cv::Vec3b(12 * x, 12 * y, 90);
        }
    }
    cv::Mat idle(20, 20, CV_8UC3, cv::Scalar(60, 90, 60));
    cv::Mat over(20, 20, CV_8UC3, cv::Scalar(60, 160, 60));
    cv::Mat held(20, 20, CV_8UC3, cv::Scalar(30, 60, 30));
    bool edges = true, boxes = false;
    int whole = 3;
    double part = 1.5;
    // Moves the cursor a few pixels into the next component of the innermost block.
    auto pointAtPen = [this](int dx, int dy) {
        const cv::Point pen = internal::topBlock().pen;
        move(pen.x + dx, pen.y + dy);
    };

    window(picture, 0, 0, 240, 190, "Composite");
    beginColumn(picture, 8, 28, -1, -1, 4);
    text("Plain text");
    tirn::printf("Formatted %d", 42);

    beginRow(-1, -1, 4);
    rect(30, 20, 0xFFFFFF, 0x4080C0);
    rect(30, 20, 0xFFFFFF, 0xD00000FF);
    rect(30, 20, 0x00FF00, 0xFF000000);
    tirn::image(tile);
    endRow();

    beginRow(-1, -1, 4);
    pointAtPen(5, 5);
    button("&Quit");  // hovered
    pointAtPen(10, 10);
    press(mouse().x, mouse().y);
    button(64, 24, "Pa&use");  // pressed, and held from here on
    button(idle, over, held);
    endRow();

    pointAtPen(2, 2);
    checkbox("Edges", &edges);  // under the held cursor
    checkbox("Boxes", &boxes, 0x75BFFF);

    beginRow(-1, -1, 4);
    counter(&whole);
    pointAtPen(80, 5);
    counter(&part, 0.25, "%.2f");  // "+" held
    endRow();
    endColumn();

    if (std::getenv("TIRN_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(cv::imwrite(GOLDEN, picture));
        GTEST_SKIP() << "rewrote " << GOLDEN;
    }
    const cv::Mat golden = cv::imread(GOLDEN, cv::IMREAD_COLOR);
    ASSERT_FALSE(golden.empty()) << "cannot read " << GOLDEN << "; TIRN_UPDATE_GOLDEN=1 writes it";
    const testing::AssertionResult same = samePicture(picture, golden);
    if (!same) cv::imwrite("composite.actual.png", picture);
    EXPECT_TRUE(same) << "the drawn picture is in composite.actual.png";
}
