// The kit's own declarations: globals, lookups, the layout stack, the middle layer of each
// component (tirn::internal) and the drawing routines (tirn::render). For the kit's units
// and its tests; programs that use the kit include <tirn/tirn.hpp> only.

#ifndef TIRN_INTERNAL_HPP
#define TIRN_INTERNAL_HPP

#include <cstdarg>
#include <map>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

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

/// Whether the window system has a window of that name. Needs a display.
bool windowExists(const cv::String& windowName);

/// The context of `windowName`, or of the current, then the default window when the name is
/// empty; created on first use. Fatal (code 5) when no window can be named.
tirn_context_t* getContext(const cv::String& windowName = "");

/// The query table applied to one button record.
bool isMouseButton(const tirn_mouse_btn_t& button, int query);

/// `record` as seen under the context's cover (see tirn::cover()): a press begun on it is
/// neither pressed nor held, a release on it not released.
tirn_mouse_btn_t seenButton(const tirn_context_t& context, const tirn_mouse_btn_t& record);

/// Whether the context's cursor lies on its cover: then no component is hovered or pressed.
bool cursorCovered(const tirn_context_t& context);

/// Clears all three flags of the record.
void resetMouseButton(tirn_mouse_btn_t& button);

/// Interaction of the current window's mouse with an area; see tirn::iarea().
int iarea(int x, int y, int w, int h);

/// Whether the control in `area` may take the window's press: with press ownership on, only
/// one begun in the area.
bool ownsPress(const tirn_context_t& context, const cv::Rect& area);

/// The character of a cv::waitKeyEx code (0 to 255), or -1 for any other key: special keys
/// come as larger codes whose low byte may look like a letter (Left is 0xFF51 on X11).
int keyCharacter(int key);

/// The handler setFatalHandler() set; nullptr for the default.
extern FatalHandler gFatalHandler;

/// Reports a misuse (the codes are listed atop tirn.hpp): with a handler set, closes every
/// block and calls it (it may throw); then, or without one, writes the line, waits for a key
/// at most 100 s and exits with status 255.
[[noreturn]] void error(int code, std::string message);

/// Fatal (code 10) when no window can be opened, where the window library would end the
/// process. A display found once stays.
void requireDisplay();

//-----------------------------------------------------------------------------
// Geometry in int without overflow: whatever passes an end of the int range stops there,
// far outside every image.
//-----------------------------------------------------------------------------

/// a + b, stopped at INT_MIN and INT_MAX.
int addClamped(int a, int b);

/// `value` truncated toward zero, stopped at INT_MIN and INT_MAX (a NaN gives INT_MIN).
int toIntClamped(long double value);

/// Whether `point` lies in `area`, left and top edges inside, right and bottom edges outside.
bool inArea(const cv::Rect& area, const cv::Point& point);

/// The part of `area` inside `frame`; (0, 0, 0, 0) when none is.
cv::Rect intersect(const cv::Rect& area, const cv::Rect& frame);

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

/// Removes the innermost block and returns its slot, intact until reused; fatal (code 1)
/// when none is open.
tirn_block_t& popBlock();

/// Raises the stack by one and returns the new slot, unfilled; fatal (code 7) past 100.
tirn_block_t& pushBlock();

bool blockStackEmpty();

/// Advances `block` past a component of `size`: a row moves its pen right, a column down.
void updateLayoutFlow(tirn_block_t& block, cv::Size size);

/// Sets bounds, content, pen and spacing of the block to 0; target and kind stay.
void resetRenderingBuffer(tirn_block_t& block);

/// Points the screen block, through which components given an image draw, at `where`, and
/// returns it.
tirn_block_t& screenOn(cv::Mat& where);

//-----------------------------------------------------------------------------
// Windows, rectangles, images and colours
//-----------------------------------------------------------------------------

/// 0xAARRGGBB to (blue, green, red, 255): opaque in a four-channel image's alpha, whatever AA.
cv::Scalar hexToScalar(unsigned int color);

void window(tirn_block_t& block, int x, int y, int width, int height, const cv::String& title);
void rect(tirn_block_t& block, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor);
void image(tirn_block_t& block, int x, int y, const cv::Mat& image);

//-----------------------------------------------------------------------------
// Text
//-----------------------------------------------------------------------------

const int BUFFER_SIZE = 1024;
const double TEXT_SCALE = 0.4;             // the kit's default text scale
const unsigned int TEXT_COLOR = 0xCECECE;  // the kit's default text colour

/// The one formatting buffer of the kit: printf forms, counters and trackbar labels.
extern char gBuffer[BUFFER_SIZE];

