// tirn: an immediate-mode UI kit that draws its controls straight into OpenCV images.
//
// Every component is one call per frame: it draws itself into a cv::Mat and answers what
// the user did with it. The kit keeps no state between frames but the mouse state of each
// watched window and its fixed globals (the block stack, the screen block, the text buffer).
//
//     cv::Mat frame(300, 400, CV_8UC3);
//     tirn::init("demo");
//     while (cv::waitKey(20) != 27) {
//         frame = cv::Scalar(49, 52, 49);
//         tirn::beginColumn(frame, 10, 10, -1, -1, 5);
//         ...components...
//         tirn::endColumn();
//         tirn::imshow("demo", frame);
//     }
//
// Misuse of the kit (unbalanced begin/end calls, a query before init, a bad button code)
// is fatal: one line "[TIRN] Fatal error (code N): ..." on standard output, a key wait of
// at most 100 s so that an open window stays visible, then exit status 255.

#ifndef TIRN_TIRN_HPP
#define TIRN_TIRN_HPP

#include <opencv2/core.hpp>

#include <cstddef>
#include <string>
#include <vector>

/// The kit's version; CHANGELOG.md says what each one brought.
#define TIRN_VERSION_MAJOR 1
#define TIRN_VERSION_MINOR 0
#define TIRN_VERSION_PATCH 0
#define TIRN_VERSION "1.0.0"

