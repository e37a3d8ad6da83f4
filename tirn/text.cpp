// Plain and formatted text, and the text routines the other components share.

#include <tirn/internal.hpp>

#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace tirn {
namespace internal {

char gBuffer[BUFFER_SIZE];

void vformat(const char* fmt, va_list args) {
    // vsnprintf cuts the text to fit and always ends it with a NUL.
    std::vsnprintf(gBuffer, sizeof(gBuffer), fmt, args);
}

cv::Size textSize(const cv::String& text, double fontScale) {
    return cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, fontScale, 1, nullptr);
}

void text(tirn_block_t& block, int x, int y, const cv::String& text, double fontScale,
          unsigned int color, bool updateLayout) {
    const cv::Size size = textSize(text, fontScale);
    cv::Point baseline(x, addClamped(y, size.height));
    render::text(block, text, baseline, fontScale, color);
    if (updateLayout) updateLayoutFlow(block, cv::Size(size.width, addClamped(size.height, 1)));
}

}  // namespace internal

namespace render {

void text(tirn_block_t& block, const cv::String& text, cv::Point& position, double fontScale,
          unsigned int color) {
    cv::putText(block.target, text, position, cv::FONT_HERSHEY_SIMPLEX, fontScale,
                internal::hexToScalar(color), 1, cv::LINE_AA);
}

int putText(tirn_block_t& block, int state, cv::Scalar color, const std::string& text,
            const cv::Point& position) {
    // A held button's label shrinks a little.
    const double scale = state == MOUSE_PRESSED ? 0.39 : internal::TEXT_SCALE;
    if (text.empty()) return 0;
    cv::putText(block.target, text, position, cv::FONT_HERSHEY_SIMPLEX, scale, color, 1,
                cv::LINE_AA);
    return internal::textSize(text, scale).width;
}

int putTextCentered(tirn_block_t& block, const cv::Point& position, const std::string& text) {
    const double scale = 0.3;
    const int width = internal::textSize(text, scale).width;
    cv::putText(block.target, text,
                cv::Point(internal::addClamped(position.x, -(width / 2)), position.y),
                cv::FONT_HERSHEY_SIMPLEX, scale, internal::hexToScalar(internal::TEXT_COLOR), 1,
                cv::LINE_AA);
    return width;
}

}  // namespace render

using namespace internal;

void text(cv::Mat& where, int x, int y, const cv::String& text, double fontScale,
          unsigned int color) {
    internal::text(screenOn(where), x, y, text, fontScale, color, true);
}

void text(cv::Mat&& where, int x, int y, const cv::String& text, double fontScale,
          unsigned int color) {
    tirn::text(where, x, y, text, fontScale, color);
}

void text(const cv::String& text, double fontScale, unsigned int color) {
    tirn_block_t& block = topBlock();
    internal::text(block, block.pen.x, block.pen.y, text, fontScale, color, true);
}

// The forms on a given image; `args` is read once.
static void printfOn(cv::Mat& where, int x, int y, double fontScale, unsigned int color,
                     const char* fmt, va_list args) {
    vformat(fmt, args);
    internal::text(screenOn(where), x, y, gBuffer, fontScale, color, true);
}

void printf(cv::Mat& where, int x, int y, double fontScale, unsigned int color,
            const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, fontScale, color, fmt, args);
    va_end(args);
}

void printf(cv::Mat&& where, int x, int y, double fontScale, unsigned int color, const char* fmt,
            ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, fontScale, color, fmt, args);
    va_end(args);
}

void printf(cv::Mat& where, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, TEXT_SCALE, TEXT_COLOR, fmt, args);
    va_end(args);
}

void printf(cv::Mat&& where, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, TEXT_SCALE, TEXT_COLOR, fmt, args);
    va_end(args);
}

void printf(double fontScale, unsigned int color, const char* fmt, ...) {
    tirn_block_t& block = topBlock();  // before the values are formatted
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    internal::text(block, block.pen.x, block.pen.y, gBuffer, fontScale, color, true);
}

void printf(const char* fmt, ...) {
    tirn_block_t& block = topBlock();
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    internal::text(block, block.pen.x, block.pen.y, gBuffer, TEXT_SCALE, TEXT_COLOR, true);
}

}  // namespace tirn