/// The index in `format` of its one conversion's length and letter, which must be one of
/// `accepted` (a list ended by nullptr, such as "Lf" or "d"), after optional flags "-+ #0",
/// width and precision of up to 4 digits each (no '*'); the rest is text and "%%". -1 for
/// any other format, nullptr included: a format checked so can be handed one argument of the
/// accepted type only.
long findConversion(const char* format, const char* const accepted[]);

/// Formats into gBuffer, cut at BUFFER_SIZE - 1 characters.
void vformat(const char* fmt, va_list args);

/// Width of `text` in the kit's font at `fontScale`, and its height above the baseline (with
/// a TrueType font, that of an accented capital, for every text).
cv::Size textSize(const cv::String& text, double fontScale);

/// Draws `text` with its baseline's left end at `origin`, anti-aliased: in the font of
/// tirn::setFont(), of fontHeight(fontScale) pixels, or else in the Hershey font.
void drawText(cv::Mat& target, const cv::String& text, const cv::Point& origin, double fontScale,
              const cv::Scalar& color);

/// Whether a TrueType font is set.
bool fontSet();

/// A count that every setFont() raises: what was measured with another font is stale.
int fontGeneration();

/// The TrueType font's height in pixels for a Hershey `fontScale`.
int fontHeight(double fontScale);

/// Draws `text` with its box's top-left corner at (x, y); reports (width, height + 1) when
/// `updateLayout`.
void text(tirn_block_t& block, int x, int y, const cv::String& text, double fontScale,
          unsigned int color, bool updateLayout);

//-----------------------------------------------------------------------------
// Buttons
//-----------------------------------------------------------------------------

/// Splits a button label at its '&' marker: the marked character becomes the key, the text
/// before and after it the prefix and suffix. A later marker takes over the key.
tirn_label_t createLabel(const std::string& label);

/// A text button; reports its size when `updateLayout`. Returns whether it was clicked or its
/// shortcut key was read.
bool button(tirn_block_t& block, int x, int y, int width, int height, const cv::String& label,
            bool updateLayout);

/// A text button of the label's automatic size (width + 30, height + 18); reports its size.
bool button(tirn_block_t& block, int x, int y, const cv::String& label);

/// An image button of the idle image's size, reported when `updateLayout`; whether clicked.
bool button(tirn_block_t& block, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed, bool updateLayout);

//-----------------------------------------------------------------------------
// Checkbox and counter
//-----------------------------------------------------------------------------

/// A 15 by 15 box and its label; a release over either flips `state`. Reports
/// (label width + 21, 15) and returns the new value.
bool checkbox(tirn_block_t& block, int x, int y, const cv::String& label, bool* state,
              unsigned int color);

/// "-" button, value box, "+" button, 92 by 22 in all; each click steps `value` once.
int counter(tirn_block_t& block, int x, int y, int* value, int step, const char* format);

/// The same for a double.
double counter(tirn_block_t& block, int x, int y, double* value, double step, const char* format);

//-----------------------------------------------------------------------------
// Sparkline
//-----------------------------------------------------------------------------

/// The chart of `values` in (x, y, width, height), or its message for fewer than two values
/// drawn as text at (x, y); reports (width, height).
void sparkline(tirn_block_t& block, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color);

/// Smallest and largest of the finite values; both the first value when none is finite.
/// `values` holds at least one value.
void findMinMax(const std::vector<double>& values, double* min, double* max);

//-----------------------------------------------------------------------------
// Trackbar (TrackbarParams and trackbar() are in trackbar.hpp, for the template)
//-----------------------------------------------------------------------------

const int TRACKBAR_HEIGHT = 45;
const int TRACKBAR_MARGIN = 14;  // at each end, outside the range

/// Whether the two bit sets share a bit.
bool bitsetHas(unsigned int set, unsigned int bits);

}  // namespace internal

