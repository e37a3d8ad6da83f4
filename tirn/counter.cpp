// The counter: a value between a "-" and a "+" button, stepped in the caller's variable.

#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

// One click's change of the value by `sign` steps. An int stops at the ends of its range, as
// an integer trackbar does, instead of overflowing.
static int stepped(int value, int step, int sign) {
    return toIntClamped(static_cast<long double>(value) + static_cast<long double>(sign) * step);
}

static double stepped(double value, double step, int sign) {
    return sign > 0 ? value + step : value - step;
}

// `format` checked for one value of the counter's type, which `accepted` lists and `receives`
// tells: fatal (code 9) for any other, which snprintf would read past its one argument or as
// another type. nullptr takes `fallback`.
static const char* checkedFormat(const char* format, const char* const accepted[],
                                 const char* fallback, const char* receives) {
    if (format == nullptr) return fallback;
    if (findConversion(format, accepted) < 0) {
        error(9, "Invalid counter format \"" + std::string(format) + "\". " + receives +
                     " with optional flags, width and precision of at most 4 digits, and any "
                     "other text, %% for a percent sign.");
    }
    return format;
}

static const char* checkedFormat(const char* format, int) {
    static const char* const INT[] = {"d", "i", "o", "x", "X", "u", "c", nullptr};
    return checkedFormat(format, INT, "%d",
                         "An int counter's format receives one int: use exactly one %d, %i, %o, "
                         "%x, %X, %u or %c");
}

static const char* checkedFormat(const char* format, double) {
    static const char* const DOUBLE[] = {"f",  "F",  "e",  "E",  "g",  "G",  "a",  "A",    "lf",
                                         "lF", "le", "lE", "lg", "lG", "la", "lA", nullptr};
    return checkedFormat(format, DOUBLE, "%.2f",
                         "A double counter's format receives one double: use exactly one %f, "
                         "%e, %g or %a (or their upper-case forms)");
}

// The two buttons bracket the formatting of the value, so a click shows as follows
// (value 0, step 5):
//
//   click on   shown this frame   returned   shown next frame
//   "-"        -5                 -5         -5
//   "+"        0                  5          5
template <typename T>
static T stepCounter(tirn_block_t& block, int x, int y, T* value, T step, const char* format) {
    format = checkedFormat(format, T());  // before anything is drawn or changed
    const cv::Rect valueBox(addClamped(x, 22), y, 48, 22);
    // The buttons are parts of the counter: only the whole reports to the layout.
    if (button(block, x, y, 22, 22, "-", false)) *value = stepped(*value, step, -1);

    // snprintf cuts a longer text at the buffer's 1023 characters.
    std::snprintf(gBuffer, sizeof(gBuffer), format, *value);
    render::counter(block, valueBox, cv::String(gBuffer));

    if (button(block, addClamped(x, 70), y, 22, 22, "+", false)) *value = stepped(*value, step, 1);

    updateLayoutFlow(block, cv::Size(92, 22));
    return *value;
}

int counter(tirn_block_t& block, int x, int y, int* value, int step, const char* format) {
    return stepCounter(block, x, y, value, step, format);
}

double counter(tirn_block_t& block, int x, int y, double* value, double step, const char* format) {
    return stepCounter(block, x, y, value, step, format);
}

}  // namespace internal

namespace render {

using internal::hexToScalar;

void counter(tirn_block_t& block, const cv::Rect& box, const cv::String& value) {
    rectangle(block, box, hexToScalar(0x292929), cv::FILLED, cv::LINE_8);
    rectangle(block, box, hexToScalar(0x454545), 1, cv::LINE_8);
    const cv::Size size = internal::textSize(value, internal::TEXT_SCALE);
    using internal::addClamped;
    cv::Point origin(addClamped(addClamped(box.x, box.width / 2), -(size.width / 2)),
                     addClamped(addClamped(box.y, box.height / 2), size.height / 2));
    text(block, value, origin, internal::TEXT_SCALE, internal::TEXT_COLOR);
}

}  // namespace render

using namespace internal;

// Each public form in its int and its double kind, side by side.
int counter(cv::Mat& where, int x, int y, int* value, int step, const char* format) {
    return internal::counter(screenOn(where), x, y, value, step, format);
}

double counter(cv::Mat& where, int x, int y, double* value, double step, const char* format) {
    return internal::counter(screenOn(where), x, y, value, step, format);
}

int counter(cv::Mat&& where, int x, int y, int* value, int step, const char* format) {
    return counter(where, x, y, value, step, format);
}

double counter(cv::Mat&& where, int x, int y, double* value, double step, const char* format) {
    return counter(where, x, y, value, step, format);
}

// At the pen of the innermost open row or column.
template <typename T>
static T counterAtPen(T* value, T step, const char* format) {
    tirn_block_t& block = topBlock();
    return internal::counter(block, block.pen.x, block.pen.y, value, step, format);
}

int counter(int* value, int step, const char* format) {
    return counterAtPen(value, step, format);
}

double counter(double* value, double step, const char* format) {
    return counterAtPen(value, step, format);
}

}  // namespace tirn
