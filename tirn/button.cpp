// Buttons and labels: text buttons with an '&' shortcut, and image buttons.

#include <cctype>
#include <opencv2/imgproc.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

tirn_label_t createLabel(const std::string& label) {
    tirn_label_t parsed;
    const size_t length = label.size();
    size_t i = 0;
    while (i < length) {
        if (label[i] == '&' && i < length - 1) {
            // Neither the marker nor its character is text; a later marker takes the key over,
            // so the earlier marked character is not drawn at all.
            parsed.hasKey = true;
            parsed.key = label[i + 1];
            i += 2;
        } else {
            (parsed.hasKey ? parsed.suffix : parsed.prefix) += label[i];
            i += 1;
        }
    }
    return parsed;
}

// The key of this frame matches the label's shortcut, in either case. Only character keys
// match: a special key's low byte can look like a letter.
static bool shortcutFired(const cv::String& label) {
    const int character = keyCharacter(gLastKeyPressed);
    if (character == -1) return false;
    const tirn_label_t parsed = createLabel(label);
    if (!parsed.hasKey) return false;
    const int key = std::tolower(static_cast<unsigned char>(parsed.key));
    return key == std::tolower(character);
}

// A click as a button under the cursor sees it, frame by frame (update() ends each frame and
// the events arrive in the key wait before the frame):
//
//   frame  events before it   state            face      label  returns
//   1      press              MOUSE_PRESSED    0x323232  0.39   false
//   2      -                  MOUSE_PRESSED    0x323232  0.39   false
//   3      release            MOUSE_CLICKED    0x323232  0.4    true
//   4      -                  MOUSE_HOVERING   0x525252  0.4    false
//
// A press elsewhere followed by a release over the button also gives MOUSE_CLICKED.
bool button(tirn_block_t& block, int x, int y, int width, int height, const cv::String& label,
            bool updateLayout) {
    const cv::Size labelSize = textSize(label, TEXT_SCALE);  // the '&' measured too
    const int state = iarea(x, y, width, height);
    // The shortcut leaves the look alone.
    const bool clicked = state == MOUSE_CLICKED || shortcutFired(label);

    cv::Rect face(x, y, width, height);
    render::button(block, state, face, label);
    render::buttonLabel(block, state, face, label, labelSize);

    if (updateLayout) updateLayoutFlow(block, cv::Size(width, height));
    return clicked;
}

bool button(tirn_block_t& block, int x, int y, const cv::String& label) {
    const cv::Size labelSize = textSize(label, TEXT_SCALE);
    return button(block, x, y, addClamped(labelSize.width, 30), addClamped(labelSize.height, 18),
                  label, true);
}

bool button(tirn_block_t& block, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed, bool updateLayout) {
    for (const cv::Mat* other : {&over, &pressed}) {
        if (other->size() != idle.size()) {
            CV_Error(cv::Error::StsUnmatchedSizes,
                     cv::format("tirn::button: the %s image is %d by %d pixels and the idle one "
                                "%d by %d. Give the three images of an image button one size.",
                                other == &over ? "over" : "pressed", other->cols, other->rows,
                                idle.cols, idle.rows));
        }
    }
    cv::Rect area(x, y, idle.cols, idle.rows);
    const int state = iarea(x, y, idle.cols, idle.rows);
    // The frame of the click keeps the pressed image, as a text button keeps its pressed face.
    const cv::Mat& shown = state == MOUSE_OUTSIDE ? idle : state == MOUSE_HOVERING ? over : pressed;

    render::image(block, area, shown, "tirn::button");

    if (updateLayout) updateLayoutFlow(block, idle.size());
    return state == MOUSE_CLICKED;
}

}  // namespace internal

namespace render {

using internal::hexToScalar;

void button(tirn_block_t& block, int state, cv::Rect& rect, const cv::String&) {
    const unsigned int face = state == MOUSE_OUTSIDE    ? 0x424242
                              : state == MOUSE_HOVERING ? 0x525252
                                                        : 0x323232;
    rectangle(block, rect, hexToScalar(0x292929), 1, cv::LINE_8);
    shrink(rect);
    rectangle(block, rect, hexToScalar(0x4A4A4A), 1, cv::LINE_8);
    shrink(rect);
    rectangle(block, rect, hexToScalar(face), cv::FILLED, cv::LINE_8);
}

void buttonLabel(tirn_block_t& block, int state, cv::Rect face, const cv::String& label,
                 const cv::Size& size) {
    // Placed by the whole label at 0.4: the '&' counts, and a pressed label (drawn at 0.39)
    // keeps its place.
    using internal::addClamped;
    const cv::Point origin(addClamped(addClamped(face.x, face.width / 2), -(size.width / 2)),
                           addClamped(addClamped(face.y, face.height / 2), size.height / 2));
    const cv::Scalar color = hexToScalar(internal::TEXT_COLOR);
    const tirn_label_t parsed = internal::createLabel(label);
    if (!parsed.hasKey) {
        putText(block, state, color, label, origin);
        return;
    }
    const cv::Point keyOrigin(
        addClamped(origin.x, putText(block, state, color, parsed.prefix, origin)), origin.y);
    const int keyWidth = putText(block, state, color, std::string(1, parsed.key), keyOrigin);
    const int keyEnd = addClamped(keyOrigin.x, keyWidth);
    putText(block, state, color, parsed.suffix, cv::Point(keyEnd, origin.y));
    const int underline = addClamped(origin.y, 3);
    cv::line(block.target, cv::Point(keyOrigin.x, underline), cv::Point(keyEnd, underline), color,
             1, cv::LINE_AA);
}

}  // namespace render

using namespace internal;

bool button(cv::Mat& where, int x, int y, const cv::String& label) {
    return internal::button(screenOn(where), x, y, label);
}

bool button(cv::Mat& where, int x, int y, int width, int height, const cv::String& label) {
    return internal::button(screenOn(where), x, y, width, height, label, true);
}

bool button(cv::Mat& where, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed) {
    return internal::button(screenOn(where), x, y, idle, over, pressed, true);
}

bool button(cv::Mat&& where, int x, int y, const cv::String& label) {
    return button(where, x, y, label);
}

bool button(cv::Mat&& where, int x, int y, int width, int height, const cv::String& label) {
    return button(where, x, y, width, height, label);
}

bool button(cv::Mat&& where, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed) {
    return button(where, x, y, idle, over, pressed);
}

bool button(const cv::String& label) {
    tirn_block_t& block = topBlock();
    return internal::button(block, block.pen.x, block.pen.y, label);
}

bool button(int width, int height, const cv::String& label) {
    tirn_block_t& block = topBlock();
    return internal::button(block, block.pen.x, block.pen.y, width, height, label, true);
}

bool button(const cv::Mat& idle, const cv::Mat& over, const cv::Mat& pressed) {
    tirn_block_t& block = topBlock();
    return internal::button(block, block.pen.x, block.pen.y, idle, over, pressed, true);
}

}  // namespace tirn
