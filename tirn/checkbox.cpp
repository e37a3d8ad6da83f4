// The check box: a box and its label that flip a caller-owned bool.

#include <opencv2/imgproc.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

bool checkbox(tirn_block_t& block, int x, int y, const cv::String& label, bool* state,
              unsigned int color) {
    const cv::Size labelSize = textSize(label, TEXT_SCALE);
    // The label belongs to the area: a release over it flips the box too.
    const cv::Size size(addClamped(labelSize.width, 21), 15);
    const int interaction = iarea(x, y, size.width, size.height);
    if (interaction == MOUSE_CLICKED) *state = !*state;

    cv::Rect box(x, y, 15, 15);
    render::checkbox(block, interaction, box);
    render::checkboxLabel(block, box, label, labelSize, color);
    if (*state) render::checkboxCheck(block, box);  // a flip shows in its own frame

    updateLayoutFlow(block, size);
    return *state;
}

}  // namespace internal

namespace render {

using internal::hexToScalar;

void checkbox(tirn_block_t& block, int state, cv::Rect& box) {
    const unsigned int border = state == MOUSE_OUTSIDE ? 0x636363 : 0x808080;
    rectangle(block, box, hexToScalar(border), 1, cv::LINE_8);
    shrink(box);
    rectangle(block, box, hexToScalar(0x171717), 1, cv::LINE_8);
    shrink(box);
    rectangle(block, box, hexToScalar(0x292929), cv::FILLED, cv::LINE_8);
}

void checkboxLabel(tirn_block_t& block, const cv::Rect& box, const cv::String& label,
                   const cv::Size& size, unsigned int color) {
    // Half the label's height, rounded up, below the well's middle: centred on the box.
    using internal::addClamped;
    cv::Point origin(
        addClamped(addClamped(box.x, box.width), 6),
        addClamped(addClamped(box.y, box.height / 2), size.height - size.height / 2 - 1));
    text(block, label, origin, internal::TEXT_SCALE, color);
}

void checkboxCheck(tirn_block_t& block, cv::Rect& box) {
    shrink(box);
    rectangle(block, box, hexToScalar(0x75BFFF), cv::FILLED, cv::LINE_8);
}

}  // namespace render

using namespace internal;

bool checkbox(cv::Mat& where, int x, int y, const cv::String& label, bool* state,
              unsigned int color) {
    return internal::checkbox(screenOn(where), x, y, label, state, color);
}

bool checkbox(cv::Mat&& where, int x, int y, const cv::String& label, bool* state,
              unsigned int color) {
    return checkbox(where, x, y, label, state, color);
}

bool checkbox(const cv::String& label, bool* state, unsigned int color) {
    tirn_block_t& block = topBlock();
    return internal::checkbox(block, block.pen.x, block.pen.y, label, state, color);
}

}  // namespace tirn