namespace render {

/// Shrinks `rect` by one pixel on every side: the next ring inward of a framed component.
inline void shrink(cv::Rect& rect) {
    rect.x = internal::addClamped(rect.x, 1);
    rect.y = internal::addClamped(rect.y, 1);
    rect.width = internal::addClamped(rect.width, -2);
    rect.height = internal::addClamped(rect.height, -2);
}

/// OpenCV's rectangle of `area`, outlined or filled, drawn over its part near the target
/// only: OpenCV takes seconds over rectangles a billion pixels wide, or wraps round the int
/// range. Every rectangle of the kit is drawn with it.
void rectangle(tirn_block_t& block, const cv::Rect& area, const cv::Scalar& color, int thickness,
               int lineType);

/// Outlines and fills the title bar and the body, and writes the title. Both rectangles are
/// left shrunk by one pixel on every side.
void window(tirn_block_t& block, cv::Rect& titleBar, cv::Rect& content, const cv::String& title);

/// Fills (opaque, translucent or not at all, by the fill's top byte), then outlines.
void rect(tirn_block_t& block, cv::Rect& position, unsigned int borderColor,
          unsigned int fillingColor);

/// Copies `image` into the region `position` of the block's image, converted to its channels
/// when both have 1, 3 or 4 channels of one depth; raises a cv::Exception that names `call`
/// and both types for any other difference.
void image(tirn_block_t& block, cv::Rect& position, const cv::Mat& image, const char* call);

/// Writes `text` with its baseline's left end at `position`.
void text(tirn_block_t& block, const cv::String& text, cv::Point& position, double fontScale,
          unsigned int color);

/// Writes a button label at `position` (baseline's left end): scale 0.39 while
/// MOUSE_PRESSED, else 0.4. Returns the drawn width; 0 for an empty text.
int putText(tirn_block_t& block, int state, cv::Scalar color, const std::string& text,
            const cv::Point& position);

/// Writes `text` at scale 0.3 in 0xCECECE, centred on position.x with its baseline at
/// position.y. Returns its width.
int putTextCentered(tirn_block_t& block, const cv::Point& position, const std::string& text);

//-----------------------------------------------------------------------------
// Buttons
//-----------------------------------------------------------------------------

/// Draws the outer and inner frames and the face in the state's grey (0x424242 outside,
/// 0x525252 hovering, 0x323232 pressed or clicked); leaves `rect` as the face rectangle.
/// The label plays no part.
void button(tirn_block_t& block, int state, cv::Rect& rect, const cv::String& label);

/// Writes the label centred on `face` by `size`, the whole label's size at 0.4, with its
/// shortcut character underlined.
void buttonLabel(tirn_block_t& block, int state, cv::Rect face, const cv::String& label,
                 const cv::Size& size);

//-----------------------------------------------------------------------------
// Checkbox and counter
//-----------------------------------------------------------------------------

/// Draws the empty box: outer border (0x636363 when MOUSE_OUTSIDE, else 0x808080), inner
/// border and well. Leaves `box` as the well, 2 pixels in on every side.
void checkbox(tirn_block_t& block, int state, cv::Rect& box);

/// Writes the label 6 pixels right of the well `box`, centred on it by the label's `size`.
void checkboxLabel(tirn_block_t& block, const cv::Rect& box, const cv::String& label,
                   const cv::Size& size, unsigned int color);

/// Fills the check mark 1 pixel inside the well `box`, and leaves `box` as the mark.
void checkboxCheck(tirn_block_t& block, cv::Rect& box);

/// Draws the value box and writes `value` centred in it.
void counter(tirn_block_t& block, const cv::Rect& box, const cv::String& value);

//-----------------------------------------------------------------------------
// Sparkline and trackbar
//-----------------------------------------------------------------------------

/// Draws the segments of a chart of at least two values scaled from `smallest` to `largest`
/// in `position`; a value outside them stays on the nearer edge's row.
void sparkline(tirn_block_t& block, const std::vector<double>& values, const cv::Rect& position,
               double smallest, double largest, unsigned int color);

// The trackbar's picture, for its rectangle `rect` and the inner rectangle `inner` (14 pixels
// in from each end) that carries the range. `state` matters only as MOUSE_HOVERING.

/// The whole trackbar: bar, step ticks, segment marks, handle last. Draws nothing when the
/// rectangle is 28 pixels wide or less.
void trackbar(tirn_block_t& block, int state, const cv::Rect& rect, double value,
              const internal::TrackbarParams& params);

/// The bar with its groove.
void trackbarPath(tirn_block_t& block, int state, const cv::Rect& rect, double value,
                  const internal::TrackbarParams& params, const cv::Rect& inner);

/// The small ticks, a twentieth of the range apart, or `step` apart when snapping; one on
/// every column of the range when that would put them one column apart or closer.
void trackbarSteps(tirn_block_t& block, int state, const cv::Rect& rect, double value,
                   const internal::TrackbarParams& params, const cv::Rect& inner);

/// The end marks at min and max and the run of segment marks between them.
void trackbarSegments(tirn_block_t& block, int state, const cv::Rect& rect, double value,
                      const internal::TrackbarParams& params, const cv::Rect& inner);

/// One segment mark at `value`, with its text above it when `showLabel`.
void trackbarSegmentLabel(tirn_block_t& block, const cv::Rect& rect,
                          const internal::TrackbarParams& params, long double value,
                          const cv::Rect& inner, bool showLabel);

/// The handle at `value` and, unless TRACKBAR_NO_VALUE_LABEL, the value under it.
void trackbarHandle(tirn_block_t& block, int state, const cv::Rect& rect, double value,
                    const internal::TrackbarParams& params, const cv::Rect& inner);

}  // namespace render
}  // namespace tirn

#endif  // TIRN_INTERNAL_HPP
