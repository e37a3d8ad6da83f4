// Layout blocks: the fixed stack of open rows and columns, the screen block of explicitly
// placed components, and the flow rule that moves a block's pen past each component; and the
// int geometry that every component computes with.

#include <algorithm>
#include <climits>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

// Keeps integer geometry inside the int range and lays out nested rows and columns. A begin call
// pushes a slot of gStack and gives it a target image, an origin and a spacing. Components then
// read the top block's pen, and updateLayoutFlow moves that pen and grows the content size after
// them. The matching end call pops the slot and reports its size to the parent as if it were one
// component, so begins and ends must pair in nesting order.
int addClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::min<long long>(std::max<long long>(sum, INT_MIN), INT_MAX));
}

int toIntClamped(long double value) {
    // Written as a negated test so that NaN, which fails every comparison, also ends here and
    // never reaches the cast.
    if (!(value > INT_MIN)) return INT_MIN;
    if (value >= INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

bool inArea(const cv::Rect& area, const cv::Point& point) {
    // Right and bottom edges are exclusive: x 10 with width 5 holds 10 to 14. An area of zero size
    // therefore holds no point, which is how an empty cover covers nothing.
    return area.x <= point.x && point.x < static_cast<long long>(area.x) + area.width &&
           area.y <= point.y && point.y < static_cast<long long>(area.y) + area.height;
}

cv::Rect intersect(const cv::Rect& area, const cv::Rect& frame) {
    const long long left = std::max(area.x, frame.x);
    const long long top = std::max(area.y, frame.y);
    const long long right = std::min(static_cast<long long>(area.x) + area.width,
                                     static_cast<long long>(frame.x) + frame.width);
    const long long bottom = std::min(static_cast<long long>(area.y) + area.height,
                                      static_cast<long long>(frame.y) + frame.height);
    // Areas that merely touch share no pixel: spans 0 to 10 and 10 to 20 give left = right = 10,
    // hence an empty rectangle. Past this test the differences are no larger than the input sizes,
    // so the casts lose nothing.
    if (left >= right || top >= bottom) return cv::Rect();
    return cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top));
}

tirn_block_t gStack[STACK_SIZE];
// Index of the innermost open block, not a count: -1 means none is open, and the depth is this
// plus one.
int gStackCount = -1;
tirn_block_t gScreen;

void begin(int type, cv::Mat& where, int x, int y, int w, int h, int padding) {
    tirn_block_t& block = pushBlock();
    // Assigning a cv::Mat copies the header and shares the pixels, so drawing into the block
    // reaches the caller's image.
    if (&where != &block.target) block.target = where;
    block.bounds = cv::Rect(x, y, w, h);
    block.content = cv::Rect(x, y, 0, 0);
    block.pen = cv::Point(x, y);
    block.spacing = padding;
    block.kind = type;
}

// The popped slot is still readable through the reference, since popping only lowers the index;
// the next push reuses it.
void end(int type) {
    tirn_block_t& closed = popBlock();
    closed.target.release();  // the caller's image is borrowed for the block's life only
    if (closed.kind != type) {
        error(4,
              "Calling wrong type of end*(). E.g. endColumn() instead of endRow(). Check if "
              "your begin*() calls are matched with their appropriate end*() calls.");
    }
    if (blockStackEmpty()) return;  // an outermost block reports to nobody

    // Each dimension independently: the size it was opened with, else what it holds.
    const int w = closed.bounds.width >= 0 ? closed.bounds.width : closed.content.width;
    const int h = closed.bounds.height >= 0 ? closed.bounds.height : closed.content.height;
    updateLayoutFlow(topBlock(), cv::Size(w, h));
}

tirn_block_t& topBlock() {
    if (blockStackEmpty()) {
        error(3,
              "You are using a function that should be enclosed by begin*() and end*(), but "
              "you probably forgot to call begin*().");
    }
    return gStack[gStackCount];
}

