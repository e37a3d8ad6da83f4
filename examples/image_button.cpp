// An image button: three pictures for its idle, hovered and pressed looks. Each click
// switches between a play and a pause symbol.

#include <opencv2/imgproc.hpp>
#include <tirn/example_loop.hpp>
#include <tirn/tirn.hpp>
#include <vector>

namespace {

// A 48 by 48 round button face in `shade`, with a play triangle or two pause bars on it.
cv::Mat face(double shade, bool play) {
    cv::Mat picture(48, 48, CV_8UC3, cv::Scalar(49, 52, 49));
    cv::circle(picture, {24, 24}, 22, cv::Scalar::all(shade), cv::FILLED, cv::LINE_AA);
    cv::circle(picture, {24, 24}, 22, cv::Scalar(117, 191, 255), 1, cv::LINE_AA);
    const cv::Scalar mark(230, 230, 230);
    if (play) {
        const std::vector<cv::Point> triangle = {{19, 14}, {19, 34}, {35, 24}};
        cv::fillConvexPoly(picture, triangle, mark, cv::LINE_AA);
    } else {
        cv::rectangle(picture, cv::Rect(16, 15, 6, 18), mark, cv::FILLED);
        cv::rectangle(picture, cv::Rect(26, 15, 6, 18), mark, cv::FILLED);
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    example::Loop loop(argc, argv, "An image button with idle, hovered and pressed pictures.");
    const cv::String window = "Image button";
    cv::Mat frame(80, 220, CV_8UC3);
    // Idle, hovered and pressed, for each symbol.
    cv::Mat play[3] = {face(70, true), face(95, true), face(45, true)};
    cv::Mat pause[3] = {face(70, false), face(95, false), face(45, false)};
    bool playing = false;

    tirn::init(window, example::KEY_DELAY);
    do {
        frame = cv::Scalar(49, 52, 49);
        tirn::beginRow(frame, 16, 16, -1, -1, 14);
        cv::Mat* looks = playing ? pause : play;
        if (tirn::button(looks[0], looks[1], looks[2])) playing = !playing;
        tirn::beginColumn(-1, -1, 4);  // next to the button, its caption
        tirn::space(8);
        tirn::text(playing ? "Playing" : "Stopped");
        tirn::text("click the button", 0.35, 0x9A9A9A);
        tirn::endColumn();
        tirn::endRow();
        tirn::imshow(window, frame);
    } while (loop.next(frame));
    return loop.status();
}
