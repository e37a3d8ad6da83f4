// tirn: an immediate-mode UI kit that draws its controls straight into OpenCV images.
//
// Each component is one call per frame: it draws into a cv::Mat lent for the call and
// answers what the user did. Between frames the kit keeps only each window's mouse state and
// its fixed globals (block stack, screen block, text buffer); edited values are the caller's.
// An image is held only while drawn into: by a row or column until it closes, by the screen
// block until update().
//
//     tirn::init("demo");                        // opens the window, watches its mouse
//     while (cv::waitKey(20) != 27) {            // mouse events arrive in the key wait
//         tirn::beginColumn(frame, 10, 10, -1, -1, 5);
//         if (tirn::button("Click me")) clicks++;
//         tirn::endColumn();
//         tirn::imshow("demo", frame);           // ends the frame, then shows the picture
//     }
//
// A frame runs from one update() of a window to the next (imshow() calls it); the presses
// and releases that arrive in between are seen by every component until the next update(),
// which forgets them. Held buttons and the cursor stay. Positions and sizes may be any int: a
// sum past an end of the int range stops there, far outside every image.
//
// Misuse prints "[TIRN] Fatal error (code N): message" on standard output, waits for a key at
// most 100 s (an open window stays on screen) and exits with status 255, unless a handler is
// set (see "Fatal errors"). The codes:
//   1  end*() with no block open           6  a mouse button but the three
//   2  update() with a block open          7  a 101st nested row or column
//   3  a call at the pen, no block open    8  init() with no window
//   4  endRow() closing a column, or       9  a bad trackbar or counter format (see there)
//      endColumn() closing a row           10 no window can be opened (displayAvailable())
//   5  a query, iarea(), update() or a      11 init() or watch() without createNamedWindow
//      component before any window is         of a window that does not exist
//      named
// OpenCV's exceptions reach the caller; after one inside a block, resetBlocks() closes them.
// One thread: the kit's globals are shared by all windows and are not locked.

#ifndef TIRN_TIRN_HPP
#define TIRN_TIRN_HPP

#include <cstddef>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

/// The kit's version; CHANGELOG.md says what each one brought.
#define TIRN_VERSION_MAJOR 1
#define TIRN_VERSION_MINOR 0
#define TIRN_VERSION_PATCH 0
#define TIRN_VERSION "1.0.0"

