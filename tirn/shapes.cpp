// Colours, windows, rectangles and images.

#include <tirn/internal.hpp>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>

namespace tirn {
namespace internal {

cv::Scalar hexToScalar(unsigned int color) {
    // The fourth value is what a four-channel image's alpha becomes where the kit draws:
    // opaque. The top byte is a rectangle fill's transparency, never a colour.
    return cv::Scalar(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

tirn_block_t& screenOn(cv::Mat& where) {
    if (&where != &gScreen.target) gScreen.target = where;
    return gScreen;
}

void window(tirn_block_t& block, int x, int y, int width, int height, const cv::String& title) {
    cv::Rect titleBar(x, y, width, 20);
    cv::Rect content(x, addClamped(y, 20), width, addClamped(height, -20));
    render::window(block, titleBar, content, title);
    updateLayoutFlow(block, cv::Size(width, height));
}

void rect(tirn_block_t& block, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor) {
    // A negative size grows the rectangle left of or above the given corner (INT_MIN's size
    // is taken as INT_MAX's, the largest an int holds).
    if (width < 0) {
        x = addClamped(x, width);
        width = -std::max(width, -INT_MAX);
    }
    if (height < 0) {
        y = addClamped(y, height);
        height = -std::max(height, -INT_MAX);
    }
    cv::Rect position(x, y, width, height);
    render::rect(block, position, borderColor, fillingColor);
    updateLayoutFlow(block, cv::Size(width, height));
}

void image(tirn_block_t& block, int x, int y, const cv::Mat& image) {
    cv::Rect position(x, y, image.cols, image.rows);
    render::image(block, position, image, "tirn::image");
    updateLayoutFlow(block, image.size());
}

}  // namespace internal

namespace render {

void rectangle(tirn_block_t& block, const cv::Rect& area, const cv::Scalar& color, int thickness,
               int lineType) {
    // Cut to the target grown by a few pixels: the edges that fall outside stay outside,
    // anti-aliasing included, and every pixel of the target is drawn as without the cut.
    const int margin = 4;
    const cv::Rect near(-margin, -margin, block.target.cols + 2 * margin,
                        block.target.rows + 2 * margin);
    cv::rectangle(block.target, internal::intersect(area, near), color, thickness, lineType);
}

void window(tirn_block_t& block, cv::Rect& titleBar, cv::Rect& content, const cv::String& title) {
    using internal::addClamped;
    using internal::hexToScalar;
    // OpenCV draws a cv::Rect only when its area is positive: a window 20 high or less
    // shows its title bar alone.
    rectangle(block, titleBar, hexToScalar(0x4A4A4A), 1, cv::LINE_8);
    shrink(titleBar);
    rectangle(block, titleBar, hexToScalar(0x212121), cv::FILLED, cv::LINE_8);
    internal::drawText(block.target, title,
                       cv::Point(addClamped(titleBar.x, 5), addClamped(titleBar.y, 12)),
                       internal::TEXT_SCALE, hexToScalar(internal::TEXT_COLOR));
    rectangle(block, content, hexToScalar(0x4A4A4A), 1, cv::LINE_8);
    shrink(content);
    rectangle(block, content, hexToScalar(0x313131), cv::FILLED, cv::LINE_8);
}

void rect(tirn_block_t& block, cv::Rect& position, unsigned int borderColor,
          unsigned int fillingColor) {
    const unsigned int transparency = fillingColor >> 24;
    const cv::Scalar fill = internal::hexToScalar(fillingColor);
    if (transparency == 0x00) {
        rectangle(block, position, fill, cv::FILLED, cv::LINE_AA);
    } else if (transparency != 0xFF) {
        // Blend only the visible part: fill x (1 - a) + picture x a.
        const double a = transparency / 255.0;
        const cv::Rect visible =
            internal::intersect(position, cv::Rect(0, 0, block.target.cols, block.target.rows));
        if (!visible.empty()) {
            const cv::Mat scratch(visible.size(), block.target.type(), fill);
            cv::Mat region = block.target(visible);
            cv::addWeighted(scratch, 1.0 - a, region, a, 0.0, region);
        }
    }
    rectangle(block, position, internal::hexToScalar(borderColor), 1, cv::LINE_AA);
}

// The colour conversion from a picture of `from` channels to one of `to`; -1 for none.
static int conversionCode(int from, int to) {
    static const int CODES[3][3] = {
        // Each row: from 1, 3 or 4 channels, to 1, 3 and 4.
        {-1, cv::COLOR_GRAY2BGR, cv::COLOR_GRAY2BGRA},  // from 1
        {cv::COLOR_BGR2GRAY, -1, cv::COLOR_BGR2BGRA},   // from 3
        {cv::COLOR_BGRA2GRAY, cv::COLOR_BGRA2BGR, -1},  // from 4
    };
    const auto index = [](int channels) { return channels == 1 ? 0 : channels == 3 ? 1 : 2; };
    const auto known = [](int channels) { return channels == 1 || channels == 3 || channels == 4; };
    return known(from) && known(to) ? CODES[index(from)][index(to)] : -1;
}

void image(tirn_block_t& block, cv::Rect& position, const cv::Mat& image, const char* call) {
    // OpenCV tests a region's right and bottom edges in int, which a position near the end of
    // the int range passes by overflowing: the region is tested wide first, raising OpenCV's
    // kind of exception.
    CV_Assert(position.x >= 0 && position.y >= 0 &&
              static_cast<long long>(position.x) + position.width <= block.target.cols &&
              static_cast<long long>(position.y) + position.height <= block.target.rows);
    // A const view has a fixed size and type: OpenCV refuses a copy that does not fit
    // instead of silently reallocating the view.
    const cv::Mat region = block.target(position);
    // OpenCV's copy of an empty image would empty its destination, which a view refuses.
    if (image.empty()) return;
    if (image.type() == region.type()) {
        image.copyTo(region);
        return;
    }
    const int depth = image.depth();
    const bool convertible = depth == region.depth() &&
                             (depth == CV_8U || depth == CV_16U || depth == CV_32F) &&
                             conversionCode(image.channels(), region.channels()) != -1;
    if (!convertible) {
        CV_Error(cv::Error::StsUnmatchedFormats,
                 std::string(call) + ": cannot paste a " + cv::typeToString(image.type()) +
                     " image into a " + cv::typeToString(region.type()) +
                     " one. The depths must be the same; images of 1, 3 or 4 channels are "
                     "converted to the target's channels.");
    }
    cv::cvtColor(image, region, conversionCode(image.channels(), region.channels()));
}

}  // namespace render

using namespace internal;

void window(cv::Mat& where, int x, int y, int width, int height, const cv::String& title) {
    internal::window(screenOn(where), x, y, width, height, title);
}

void window(cv::Mat&& where, int x, int y, int width, int height, const cv::String& title) {
    window(where, x, y, width, height, title);
}

void window(int width, int height, const cv::String& title) {
    tirn_block_t& block = topBlock();
    internal::window(block, block.pen.x, block.pen.y, width, height, title);
}

void rect(cv::Mat& where, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor) {
    internal::rect(screenOn(where), x, y, width, height, borderColor, fillingColor);
}

void rect(cv::Mat&& where, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor) {
    rect(where, x, y, width, height, borderColor, fillingColor);
}

void rect(int width, int height, unsigned int borderColor, unsigned int fillingColor) {
    tirn_block_t& block = topBlock();
    internal::rect(block, block.pen.x, block.pen.y, width, height, borderColor, fillingColor);
}

void image(cv::Mat& where, int x, int y, const cv::Mat& image) {
    internal::image(screenOn(where), x, y, image);
}

void image(cv::Mat&& where, int x, int y, const cv::Mat& image) {
    tirn::image(where, x, y, image);
}

void image(const cv::Mat& image) {
    tirn_block_t& block = topBlock();
    internal::image(block, block.pen.x, block.pen.y, image);
}

}  // namespace tirn