namespace tirn {

//-----------------------------------------------------------------------------
// Records and constants
//-----------------------------------------------------------------------------

/// State of one mouse button, or of all three together.
struct tirn_mouse_btn_t {
    bool upThisFrame;    ///< a release arrived since the last update()
    bool downThisFrame;  ///< a press arrived since the last update()
    bool held;           ///< pressed and not yet released
};

/// Mouse state of one window.
struct tirn_mouse_t {
    tirn_mouse_btn_t byButton[3];  ///< indexed by LEFT_BUTTON, MIDDLE_BUTTON, RIGHT_BUTTON
    tirn_mouse_btn_t combined;     ///< set by every press and release of any button
    cv::Point cursor;              ///< position of the last mouse event, in picture pixels
};

/// One watched window: its name and its mouse state.
struct tirn_context_t {
    cv::String window;  ///< set by watch(); empty for a context a lookup created
    tirn_mouse_t mouseState;
};

/// A row or column of the layout, or the screen block of explicitly placed components.
struct tirn_block_t {
    cv::Mat target;     ///< image the block's components draw into (shares the caller's pixels)
    cv::Rect bounds;    ///< as opened; a negative width or height takes the content's size
    cv::Rect content;   ///< origin, and the extent placed so far including trailing spacing
    cv::Point pen;      ///< where the next component's top-left corner goes
    int spacing = 0;    ///< pixels after each component, in the direction of flow
    int kind = 0;       ///< BLOCK_ROW or BLOCK_COLUMN
};

/// A button label split at its '&' shortcut marker: "&Quit" gives key 'Q', prefix "" and
/// suffix "uit".
struct tirn_label_t {
    bool hasKey = false;  ///< the label marks a shortcut character
    char key = 0;         ///< the marked character; 0 without one
    std::string prefix;   ///< the text before the marker
    std::string suffix;   ///< the text after the marked character
};

/// Mouse button codes.
const int LEFT_BUTTON = 0;
const int MIDDLE_BUTTON = 1;
const int RIGHT_BUTTON = 2;

/// Mouse query codes (mouse()) and interaction codes (iarea()).
const int MOUSE_PRESSED = 2;   ///< query: pressed this frame; iarea: inside with a button held
const int MOUSE_CLICKED = 3;   ///< query: released this frame; iarea: inside, released this frame
const int MOUSE_HOVERING = 4;  ///< query: always false; iarea: inside, nothing else
const int MOUSE_OUTSIDE = 5;   ///< query: always false; iarea: outside the area
const int MOUSE_RELEASED = 6;  ///< query: released this frame (same as MOUSE_CLICKED)
const int MOUSE_HELD = 7;      ///< query: held now

/// Block kinds.
const int BLOCK_ROW = 0;     ///< components flow left to right
const int BLOCK_COLUMN = 1;  ///< components flow top to bottom

//-----------------------------------------------------------------------------
// Set-up and frames
// - Call init() once before any query without a window name.
// - End every frame with update() (or imshow()); every begin*() needs its end*() before it.
//-----------------------------------------------------------------------------

/// Makes `windowName` the default and current window, sets the key delay of update(),
/// and watches the window (creating it with cv::namedWindow when `createNamedWindow`).
void init(const cv::String& windowName, int delayWaitKey = -1, bool createNamedWindow = true);

/// As above for a list of at least one window: the first becomes the default and current
/// window, all of them are watched. An empty list is fatal (code 8).
void init(const cv::String windowNames[], size_t numWindows, int delayWaitKey = -1,
          bool createNamedWindow = true);

/// Gives `windowName` a fresh context (all flags false, cursor (0, 0)) and attaches the
/// kit's mouse handler to the window; creates the window first when `createNamedWindow`.
void watch(const cv::String& windowName, bool createNamedWindow = true);

/// Makes `windowName` the window that queries without a name refer to.
void context(const cv::String& windowName);

/// Ends the frame of `windowName`: clears the per-frame mouse flags, clears the screen
/// block, waits for a key when the delay is positive. Fatal (code 2) with a block open.
void update(const cv::String& windowName = "");

/// update(windowName), then cv::imshow(windowName, image).
void imshow(const cv::String& windowName, cv::InputArray image);

/// Key code of the last key wait of update(); -1 when none came (and after init()).
int lastKeyPressed();

//-----------------------------------------------------------------------------
// Mouse
// - An empty window name means the current window. Flags last until the next update().
//-----------------------------------------------------------------------------

/// Cursor position in the window, in picture pixels.
cv::Point mouse(const cv::String& windowName = "");

/// Query code (MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_RELEASED, MOUSE_HELD) on all buttons.
bool mouse(const cv::String& windowName, int queryType);

/// Query code on all buttons of the current window.
bool mouse(int queryType);

/// Query code on one button; a button outside 0..2 is fatal (code 6).
bool mouse(const cv::String& windowName, int button, int queryType);

/// Query code on one button of the current window.
bool mouse(int button, int queryType);

/// Interaction of the current window's mouse with the area (x, y, width, height), left and
/// top edges inside, right and bottom edges outside: MOUSE_CLICKED, MOUSE_PRESSED,
/// MOUSE_HOVERING or MOUSE_OUTSIDE.
int iarea(int x, int y, int width, int height);

/// The kit's mouse callback; the user data is the tirn_context_t that watch() registered.
void handleMouse(int event, int x, int y, int flags, void* param);

//-----------------------------------------------------------------------------
// Layout
// - Rows flow left to right, columns top to bottom; they nest, at most 100 deep.
// - A width or height of -1 takes the block's size from its content.
// - Every component and call below without a target image needs an open block (code 3).
//-----------------------------------------------------------------------------

/// Opens a row at (x, y) on `where`, `padding` pixels after each component.
void beginRow(cv::Mat& where, int x, int y, int width = -1, int height = -1, int padding = 0);

/// Opens a column at (x, y) on `where`, `padding` pixels after each component.
void beginColumn(cv::Mat& where, int x, int y, int width = -1, int height = -1,
                 int padding = 0);

/// Opens a row at the pen of the current block, on its image.
void beginRow(int width = -1, int height = -1, int padding = 0);

/// Opens a column at the pen of the current block, on its image.
void beginColumn(int width = -1, int height = -1, int padding = 0);

/// Closes the innermost block, which must be a row (code 4), and reports its size outward.
void endRow();

/// Closes the innermost block, which must be a column (code 4), and reports its size outward.
void endColumn();

/// Leaves `value` pixels of empty space in the current block, as a square component would.
void space(int value);

//-----------------------------------------------------------------------------
// Windows, rectangles, images and colours
// - Colours are 0xAARRGGBB. AA is a transparency for a rectangle's fill only
//   (0x00 opaque, 0xFF no fill); colours written 0xRRGGBB draw opaque everywhere.
// - Each component comes in two forms: on a given image at (x, y), or at the pen of the
//   innermost open row or column, which it then advances by its size.
//-----------------------------------------------------------------------------

/// A panel with a 20-pixel title bar and a body below it; a height of 20 or less draws the
/// title bar only. Reports (width, height).
void window(cv::Mat& where, int x, int y, int width, int height, const cv::String& title);

/// A window at the pen of the current block.
void window(int width, int height, const cv::String& title);

/// A rectangle outlined in `borderColor` and filled with `fillingColor`, whose top byte is
/// its transparency. A negative width or height extends it left of or above (x, y).
/// Reports the size without signs.
void rect(cv::Mat& where, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor);

/// A rectangle at the pen of the current block.
void rect(int width, int height, unsigned int borderColor, unsigned int fillingColor);

/// Copies `image` one to one into `where` at (x, y). It must lie wholly inside and have
/// the same type, else OpenCV raises its exception. Reports the image's size.
void image(cv::Mat& where, int x, int y, cv::Mat& image);

/// An image at the pen of the current block.
void image(cv::Mat& image);

//-----------------------------------------------------------------------------
// Text
// - Simplex Hershey font, thickness 1, anti-aliased; default scale 0.4, colour 0xCECECE.
// - (x, y) is the top-left corner of the text above its baseline.
// - A text reports its measured width and its height above the baseline plus 1.
// - Formatted texts longer than 1023 characters are cut there.
//-----------------------------------------------------------------------------

/// Writes `text` into `where` at (x, y).
void text(cv::Mat& where, int x, int y, const cv::String& text, double fontScale = 0.4,
          unsigned int color = 0xCECECE);

/// Writes `text` at the pen of the current block.
void text(const cv::String& text, double fontScale = 0.4, unsigned int color = 0xCECECE);

/// Writes a printf-formatted text into `where` at (x, y).
void printf(cv::Mat& where, int x, int y, double fontScale, unsigned int color,
            const char* fmt, ...) CV_FORMAT_PRINTF(6, 7);

/// Writes a printf-formatted text into `where` at (x, y), at scale 0.4 in 0xCECECE.
void printf(cv::Mat& where, int x, int y, const char* fmt, ...) CV_FORMAT_PRINTF(4, 5);

/// Writes a printf-formatted text at the pen of the current block.
void printf(double fontScale, unsigned int color, const char* fmt, ...) CV_FORMAT_PRINTF(3, 4);

/// Writes a printf-formatted text at the pen of the current block, at scale 0.4 in 0xCECECE.
void printf(const char* fmt, ...) CV_FORMAT_PRINTF(1, 2);

//-----------------------------------------------------------------------------
// Buttons
// - A click is the release of any mouse button over the button, wherever the press began.
//   Every button under the cursor sees the release until the next update().
// - A '&' in a text label marks the next character as the button's shortcut: it is drawn
//   underlined, and the button also fires when update() read that key, in either case.
//   "&&" marks '&' itself; a '&' at the end is plain text.
// - Automatic size: the whole label's width + 30 by its height + 18, the '&' measured too.
// - Image buttons draw the idle, hover or pressed image (pressed also in the frame of the
//   click) and have no shortcut; the three images share the idle image's size and type.
//-----------------------------------------------------------------------------

/// A text button in `where` at (x, y), of the label's automatic size. Returns whether it was
/// clicked or its shortcut key was read.
bool button(cv::Mat& where, int x, int y, const cv::String& label);

/// A text button in `where` at (x, y), `width` by `height`.
bool button(cv::Mat& where, int x, int y, int width, int height, const cv::String& label);

/// An image button in `where` at (x, y), of the idle image's size. Returns whether it was
/// clicked.
bool button(cv::Mat& where, int x, int y, cv::Mat& idle, cv::Mat& over, cv::Mat& pressed);

/// A text button at the pen of the current block, of the label's automatic size.
bool button(const cv::String& label);

/// A text button at the pen of the current block, `width` by `height`.
bool button(int width, int height, const cv::String& label);

/// An image button at the pen of the current block.
bool button(cv::Mat& idle, cv::Mat& over, cv::Mat& pressed);

//-----------------------------------------------------------------------------
// Checkbox and counter
// - Both change the caller's variable in place and return its new value.
// - A checkbox is a 15 by 15 box with its label 6 pixels to the right; a release of any
//   mouse button over the box or the label flips it. Reports (label width + 21, 15).
// - A counter is a "-" button, the value box and a "+" button, 92 by 22. A click on "-"
//   shows in the same frame, a click on "+" in the next; the value returned holds both.
//   The value is not limited, and a formatted value longer than 1023 characters is cut.
//-----------------------------------------------------------------------------

/// A checkbox in `where` at (x, y) that flips `*state`; `color` (0xRRGGBB) is the label's.
bool checkbox(cv::Mat& where, int x, int y, const cv::String& label, bool* state,
              unsigned int color = 0xCECECE);

/// A checkbox at the pen of the current block.
bool checkbox(const cv::String& label, bool* state, unsigned int color = 0xCECECE);

/// A counter in `where` at (x, y) that steps `*value` by `step`, shown with the printf
/// `format` (one int conversion).
int counter(cv::Mat& where, int x, int y, int* value, int step = 1, const char* format = "%d");

/// An int counter at the pen of the current block.
int counter(int* value, int step = 1, const char* format = "%d");

/// A counter in `where` at (x, y) that steps `*value` by `step`, shown with the printf
/// `format` (one double conversion).
double counter(cv::Mat& where, int x, int y, double* value, double step = 0.5,
               const char* format = "%.2f");

/// A double counter at the pen of the current block.
double counter(double* value, double step = 0.5, const char* format = "%.2f");
// Sparkline
// - The values are spread evenly from the left edge, one rectangle width / count apart; the
//   largest touches the top row, the smallest lies 5 pixels above the bottom edge.
// - No value draws "No data.", one value "Insufficient data points.", as text at (x, y).
// - All values equal (a zero range): a level line halfway between those two rows.
// - Values that are not finite play no part in the scale, and the segments that touch them
//   are left out; the others keep their places.
// - Reports (width, height) whatever it draws.
//-----------------------------------------------------------------------------

/// Draws a line chart of `values` in the rectangle (x, y, width, height) of `where`.
void sparkline(cv::Mat& where, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color = 0xCECECE);

/// Draws a line chart of `values` at the pen of the current block.
void sparkline(const std::vector<double>& values, int width, int height,
               unsigned int color = 0xCECECE);

//-----------------------------------------------------------------------------
// Trackbar
// - A horizontal slider (width, 45): a bar with a scale above it, a handle at the value and
//   the value under the handle. 14 pixels at each end are margin; the rest carries the range,
//   min at its left edge, max at its right edge.
// - While any mouse button is held with the cursor over it, wherever the press began, the
//   value follows the cursor; the margins pin it to min or max. The picture shows the value
//   as it was on entry, so a drag shows in the next frame.
// - The value is worked on as a long double. An integer type takes the result truncated
//   toward zero, stopped at the ends of the type's range (a snapped value can pass max by
//   less than half a step).
// - `format` receives exactly one long double ("%.0Lf", "%.1Lf"); texts past 1023 characters
//   are cut there.
// - Returns whether the value changed; a NaN before or after counts as a change.
// - Limits, none of which hangs or fails:
//   width 28 or less: nothing is drawn and the value never changes;
//   max == min: a drag sets min; no step ticks and no segment run; the end marks and the
//   handle stand at the left end;
//   max < min: a reversed scale, min on the left; end marks only, no step ticks, no run;
//   a NaN value, min or max: what cannot be placed stands at the left end;
//   snapping needs a finite step other than 0 (a negative step snaps to the same multiples as
//   its size); counts past the range of an int snap too; step ticks need a positive step;
//   ticks closer than one pixel column draw one tick on every column of the range;
//   more segments than columns of the range count as one segment per column.
//-----------------------------------------------------------------------------

/// Trackbar option: the marks between the two ends carry no text.
const unsigned int TRACKBAR_NO_SEGMENT_LABELS = 1;
/// Trackbar option: no small step ticks.
const unsigned int TRACKBAR_NO_STEPS = 2;
/// Trackbar option: a dragged value snaps to min + n x step; step ticks are step apart
/// instead of a twentieth of the range.
const unsigned int TRACKBAR_SNAP_TO_STEP = 4;
/// Trackbar option: the end marks at min and max carry no text of their own.
const unsigned int TRACKBAR_NO_MIN_MAX_LABELS = 8;
/// Trackbar option: no value under the handle.
const unsigned int TRACKBAR_NO_VALUE_LABEL = 16;
/// Trackbar option: no ticks, marks or scale texts: only the bar and the handle (wins over
/// TRACKBAR_NO_STEPS).
const unsigned int TRACKBAR_NO_SCALE = 32;

/// @brief A trackbar at the pen of the current block, for any number type but bool.
/// @param width     full width in pixels, margins included
/// @param value     the caller's variable, changed in place while dragged
/// @param min       value at the left end of the range
/// @param max       value at the right end of the range
/// @param segments  labelled segments of the scale; below 1 counts as 1
/// @param format    printf format of one long double, for every text of the trackbar
/// @param options   TRACKBAR_* options, or-ed together
/// @param step      snapping step and tick spacing under TRACKBAR_SNAP_TO_STEP
template <typename T>
bool trackbar(int width, T* value, T min, T max, int segments = 1, const char* format = "%.1Lf",
              unsigned int options = 0, T step = 1);

/// A trackbar drawn into `where` at (x, y); the arguments as above.
template <typename T>
bool trackbar(cv::Mat& where, int x, int y, int width, T* value, T min, T max, int segments = 1,
              const char* format = "%.1Lf", unsigned int options = 0, T step = 1);

}  // namespace tirn

#include <tirn/trackbar.hpp>  // the template's body

#endif  // TIRN_TIRN_HPP
