// The trackbar's options side by side: eight trackbars on one shared value, each drawn with
// other options. Drag any of them and all follow; the snapping one snaps to tens.

#include <tirn/example_loop.hpp>
#include <tirn/tirn.hpp>

namespace {

struct Look {
    const char* caption;
    int segments;
    unsigned int options;
};

// The order is the order on screen: entries 0 to 3 fill the left column from the top, 4 to 7 the
// right one.
const Look LOOKS[] = {
    {"no options, 1 segment", 1, 0},
    {"4 segments", 4, 0},
    {"4 segments, TRACKBAR_NO_SEGMENT_LABELS", 4, tirn::TRACKBAR_NO_SEGMENT_LABELS},
    {"4 segments, TRACKBAR_NO_MIN_MAX_LABELS", 4, tirn::TRACKBAR_NO_MIN_MAX_LABELS},
    {"TRACKBAR_NO_STEPS", 1, tirn::TRACKBAR_NO_STEPS},
    {"TRACKBAR_SNAP_TO_STEP, step 10", 1, tirn::TRACKBAR_SNAP_TO_STEP},
    {"TRACKBAR_NO_VALUE_LABEL", 1, tirn::TRACKBAR_NO_VALUE_LABEL},
    {"TRACKBAR_NO_SCALE", 1, tirn::TRACKBAR_NO_SCALE},
};
// Two columns of four must match the eight entries of LOOKS: the loops index the table by this
// number and do not look at its size.
const int PER_COLUMN = 4;

}  // namespace

int main(int argc, char** argv) {
    example::Loop loop(argc, argv, "The trackbar's options side by side, on one value.");
    const cv::String window = "Trackbar options";
    cv::Mat frame(324, 604, CV_8UC3);
    double value = 35;

    tirn::init(window, example::KEY_DELAY);
    do {
        frame = cv::Scalar(49, 52, 49);
        tirn::beginRow(frame, 12, 12, -1, -1, 20);
        for (int column = 0; column < 2; column++) {
            tirn::beginColumn(280, -1, 6);
            for (int i = column * PER_COLUMN; i < (column + 1) * PER_COLUMN; i++) {
                tirn::text(LOOKS[i].caption, 0.35, 0x9A9A9A);
                // All eight get the address of the same value. A drag changes it in the middle of
                // a pass, so trackbars drawn earlier in that pass show the new value only in the
                // next one. The step of 10 goes to each of them.
                tirn::trackbar(280, &value, 0.0, 100.0, LOOKS[i].segments, "%.0Lf",
                               LOOKS[i].options, 10.0);
                tirn::space(4);
            }
            tirn::endColumn();
        }
        tirn::endRow();
        tirn::imshow(window, frame);
    } while (loop.next(frame));
    return loop.status();
}