namespace tirn {

namespace internal {
template <typename T>
struct SameType {
    using type = T;
};
/// T, where a template argument is not deduced: a trackbar's bounds take its value's type.
template <typename T>
using Same = typename SameType<T>::type;
}  // namespace internal

//-----------------------------------------------------------------------------
// Records and constants
//-----------------------------------------------------------------------------

/// State of one mouse button, or of all three together.
struct tirn_mouse_btn_t {
    bool upThisFrame;      ///< a release arrived since the last update()
    bool downThisFrame;    ///< a press arrived since the last update()
    bool held;             ///< pressed and not yet released
    cv::Point pressedAt;   ///< where the last press happened, in picture pixels
    cv::Point releasedAt;  ///< where the last release happened: clicks are judged there
};

/// Mouse state of one window.
struct tirn_mouse_t {
    tirn_mouse_btn_t byButton[3];  ///< indexed by LEFT_BUTTON, MIDDLE_BUTTON, RIGHT_BUTTON
    tirn_mouse_btn_t combined;     ///< any button; its `held` ends at any button's release
    cv::Point cursor;              ///< position of the last mouse event, in picture pixels
};

/// One window's context: its name, its mouse state and its options.
struct tirn_context_t {
    cv::String window;  ///< set by watch() and initHeadless(); empty if a lookup made it
    tirn_mouse_t mouseState;
    bool pressOwnership = false;  ///< see setPressOwnership(); watch() keeps it
    cv::Rect cover;               ///< see cover(); empty when nothing covers the window
};

/// A row or column of the layout, or the screen block of explicitly placed components.
struct tirn_block_t {
    cv::Mat target;    ///< image drawn into (the caller's pixels); empty once closed
    cv::Rect bounds;   ///< as opened; a negative width or height takes the content's size
    cv::Rect content;  ///< origin, and the extent placed so far including trailing spacing
    cv::Point pen;     ///< where the next component's top-left corner goes
    int spacing = 0;   ///< pixels after each component, in the direction of flow
    int kind = 0;      ///< BLOCK_ROW or BLOCK_COLUMN
};

/// A button label split at its '&' marker: "&Quit" gives key 'Q', prefix "", suffix "uit".
struct tirn_label_t {
    bool hasKey = false;  ///< the label marks a shortcut character
    char key = 0;         ///< the marked character; 0 without one
    std::string prefix;   ///< the text before the marker
    std::string suffix;   ///< the text after the marked character
};

/// Mouse button codes, for the mouse() queries that ask about one button.
const int LEFT_BUTTON = 0;
const int MIDDLE_BUTTON = 1;
const int RIGHT_BUTTON = 2;

/// Query codes (what mouse() answers; any other code answers false) and interaction codes
/// (what iarea() returns).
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
// - Name a window (init(), initHeadless() or context()) before any call without a name.
// - End every frame with update() or imshow(), each begin*() closed before it.
// - Mouse events arrive only in cv::waitKey: in update() with a positive key delay, or in
//   the program's own key wait, whose every cv::waitKeyEx result (-1 included) the program
//   hands to setKeyPressed() for the button shortcuts.
// - Only character keys (0 to 255) match a shortcut. Special keys have larger codes whose
//   low byte may look like a letter (Left is 0xFF51 on X11): cv::waitKey keeps only that
//   byte, so its arrows would pass for letters.
//-----------------------------------------------------------------------------

/// @brief Whether a window can be opened (else what is missing, in `why`), by QT_QPA_PLATFORM:
/// xcb (or none) needs DISPLAY and a server that accepts a connection, kept open; wayland,
/// Qt's wayland platform and a compositor at WAYLAND_DISPLAY; offscreen, minimal and vnc
/// nothing; any other cannot be checked and is refused. init() and watch() ask it first.
bool displayAvailable(std::string& why);

/// @brief Sets the kit up for one window and watches it: the default and current window, the
/// key delay, lastKeyPressed() -1. Fatal (code 10) without a display, before any change.
/// @param windowName         the window's name and title
/// @param delayWaitKey       milliseconds update() waits for a key; 0 or less: no wait, so
///                           no key but those handed to setKeyPressed()
/// @param createNamedWindow  create the window first (else it must exist: fatal, code 11)
void init(const cv::String& windowName, int delayWaitKey = -1, bool createNamedWindow = true);

/// @brief The same for a list of windows, watched in order; the first is the default and
/// current one. Fatal: code 8 for an empty list, 10 without a display.
void init(const cv::String windowNames[], size_t numWindows, int delayWaitKey = -1,
          bool createNamedWindow = true);

/// Gives the window a fresh context (no button down, cursor (0, 0)) in place of its old one
/// and the kit's mouse handler, first creating it when `createNamedWindow`. The current and
/// default window stay. Fatal: code 10 without a display, 11 without the window and
/// `createNamedWindow`.
void watch(const cv::String& windowName, bool createNamedWindow = true);

/// Sets the kit up for `windowName` as init() does, without a window or a display: the
/// window gets a fresh context (no button down, cursor (0, 0)) that only feedMouse() feeds,
/// and keeps its press ownership as with watch(). For tests, benchmarks and bindings.
void initHeadless(const cv::String& windowName, int delayWaitKey = -1);

/// Makes `windowName` the window that calls without a name mean. Needs no window.
void context(const cv::String& windowName);

/// The window context() or an init last made current (empty: the default window).
cv::String currentContext();

/// @brief Ends the frame of a window (the current one for an empty name): forgets its presses
/// and releases, ends its cover(), clears the screen block (letting its image go), and waits
/// for a key when the key delay is positive. A watched window that was destroyed and made
/// again since gets the kit's mouse handler back, so its controls keep working. Fatal: code 5
/// without a window, 2 (after the wait) with a block open.
void update(const cv::String& windowName = "");

/// update(windowName), then cv::imshow(windowName, image). A watched window that was
/// destroyed (cv::destroyWindow) is made again by it with the kit's mouse handler. Fatal as
/// update().
void imshow(const cv::String& windowName, cv::InputArray image);

/// The key of update()'s last wait or the last setKeyPressed(); -1 for none or after an init.
int lastKeyPressed();

/// @brief Hands the kit the key of the program's own key wait; it stays until the next
/// hand-over or key wait of update().
/// @param key  a cv::waitKeyEx code; -1 for no key
void setKeyPressed(int key);

//-----------------------------------------------------------------------------
// Fatal errors
// - With a handler set, misuse first closes every open row and column without drawing (as
//   resetBlocks() does), then calls it. It may throw, and the kit stays usable; a handler
//   that returns ends the process as by default.
//-----------------------------------------------------------------------------

/// What a misuse of the kit calls: the fatal code (1 to 11) and the message.
using FatalHandler = void (*)(int code, const std::string& message);

/// @brief Sets the function that misuse of the kit calls; returns the previous one.
/// @param handler  the new handler; nullptr for the default (the line, the wait, status 255)
FatalHandler setFatalHandler(FatalHandler handler);

/// Closes every block and clears the screen block, dropping their images; draws nothing.
void resetBlocks();

//-----------------------------------------------------------------------------
// Mouse
// - An empty window name means the current window (fatal, code 5, before any is named); a
//   name never watched gets a fresh context that no event feeds.
// - Flags last until the next update(); a press and a release in one frame are both seen.
//   A slow pass may find the cursor far from a release: clicks are judged where it happened.
// - Positions are in picture pixels.
//-----------------------------------------------------------------------------

/// Cursor position (negative, or past the picture, in a drag that leaves it).
cv::Point mouse(const cv::String& windowName = "");

/// A query (MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_RELEASED, MOUSE_HELD) for any of its buttons.
bool mouse(const cv::String& windowName, int queryType);

/// A query for any button of the current window.
bool mouse(int queryType);

/// A query for one button: LEFT_BUTTON, MIDDLE_BUTTON or RIGHT_BUTTON (else code 6, first).
bool mouse(const cv::String& windowName, int button, int queryType);

/// A query for one button of the current window; fatal as above.
bool mouse(int button, int queryType);

/// Where the last press of any button happened; (0, 0) before the first. A press and its
/// release in one frame (a quick drag) went from here to mouseReleasedAt().
cv::Point mousePressedAt(const cv::String& windowName = "");

/// Where the last release of any button happened; (0, 0) before the first.
cv::Point mouseReleasedAt(const cv::String& windowName = "");

/// The current window's mouse over the area (x, y, width, height), left and top edges inside:
/// MOUSE_CLICKED after a release inside this frame, else MOUSE_PRESSED with a button held
/// and the cursor inside, MOUSE_HOVERING with the cursor inside, or MOUSE_OUTSIDE. With press
/// ownership on, clicked and pressed need the press begun inside. Draws nothing.
int iarea(int x, int y, int width, int height);

// Press ownership, per window. Off (the default): a held button works whatever control the
// cursor is over, and a release clicks whatever control it is over. On: a press belongs to
// the control whose area in the frame holds it (of the last press) until its release, and a
// press on empty space works none; a control that moves under a held press loses it.
//
//   frame  mouse before the frame                  off                     on
//   1      press on trackbar A                     A follows the cursor    A follows
//   2      held, moved onto trackbar B             B follows               nothing moves
//   3      released over B                         B set at the release    nothing
//   1      press on empty space (the picture)      -                       -
//   2      held, moved onto button X               X drawn pressed         X drawn hovered
//   3      released over check box C               C flips                 nothing
//   1      press on button X                       X drawn pressed         X drawn pressed
//   2      released over button Y                  Y clicks                nothing
//   1      press and release on X, between frames  X clicks                X clicks
//
// On suits a picture that takes drags of its own (selecting, painting, panning).

/// @brief Switches press ownership for a window; watch() and the inits keep it.
/// @param enabled     true: each press belongs to the control under it until its release
/// @param windowName  the window; empty for the current one
void setPressOwnership(bool enabled, const cv::String& windowName = "");

/// The kit's cv::setMouseCallback handler (watch() attaches it); `param`: the tirn_context_t.
void handleMouse(int event, int x, int y, int flags, void* param);

/// Feeds one mouse event (cv::EVENT_*) at (x, y) to the window's context (the current one
/// for an empty name), as the kit's mouse handler does for a watched window.
void feedMouse(int event, int x, int y, int flags = 0, const cv::String& windowName = "");

/// A copy of the window's whole mouse state.
tirn_mouse_t mouseState(const cv::String& windowName = "");

/// Replaces the window's mouse state: one saved with mouseState() undoes the events since.
void setMouseState(const tirn_mouse_t& state, const cv::String& windowName = "");

// Covers: the mouse over a panel is its own, not that of a panel below. The lower panel is
// drawn between cover(area) and uncover(), the upper one after. What they see:
//
//   frame  mouse before the frame         under the cover                after uncover()
//   1      press on the cover             not pressed, not held; idle    pressed, held
//   2      released on the cover          not released; no click         released, clicks
//   1      press on trackbar T below      T follows                      held
//   2      held, moved onto the cover     held; T stands, none hovered   held
//   3      held, moved off it onto T      T follows again                held
//   1      press on a button B below      B pressed                      pressed, held
//   2      released on the cover          not released; B idle           released, clicks
//   1      cursor resting on the cover    every component idle           hovers as usual

/// @brief Covers `area` (picture pixels) of the window for the components and mouse queries
/// of this frame until uncover() or update(): a press begun in it is neither pressed nor
/// held, a release in it neither released nor clicked (for one button and all); with the
/// cursor in it, iarea() answers MOUSE_OUTSIDE for every area. A drag begun outside stays
/// held; mouse() and the positions stay true. One area per window: a second cover() replaces
/// the first; an empty one covers nothing.
void cover(const cv::Rect& area, const cv::String& windowName = "");

/// Ends cover() for the window: the components drawn from now on see the whole mouse.
void uncover(const cv::String& windowName = "");

//-----------------------------------------------------------------------------
// Layout
// - Rows flow left to right, columns top to bottom, each component moving the pen past its
//   size plus the block's padding. They nest, at most 100 open at once (else code 7).
// - A width or height of -1 takes that size from the content; closed, a block reports its
//   size to the block around it (each dimension as opened, or its content's).
// - Calls without an image draw at the pen of the innermost block (else code 3). Each
//   component reports its size to its block; drawn at an explicit (x, y), to the screen
//   block, which nothing reads.
//-----------------------------------------------------------------------------

/// Opens a row at (x, y) on `where`, `padding` pixels after each component. Draws nothing.
void beginRow(cv::Mat& where, int x, int y, int width = -1, int height = -1, int padding = 0);

/// Opens a column at (x, y) on `where`, `padding` pixels after each component.
void beginColumn(cv::Mat& where, int x, int y, int width = -1, int height = -1, int padding = 0);

/// Opens a row at the pen of the current block, on its image.
void beginRow(int width = -1, int height = -1, int padding = 0);

/// Opens a column at the pen of the current block, on its image.
void beginColumn(int width = -1, int height = -1, int padding = 0);

/// Closes the innermost block. Fatal: code 1 when none is open, 4 when it is a column.
void endRow();

/// Closes the innermost block. Fatal: code 1 when none is open, 4 when it is a row.
void endColumn();

/// Leaves `value` pixels of empty space: reports (value, value), as a square component.
void space(int value);

/// How many rows and columns are open now (0 when none).
int openBlocks();

/// The kind of the innermost open block (BLOCK_ROW or BLOCK_COLUMN); -1 when none is open.
int innermostBlock();

//-----------------------------------------------------------------------------
// Windows, rectangles, images and colours
// - Colours are 0xAARRGGBB; AA is a transparency for a rectangle's fill only (0x00 opaque,
//   0xFF no fill), so 0xRRGGBB is opaque.
// - Images of 1, 3 or 4 channels are drawn into. In BGRA the kit draws as in BGR and makes
//   the alpha opaque where it draws (blended at anti-aliased edges and under a translucent
//   fill, as a layer); other pixels keep their alpha, and AA never reaches it.
// - Each component comes on a given image at (x, y), or at the pen of the innermost block.
//-----------------------------------------------------------------------------

/// A panel: a 20-pixel title bar (0x212121) with `title` at scale 0.4, over a body
/// (0x313131), both framed in 0x4A4A4A. A height of 20 or less draws the title bar only (a
/// folded panel); a long title runs past the edge. Reports (width, height).
void window(cv::Mat& where, int x, int y, int width, int height, const cv::String& title);

/// A window at the pen of the current block.
void window(int width, int height, const cv::String& title);

/// A rectangle outlined (1 pixel, anti-aliased) in `borderColor`, filled with `fillingColor`
/// (top byte: 0x00 opaque, 0xFF no fill, the larger the more shows through). A negative
/// width or height extends it left of or above (x, y). Clipped to the image; reports the
/// size without signs.
void rect(cv::Mat& where, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor);

/// A rectangle at the pen of the current block.
void rect(int width, int height, unsigned int borderColor, unsigned int fillingColor);

/// Copies `image` one to one with its corner at (x, y), wholly inside `where` (else OpenCV's
/// exception); 1, 3 or 4 channels are converted to those of `where` (an alpha added opaque
/// or dropped), another difference of type raises a cv::Exception naming the call and both
/// types. An
/// empty image pastes nothing. Reports the image's size.
void image(cv::Mat& where, int x, int y, const cv::Mat& image);

/// An image at the pen of the current block.
void image(const cv::Mat& image);

//-----------------------------------------------------------------------------
// Text
// - Simplex Hershey font, thickness 1, anti-aliased; by default scale 0.4, colour 0xCECECE.
//   It has ASCII only. setFont() switches every text the kit draws (labels, titles, values)
//   to a TrueType font, which shows any Unicode text given in UTF-8.
// - (x, y) is the top-left corner of the text above its baseline; it reports its width and
//   its height above the baseline plus 1. Formatted texts are cut at 1023 characters.
//-----------------------------------------------------------------------------

/// @brief Draws every text of the kit from now on in the TrueType font at `path`, through
/// OpenCV's freetype module: labels, buttons, titles and values, in UTF-8, measured in that
/// font for the layout. A scale s draws the font s x 30 pixels high (12 at the default 0.4);
/// every text measures the height of an accented capital ("ÅÉ") above its baseline. An empty path
/// goes back to the Hershey font.
///
///     tirn::setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");  // fonts-dejavu-core
///
/// Raises a cv::Exception that names the call and what to do when the file cannot be read
/// or is no font (the font set before stays), or when the kit was built without the freetype
/// module (see fontAvailable()).
void setFont(const cv::String& path);

/// Whether this build of the kit can draw TrueType fonts: it found OpenCV's freetype module
/// (Debian: libopencv-contrib-dev) when it was built.
bool fontAvailable();

/// Writes `text` into `where` at (x, y).
void text(cv::Mat& where, int x, int y, const cv::String& text, double fontScale = 0.4,
          unsigned int color = 0xCECECE);

/// Writes `text` at the pen of the current block.
void text(const cv::String& text, double fontScale = 0.4, unsigned int color = 0xCECECE);

/// Writes a printf-formatted text into `where` at (x, y).
void printf(cv::Mat& where, int x, int y, double fontScale, unsigned int color, const char* fmt,
            ...) CV_FORMAT_PRINTF(6, 7);

/// The same at scale 0.4 in 0xCECECE.
void printf(cv::Mat& where, int x, int y, const char* fmt, ...) CV_FORMAT_PRINTF(4, 5);

/// Writes a printf-formatted text at the pen; without a block, fatal (code 3) before the
/// format is read.
void printf(double fontScale, unsigned int color, const char* fmt, ...) CV_FORMAT_PRINTF(3, 4);

/// The same at scale 0.4 in 0xCECECE.
void printf(const char* fmt, ...) CV_FORMAT_PRINTF(1, 2);

//-----------------------------------------------------------------------------
// Buttons
// - A click is the release of any button over it, judged where it happened, wherever the
//   press began (with press ownership on, only a press begun on it). It returns true then,
//   or when the frame's key is its shortcut.
// - The face is 0x424242, 0x525252 under the cursor, 0x323232 while pressed and in the frame
//   of the click, in frames of 0x292929 and 0x4A4A4A; the label is centred in 0xCECECE at
//   scale 0.4 (0.39 while pressed).
// - '&' marks the next character as the shortcut, drawn underlined, in either case ("&&" is
//   '&'; a final '&' is text). Automatic size: the label's width + 30 by its height + 18.
// - Image buttons draw the idle, hover or pressed image (as a text button its face), have no
//   shortcut, and must lie inside the target (else OpenCV's exception); the three images share
//   the idle one's size (else a cv::Exception that names the call and both sizes, before
//   anything is drawn) and are converted as by image().
//-----------------------------------------------------------------------------

/// A text button in `where` at (x, y), of its automatic size.
bool button(cv::Mat& where, int x, int y, const cv::String& label);

/// A text button in `where` at (x, y), `width` by `height`.
bool button(cv::Mat& where, int x, int y, int width, int height, const cv::String& label);

/// An image button in `where` at (x, y), of the idle image's size.
bool button(cv::Mat& where, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed);

/// A text button at the pen of the current block, of its automatic size.
bool button(const cv::String& label);

/// A text button at the pen of the current block, `width` by `height`.
bool button(int width, int height, const cv::String& label);

/// An image button at the pen of the current block.
bool button(const cv::Mat& idle, const cv::Mat& over, const cv::Mat& pressed);

//-----------------------------------------------------------------------------
// Checkbox and counter: both change the caller's variable and return its new value.
// - A checkbox is a 15 by 15 box (framed 0x808080 under the cursor, else 0x636363; checked
//   0x75BFFF) with its label 6 pixels right. A release over either flips it (with press
//   ownership on, of a press begun there), shown in the same frame. Reports (label width +
//   21, 15).
// - A counter is "-", the value box and "+", 92 by 22 in all. A click on "-" shows in the
//   same frame, on "+" in the next; the value returned holds both. An int stops at its
//   range's ends instead of overflowing; a formatted value is cut at 1023 characters.
//-----------------------------------------------------------------------------

/// A checkbox in `where` at (x, y) that flips `*state`, its label in `color` (0xRRGGBB).
bool checkbox(cv::Mat& where, int x, int y, const cv::String& label, bool* state,
              unsigned int color = 0xCECECE);

/// A checkbox at the pen of the current block.
bool checkbox(const cv::String& label, bool* state, unsigned int color = 0xCECECE);

/// A counter in `where` at (x, y) that steps `*value` by `step` (negative: "-" counts up),
/// shown with the printf `format` of one int: one %d, %i, %o, %x, %X, %u or %c with optional
/// flags "-+ #0", width and precision of up to 4 digits, other text and "%%"; anything else
/// is fatal (code 9) before drawing, as a trackbar's. nullptr takes the default.
int counter(cv::Mat& where, int x, int y, int* value, int step = 1, const char* format = "%d");

/// An int counter at the pen of the current block.
int counter(int* value, int step = 1, const char* format = "%d");

/// The same for a double, `format` of one double: %f, %e, %g or %a (upper case too, and with
/// an optional l), under the same rule.
double counter(cv::Mat& where, int x, int y, double* value, double step = 0.5,
               const char* format = "%.2f");

/// A double counter at the pen of the current block.
double counter(double* value, double step = 0.5, const char* format = "%.2f");

//-----------------------------------------------------------------------------
// Sparkline
// - The values are spread evenly from the left edge, width / count apart, from the top row
//   (largest) to 5 pixels above the bottom edge (smallest); all equal, halfway. Only the line
//   is drawn. Values that are not finite are left out of the scale and the line.
// - No value draws "No data.", one "Insufficient data points.", as text at (x, y).
// - Reports (width, height) whatever it draws.
//-----------------------------------------------------------------------------

/// A line chart of `values` (read, never kept) in (x, y, width, height) of `where`, in
/// `color` (0xRRGGBB).
void sparkline(cv::Mat& where, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color = 0xCECECE);

/// A line chart of `values` at the pen of the current block.
void sparkline(const std::vector<double>& values, int width, int height,
               unsigned int color = 0xCECECE);

//-----------------------------------------------------------------------------
// Trackbar
// - A slider (width, 45): a bar, a scale above it, a handle at the value and the value under
//   it. The range runs from min to max between margins of 14 pixels, which pin to the ends.
// - While a button is held over it (with press ownership on, a press begun on it), the
//   value follows the cursor; a release over it sets the value there, so a quick click
//   counts. The picture shows the value on entry: a drag shows in the next frame.
// - Worked on as a long double; an integer type takes it truncated toward zero, stopped at
//   its range's ends (snapped, up to half a step past max). Returns whether the caller's
//   variable changed (compared before and after, so after the truncation; a NaN counts).
//   Reports (width, 45).
// - `format` takes one long double: one %Lf, %Le, %Lg or %La (or upper case) with optional
//   flags "-+ #0", width and precision of up to 4 digits (no '*'), other text, "%%": "gain
//   %+.1Lf dB". An integer trackbar also takes one %d or %i under the same rule ("%d px"),
//   which shows every number truncated toward zero, as the value is. Anything else is fatal
//   (code 9) before drawing, as a counter's format. nullptr, the default: "%d" for an
//   integer type, whose labels are then whole numbers, else "%.1Lf". Texts are cut at 1023.
// - Limits, none of which hangs or fails:
//   width 28 or less: draws nothing, changes nothing;
//   max == min: a drag sets min; end marks and handle at the left end, no ticks, no run;
//   max < min: a reversed scale, min on the left; end marks only;
//   a NaN value, min or max stands at the left end;
//   snapping needs a finite step but 0 (a negative one snaps as its size), and snaps counts
//   past an int's range too; step ticks need a positive step, and closer than a column draw
//   one per column; more segments than columns count as one per column;
//   a bar billions of columns wider than its image draws only what can show.
//-----------------------------------------------------------------------------

/// Trackbar option: no texts on the segment marks between the ends.
const unsigned int TRACKBAR_NO_SEGMENT_LABELS = 1;
/// Trackbar option: no small step ticks.
const unsigned int TRACKBAR_NO_STEPS = 2;
/// Trackbar option: a dragged value snaps to min + n x step, n the nearest (ties to even);
/// step ticks step apart instead of a twentieth of the range.
const unsigned int TRACKBAR_SNAP_TO_STEP = 4;
/// Trackbar option: no texts of the end marks' own (the segment run's stay).
const unsigned int TRACKBAR_NO_MIN_MAX_LABELS = 8;
/// Trackbar option: no value under the handle.
const unsigned int TRACKBAR_NO_VALUE_LABEL = 16;
/// Trackbar option: only the bar and the handle.
const unsigned int TRACKBAR_NO_SCALE = 32;

/// @brief A trackbar at the pen of the current block, for any number type but bool; min,
/// max and step take the type of `value` (`trackbar(200, &gain, 0, 10)` for a double).
/// @param width     full width in pixels, margins included
/// @param value     the caller's variable, changed in place
/// @param min       value at the left end of the range
/// @param max       value at the right end of the range
/// @param segments  labelled segments of the scale; below 1 counts as 1
/// @param format    printf format of one long double (or %d, %i for an integer type), for
///                  every text of the trackbar; nullptr: "%d" for integers, else "%.1Lf"
/// @param options   TRACKBAR_* options, or-ed together
/// @param step      snapping step and tick spacing under TRACKBAR_SNAP_TO_STEP
/// @return whether the call changed the value
template <typename T>
bool trackbar(int width, T* value, internal::Same<T> min, internal::Same<T> max, int segments = 1,
              const char* format = nullptr, unsigned int options = 0, internal::Same<T> step = 1);

/// A trackbar drawn into `where` at (x, y); as above.
template <typename T>
bool trackbar(cv::Mat& where, int x, int y, int width, T* value, internal::Same<T> min,
              internal::Same<T> max, int segments = 1, const char* format = nullptr,
              unsigned int options = 0, internal::Same<T> step = 1);

//-----------------------------------------------------------------------------
// Regions and temporary headers
// - A call that draws into an image also takes a header made for it, such as a region
//   `frame(cv::Rect(10, 10, 200, 100))`: (x, y) count from its corner, nothing outside it is
//   drawn, and a row or column keeps its own header. A const image is refused at compile time.
// - Components hit-test the window's cursor against the (x, y) they are given, so controls
//   in a region at (rx, ry) of the shown picture answer as if at its corner.
//-----------------------------------------------------------------------------

void beginRow(cv::Mat&& where, int x, int y, int width = -1, int height = -1, int padding = 0);
void beginColumn(cv::Mat&& where, int x, int y, int width = -1, int height = -1, int padding = 0);
void window(cv::Mat&& where, int x, int y, int width, int height, const cv::String& title);
void rect(cv::Mat&& where, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor);
void image(cv::Mat&& where, int x, int y, const cv::Mat& image);
void text(cv::Mat&& where, int x, int y, const cv::String& text, double fontScale = 0.4,
          unsigned int color = 0xCECECE);
void printf(cv::Mat&& where, int x, int y, double fontScale, unsigned int color, const char* fmt,
            ...) CV_FORMAT_PRINTF(6, 7);
void printf(cv::Mat&& where, int x, int y, const char* fmt, ...) CV_FORMAT_PRINTF(4, 5);
bool button(cv::Mat&& where, int x, int y, const cv::String& label);
bool button(cv::Mat&& where, int x, int y, int width, int height, const cv::String& label);
bool button(cv::Mat&& where, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed);
bool checkbox(cv::Mat&& where, int x, int y, const cv::String& label, bool* state,
              unsigned int color = 0xCECECE);
int counter(cv::Mat&& where, int x, int y, int* value, int step = 1, const char* format = "%d");
double counter(cv::Mat&& where, int x, int y, double* value, double step = 0.5,
               const char* format = "%.2f");
void sparkline(cv::Mat&& where, const std::vector<double>& values, int x, int y, int width,
               int height, unsigned int color = 0xCECECE);
template <typename T>
bool trackbar(cv::Mat&& where, int x, int y, int width, T* value, internal::Same<T> min,
              internal::Same<T> max, int segments = 1, const char* format = nullptr,
              unsigned int options = 0, internal::Same<T> step = 1);

}  // namespace tirn

#include <tirn/trackbar.hpp>  // the template's body

#endif  // TIRN_TIRN_HPP
