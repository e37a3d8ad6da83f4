// The kit's own declarations: globals, lookups, the layout stack, the middle layer of each
// component (tirn::internal) and the drawing routines (tirn::render). For the kit's units
// and its tests; programs that use the kit include <tirn/tirn.hpp> only.

#ifndef TIRN_INTERNAL_HPP
#define TIRN_INTERNAL_HPP

#include <tirn/tirn.hpp>

#include <map>
#include <string>

namespace tirn {
namespace internal {

//-----------------------------------------------------------------------------
// Contexts, input and errors
//-----------------------------------------------------------------------------

extern std::map<cv::String, tirn_context_t> gContexts;  // node-based: contexts never move
extern cv::String gDefaultContext;
extern cv::String gCurrentContext;
extern int gDelayWaitKey;
extern int gLastKeyPressed;

/// Sets the default and current window, the key delay, and the last key to -1.
void init(const cv::String& windowName, int delayWaitKey);

/// The context of `windowName`, or of the current, then the default window when the name is
/// empty; created on first use. Fatal (code 5) when no window can be named.
tirn_context_t* getContext(const cv::String& windowName = "");

/// The query table applied to one button record.
bool isMouseButton(tirn_mouse_btn_t& button, int query);

/// Clears all three flags of the record.
void resetMouseButton(tirn_mouse_btn_t& button);

/// Interaction of the current window's mouse with an area; see tirn::iarea().
int iarea(int x, int y, int w, int h);

/// Reports a misuse of the kit on standard output, waits for a key at most 100 s, and ends
/// the process with exit status 255. Codes: 1 end without begin, 2 update with a block open,
/// 3 no open block, 4 wrong end kind, 5 no window named, 6 bad mouse button,
/// 7 more than 100 nested blocks, 8 init with an empty list.
[[noreturn]] void error(int code, std::string message);

//-----------------------------------------------------------------------------
// Layout blocks
//-----------------------------------------------------------------------------

const int STACK_SIZE = 100;  // open rows and columns at once

extern tirn_block_t gStack[STACK_SIZE];
extern int gStackCount;  // index of the innermost open block; -1 when none is open
extern tirn_block_t gScreen;

/// Opens a block of `type` on `where` and pushes it.
void begin(int type, cv::Mat& where, int x, int y, int w, int h, int padding);

/// Closes the innermost block, checks its kind against `type` and reports its size outward.
void end(int type);

/// The innermost open block; fatal (code 3) when none is open.
tirn_block_t& topBlock();

/// Removes the innermost block and returns it (its slot stays intact until reused);
/// fatal (code 1) when none is open.
tirn_block_t& popBlock();

/// Raises the stack by one and returns the new, unfilled slot; fatal (code 7) when 100
/// blocks are already open.
tirn_block_t& pushBlock();

bool blockStackEmpty();

/// Advances `block` past a component of `size`: a row moves its pen right, a column down.
void updateLayoutFlow(tirn_block_t& block, cv::Size size);

/// Sets bounds, content, pen and spacing of the block to 0; target and kind stay.
void resetRenderingBuffer(tirn_block_t& block);

}  // namespace internal
}  // namespace tirn

#endif  // TIRN_INTERNAL_HPP
