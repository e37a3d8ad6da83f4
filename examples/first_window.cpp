// A first window: a button and a counter in a column. The button adds ten, the counter's
// own "-" and "+" step the same value by one, and 't' presses the button from the keyboard.

#include <tirn/example_loop.hpp>
#include <tirn/tirn.hpp>

int main(int argc, char** argv) {
    example::Loop loop(argc, argv, "A button and a counter in a column.");
    const cv::String window = "First window";
    cv::Mat frame(104, 132, CV_8UC3);
    int value = 0;

    tirn::init(window, example::KEY_DELAY);  // opens the window and watches its mouse
    do {
        frame = cv::Scalar(49, 52, 49);
        tirn::beginColumn(frame, 20, 20, -1, -1, 10);
        if (tirn::button("Add &ten")) value += 10;  // true in the pass of the click
        tirn::counter(&value);                      // changes value in place
        tirn::endColumn();
        tirn::imshow(window, frame);  // ends the kit's frame, then shows the picture
    } while (loop.next(frame));
    return loop.status();
}