tirn_block_t& popBlock() {
    if (blockStackEmpty()) {
        error(1,
              "Mismatch in the number of begin*()/end*() calls. You are calling one more than "
              "the other.");
    }
    return gStack[gStackCount--];
}

tirn_block_t& pushBlock() {
    if (gStackCount + 1 >= STACK_SIZE) {
        error(7,
              "Too many nested begin*() calls: at most 100 rows and columns can be open at "
              "once. Check if every begin*() has an appropriate end*() call.");
    }
    return gStack[++gStackCount];
}

bool blockStackEmpty() {
    return gStackCount == -1;
}

// Advances along the block's own direction and keeps the largest size across it. A block of
// neither kind is left unchanged.
void updateLayoutFlow(tirn_block_t& block, cv::Size size) {
    // Summed wide, then stopped at the ends of the int range.
    if (block.kind == BLOCK_ROW) {
        const long double advance = static_cast<long double>(size.width) + block.spacing;
        block.pen.x = toIntClamped(block.pen.x + advance);
        block.content.width = toIntClamped(block.content.width + advance);
        block.content.height = std::max(block.content.height, size.height);
    } else if (block.kind == BLOCK_COLUMN) {
        const long double advance = static_cast<long double>(size.height) + block.spacing;
        block.pen.y = toIntClamped(block.pen.y + advance);
        block.content.height = toIntClamped(block.content.height + advance);
        block.content.width = std::max(block.content.width, size.width);
    }
}

// Leaves kind and target alone; resetBlocks releases the target itself.
void resetRenderingBuffer(tirn_block_t& block) {
    block.bounds = cv::Rect();
    block.content = cv::Rect();
    block.pen = cv::Point();
    block.spacing = 0;
}

}  // namespace internal

using namespace internal;

void beginRow(cv::Mat& where, int x, int y, int width, int height, int padding) {
    begin(BLOCK_ROW, where, x, y, width, height, padding);
}

void beginColumn(cv::Mat& where, int x, int y, int width, int height, int padding) {
    begin(BLOCK_COLUMN, where, x, y, width, height, padding);
}

void beginRow(cv::Mat&& where, int x, int y, int width, int height, int padding) {
    // A named rvalue reference is an lvalue, so this picks the cv::Mat& overload and does not
    // recurse.
    beginRow(where, x, y, width, height, padding);  // the block keeps a header of its own
}

void beginColumn(cv::Mat&& where, int x, int y, int width, int height, int padding) {
    beginColumn(where, x, y, width, height, padding);
}

void beginRow(int width, int height, int padding) {
    tirn_block_t& parent = topBlock();
    // The parent's pen stays put until the nested block ends, when end() advances it by the final
    // size.
    begin(BLOCK_ROW, parent.target, parent.pen.x, parent.pen.y, width, height, padding);
}

void beginColumn(int width, int height, int padding) {
    tirn_block_t& parent = topBlock();
    begin(BLOCK_COLUMN, parent.target, parent.pen.x, parent.pen.y, width, height, padding);
}

void resetBlocks() {
    // Every slot, popped ones too: none may keep a caller's image alive.
    for (tirn_block_t& block : gStack) block.target.release();
    gStackCount = -1;
    resetRenderingBuffer(gScreen);
    gScreen.target.release();
}

int openBlocks() {
    return gStackCount + 1;
}

int innermostBlock() {
    // Tests for an empty stack first, so asking with nothing open yields -1 without going through
    // topBlock's error.
    return blockStackEmpty() ? -1 : gStack[gStackCount].kind;
}

void endRow() {
    end(BLOCK_ROW);
}

void endColumn() {
    end(BLOCK_COLUMN);
}

void space(int value) {
    // The block's spacing is added too: space(20) in a row with padding 10 moves the pen by 30,
    // and makes the content at least 20 high.
    updateLayoutFlow(topBlock(), cv::Size(value, value));
}

}  // namespace tirn
