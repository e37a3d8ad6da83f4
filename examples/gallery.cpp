// A gallery of every component of the kit, laid out in two columns side by side inside a
// row, with a few drawn at explicit places on the picture.

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <tirn/example_loop.hpp>
#include <tirn/tirn.hpp>
#include <vector>

namespace {

// A small picture for the image and the image button: a disc on a tinted square.
cv::Mat icon(cv::Size size, cv::Scalar square, cv::Scalar disc) {
    cv::Mat picture(size, CV_8UC3, square);
    cv::circle(picture, cv::Point(size.width / 2, size.height / 2), size.height / 3, disc,
               cv::FILLED, cv::LINE_AA);
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    example::Loop loop(argc, argv, "Every component of the kit, in rows and columns.");
    const cv::String window = "Gallery";
    cv::Mat frame(300, 540, CV_8UC3);

    cv::Mat gradient(30, 60, CV_8UC3);
    for (int y = 0; y < gradient.rows; y++) {
        for (int x = 0; x < gradient.cols; x++)
            gradient.at<cv::Vec3b>(y, x) = cv::Vec3b(4 * x, 8 * y, 160);
    }
    cv::Mat idle = icon({26, 26}, {66, 66, 66}, {255, 191, 117});
    cv::Mat over = icon({26, 26}, {82, 82, 82}, {255, 215, 170});
    cv::Mat pressed = icon({26, 26}, {50, 50, 50}, {200, 140, 80});
    std::vector<double> wave;
    for (int i = 0; i < 40; i++) wave.push_back(std::sin(i * 0.35) + 0.3 * std::sin(i * 1.7));

    bool ticked = true, unticked = false;
    int whole = 3;
    double part = 1.25;
    int level = 60;

    tirn::init(window, example::KEY_DELAY);
    do {
        frame = cv::Scalar(40, 40, 40);
        tirn::window(frame, 0, 0, frame.cols, frame.rows, "Gallery: every component");

        tirn::beginRow(frame, 12, 32, -1, -1, 24);

        tirn::beginColumn(-1, -1, 8);
        tirn::text("Text, and formatted text:");
        tirn::printf("%d clicks, %.1f%% done", whole, 42.5);
        tirn::beginRow(-1, -1, 6);
        if (tirn::button("&Add")) whole++;
        if (tirn::button(64, 26, "Reset")) whole = 0;
        if (tirn::button(idle, over, pressed)) whole += 10;
        tirn::endRow();
        tirn::checkbox("A ticked check box", &ticked);
        tirn::checkbox("A check box, coloured label", &unticked, 0x75BFFF);
        tirn::beginRow(-1, -1, 8);
        tirn::counter(&whole);
        tirn::counter(&part, 0.25, "%.2f");
        tirn::endRow();
        tirn::trackbar(230, &level, 0, 100, 4, "%.0Lf");
        tirn::endColumn();

        tirn::beginColumn(-1, -1, 8);
        tirn::text("Rectangles: filled, see-through, outline");
        tirn::beginRow(-1, -1, 8);
        tirn::rect(50, 30, 0xCECECE, 0x3E7CB1);
        tirn::rect(50, 30, 0xCECECE, 0x803E7CB1);  // top byte 0x80: half see-through
        tirn::rect(50, 30, 0x75BFFF, 0xFF000000);  // top byte 0xFF: no fill
        tirn::image(gradient);
        tirn::endRow();
        tirn::text("A sparkline:");
        tirn::sparkline(wave, 230, 50, 0x75BFFF);
        tirn::window(230, 64, "A window in the column");
        tirn::endColumn();

        tirn::endRow();

        // Explicit places: a see-through rectangle over an image shows what lies below it.
        tirn::image(frame, 400, 250, gradient);
        tirn::rect(frame, 420, 240, 90, 30, 0xFFFFFF, 0xA0000000);
        tirn::text(frame, 280, 258, "At given places:", 0.4, 0x9A9A9A);

        tirn::imshow(window, frame);
    } while (loop.next(frame));
    return loop.status();
}
