// tirn: an immediate-mode UI kit that draws its controls straight into OpenCV images.
//
// Every component is one call per frame: it draws itself into a cv::Mat that the caller lends
// for the call, and answers what the user did with it. The kit keeps no state between frames
// but the mouse state of each watched window and its fixed globals (the block stack, the
// screen block, the text buffer); the values a component edits are the caller's own. An
// image is held only while it is drawn into: a row or column lets it go when it closes, the
// screen block at update(), so an image the program drops is freed then.
//
//     cv::Mat frame(300, 400, CV_8UC3);
//     int clicks = 0;
//     tirn::init("demo");                        // opens the window, watches its mouse
//     while (cv::waitKey(20) != 27) {            // mouse events arrive in the key wait
//         frame = cv::Scalar(49, 52, 49);
//         tirn::beginColumn(frame, 10, 10, -1, -1, 5);
//         if (tirn::button("Click me")) clicks++;
//         tirn::printf("%d clicks", clicks);
//         tirn::endColumn();
//         tirn::imshow("demo", frame);           // ends the frame, then shows the picture
//     }
//
// A frame is the time between two update() calls for a window (imshow() calls it). A press
// or release that arrives after an update() is seen by every component drawn until the next
// one, which forgets it; which buttons are held and where the cursor is stay.
//
// Sizes: every component reports its size to the block it was drawn in, so that a row moves
// its pen right past it, a column down (see "Layout"). Drawn at an explicit (x, y) on an
// image, the report goes to the screen block, which nothing reads.
//
// Positions and sizes are ints, and any int will do: a sum of them that would pass an end of
// the int range (a pen, an edge, a text's baseline) stops there, far outside every image.
//
// Fatal errors. Misuse of the kit ends the process: one line "[TIRN] Fatal error (code N):
// message" on standard output, a key wait of at most 100 s so that an open window stays on
// screen, then exit status 255. The codes:
//   1  end*() with no row or column open
//   2  update() (or imshow()) with a row or column still open
//   3  a call that draws at the pen (no image given) with no row or column open
//   4  endRow() closing a column, or endColumn() closing a row
//   5  a mouse query, iarea(), update() or a component before any window is named
//      (init() or context())
//   6  a mouse button other than LEFT_BUTTON, MIDDLE_BUTTON, RIGHT_BUTTON
//   7  a 101st row or column opened inside 100 open ones
//   8  init() with an empty list of windows
//   9  a trackbar label format that is not exactly one conversion of a long double (see
//      "Trackbar")
//   10 init() or watch() where no window can be opened (see displayAvailable()): the window
//      library would end the process instead
// OpenCV's own exceptions (an image pasted outside its target, say) reach the caller; one
// thrown inside a row or column leaves the blocks open: resetBlocks() closes them.
// A program that would rather recover from misuse (a binding to another language, an editor
// that runs the user's code) sets its own handler with setFatalHandler(): see "Fatal errors".
//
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
    cv::Point releasedAt;  ///< where the last release happened: a click is judged there,
                           ///< wherever the cursor went after it
};

/// Mouse state of one window.
struct tirn_mouse_t {
    tirn_mouse_btn_t byButton[3];  ///< indexed by LEFT_BUTTON, MIDDLE_BUTTON, RIGHT_BUTTON
    tirn_mouse_btn_t combined;     ///< set by every press and release of any button; its
                                   ///< `held` ends at the release of any button
    cv::Point cursor;              ///< position of the last mouse event, in picture pixels
};

/// One watched window: its name, its mouse state and its options.
struct tirn_context_t {
    cv::String window;  ///< set by watch(); empty for a context a lookup created
    tirn_mouse_t mouseState;
    bool pressOwnership = false;  ///< see setPressOwnership(); watch() keeps it
    cv::Rect cover;               ///< see cover(); empty when nothing covers the window
};

/// A row or column of the layout, or the screen block of explicitly placed components.
struct tirn_block_t {
    cv::Mat target;    ///< image the block's components draw into (shares the caller's pixels);
                       ///< empty once the block is closed, or after update()
    cv::Rect bounds;   ///< as opened; a negative width or height takes the content's size
    cv::Rect content;  ///< origin, and the extent placed so far including trailing spacing
    cv::Point pen;     ///< where the next component's top-left corner goes
    int spacing = 0;   ///< pixels after each component, in the direction of flow
    int kind = 0;      ///< BLOCK_ROW or BLOCK_COLUMN
};

/// A button label split at its '&' shortcut marker: "&Quit" gives key 'Q', prefix "" and
/// suffix "uit".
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

/// Mouse query codes (what mouse() answers) and interaction codes (what iarea() returns).
/// Any other code makes a query answer false.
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
// - Call init() once before any query without a window name (else code 5).
// - End every frame with update() (or imshow()); every begin*() needs its end*() before it
//   (else code 2).
// - Mouse events arrive only while the program waits in cv::waitKey: in update() when the
//   key delay is positive, or in a key wait of the program's own.
// - Keys: update() reads them with cv::waitKeyEx when the key delay is positive. A program
//   that waits itself hands the kit every result of its own cv::waitKeyEx with
//   setKeyPressed(), -1 included, so that button shortcuts work:
//
//       tirn::init("demo");                    // delay -1: update() never waits
//       for (;;) {
//           ...                                // components see the key handed below
//           tirn::imshow("demo", frame);
//           const int key = cv::waitKeyEx(20);
//           tirn::setKeyPressed(key);
//           if (key == 27) break;
//       }
//
//   Only character keys (codes 0 to 255) match a shortcut. Special keys come as larger
//   codes whose low byte may look like a letter (Left is 0xFF51 on X11, 'Q' in its low
//   byte) and match none. Hand over cv::waitKey's results instead and the arrows pass for
//   letters: it keeps a key's low byte only.
//-----------------------------------------------------------------------------

/// @brief Whether a window can be opened; otherwise false, with what is missing in `why`.
/// By the Qt platform QT_QPA_PLATFORM names: for xcb (or none), DISPLAY must be set and its
/// server must accept a connection (which then stays open, so that a server that resets when
/// its last client leaves does not reset before the window connects); for wayland, Qt's
/// wayland platform must be installed and a compositor must answer at WAYLAND_DISPLAY;
/// offscreen, minimal and vnc need no display. Any other platform is refused: it cannot be
/// checked, and the window library would end the process when it failed. init() and watch()
/// ask it first; a program asks it itself to say what to do in its own words.
bool displayAvailable(std::string& why);

/// @brief Sets the kit up for one window and watches it.
/// Makes `windowName` the default and current window (the one that calls without a window
/// name refer to), sets the key delay of update() and resets lastKeyPressed() to -1.
/// Fatal (code 10), before anything changes, where no window can be opened.
/// @param windowName         the window's name and title
/// @param delayWaitKey       milliseconds update() waits for a key; 0 or less: no wait, so
///                           lastKeyPressed() stays -1 and no button shortcut fires, unless
///                           the program hands its keys over with setKeyPressed()
/// @param createNamedWindow  create the window with cv::namedWindow first (else it must
///                           exist: OpenCV raises its exception on a missing window)
void init(const cv::String& windowName, int delayWaitKey = -1, bool createNamedWindow = true);

/// @brief The same for a list of windows: the first becomes the default and current window,
/// all of them are watched, in order. An empty list is fatal (code 8); no display, code 10.
void init(const cv::String windowNames[], size_t numWindows, int delayWaitKey = -1,
          bool createNamedWindow = true);

/// Gives `windowName` a fresh context (no button down, cursor (0, 0)), replacing an older one
/// in place, and attaches the kit's mouse handler to the window; creates the window first
/// when `createNamedWindow`. Leaves the default and current window as they are. Fatal
/// (code 10) where no window can be opened.
void watch(const cv::String& windowName, bool createNamedWindow = true);

/// Sets the kit up for `windowName` as init() does, without a window or a display: makes it
/// the default and current window, sets the key delay and resets lastKeyPressed() to -1; the
/// window gets a fresh context (no button down, cursor (0, 0)) that only feedMouse() feeds.
/// Its press ownership stays, as with watch(). For tests, benchmarks and bindings.
void initHeadless(const cv::String& windowName, int delayWaitKey = -1);

/// Makes `windowName` the window that calls without a window name refer to. Needs no window:
/// a program that only draws can name a context this way instead of calling init().
void context(const cv::String& windowName);

/// The window context(), init() or initHeadless() last made current; empty before any (calls
/// without a name then go to the default window). A caller that lends the kit to another
/// window for a while hands it back with context(currentContext()) saved before.
cv::String currentContext();

/// @brief Ends the frame of a window (the current one for an empty name).
/// Forgets the presses and releases of the frame (held buttons and the cursor stay), clears
/// the screen block (which lets its image go), and waits for a key when the delay given to
/// init() is positive. Fatal: code 5 without a window, code 2 when a row or column is still
/// open (after the wait).
void update(const cv::String& windowName = "");

/// update(windowName), then cv::imshow(windowName, image). Fatal as update().
void imshow(const cv::String& windowName, cv::InputArray image);

/// Key code that the last key wait of update() returned, or the last one handed over with
/// setKeyPressed(); -1 when no key came, and after init() until a wait returns one.
int lastKeyPressed();

/// @brief Hands the kit the key that the program's own key wait returned.
/// For programs that wait for keys themselves (a key delay of 0 or less): button shortcuts
/// then fire on the keys of that wait. The key stays until the next hand-over or key wait
/// of update(), so hand over the result of every wait, -1 for none.
/// @param key  a cv::waitKeyEx code; -1 for no key
void setKeyPressed(int key);

//-----------------------------------------------------------------------------
// Fatal errors
// - By default misuse ends the process (see the top of this header).
// - With a handler set, the kit first closes every open row and column without drawing
//   (as resetBlocks() does), then calls the handler with the code and the message. The
//   handler may throw to unwind to the caller, and the kit stays usable: the next frame
//   starts with no block open. A handler that returns ends the process as by default.
//-----------------------------------------------------------------------------

/// What a misuse of the kit calls: the fatal code (1 to 10) and the message.
using FatalHandler = void (*)(int code, const std::string& message);

/// @brief Sets the function that misuse of the kit calls, and returns the previous one.
/// @param handler  the new handler; nullptr restores the default (the line on standard
///                 output, the key wait, exit status 255)
FatalHandler setFatalHandler(FatalHandler handler);

/// Closes every open row and column without drawing or reporting sizes, and clears the
/// screen block; their image handles are dropped. For a program that caught an exception
/// thrown inside a block (OpenCV's, or its own) and carries on with the next frame.
void resetBlocks();

//-----------------------------------------------------------------------------
// Mouse
// - An empty window name means the current window; a name never watched gets a fresh context
//   that no event feeds (its queries answer false, its cursor stays (0, 0)).
// - Flags last until the next update(); a press and a release in one frame are both seen.
// - Each record also keeps where its last press and release happened: when passes are slow,
//   the cursor can be far from a release by the end of the frame, and clicks are judged
//   where the release happened. mousePressedAt() and mouseReleasedAt() answer them.
// - Fatal: code 5 with an empty name before init() or context().
//-----------------------------------------------------------------------------

/// Cursor position in the window, in picture pixels (outside the picture during a drag that
/// leaves it: negative, or past its size).
cv::Point mouse(const cv::String& windowName = "");

/// Answers a query code (MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_RELEASED, MOUSE_HELD) for any of
/// the three buttons of the window.
bool mouse(const cv::String& windowName, int queryType);

/// Answers a query code for any button of the current window.
bool mouse(int queryType);

/// Answers a query code for one button (LEFT_BUTTON, MIDDLE_BUTTON, RIGHT_BUTTON) of the
/// window. Any other button is fatal (code 6), tested first.
bool mouse(const cv::String& windowName, int button, int queryType);

/// Answers a query code for one button of the current window; fatal as above.
bool mouse(int button, int queryType);

/// Where the last press of any button of the window happened, in picture pixels; (0, 0)
/// before the first. A press and its release can both arrive within one frame (a quick drag,
/// a tool driving the mouse): the drag then went from here to mouseReleasedAt(), wherever the
/// cursor is by the end of the frame.
cv::Point mousePressedAt(const cv::String& windowName = "");

/// Where the last release of any button of the window happened, in picture pixels; (0, 0)
/// before the first.
cv::Point mouseReleasedAt(const cv::String& windowName = "");

/// Interaction of the current window's mouse with the area (x, y, width, height), left and
/// top edges inside, right and bottom edges outside: MOUSE_CLICKED when any button was
/// released inside this frame (judged where the release happened, wherever the cursor went
/// after it), else MOUSE_PRESSED while one is held with the cursor inside, else
/// MOUSE_HOVERING with the cursor inside, or MOUSE_OUTSIDE. With press ownership on (see
/// setPressOwnership()), MOUSE_CLICKED and MOUSE_PRESSED also need the press to have begun
/// inside; otherwise the cursor inside only hovers. An empty area is always outside. Draws
/// nothing.
int iarea(int x, int y, int width, int height);

// Press ownership, a per-window option: who may take a press.
//
// Off (the default, the kit's rule from the start): a held button works whatever control
// the cursor is over, and a release clicks whatever control it happens over, wherever the
// press began. On: a press belongs to the control under it until its release; a trackbar
// follows only a press begun on it, and a button, check box or counter acts only on a
// release over it of a press begun on it. A press begun on empty space works no control.
// The control is recognised by its area: the one whose area, drawn in the frame, holds the
// place of the press (with several buttons down, of the last press). So a control that
// moves or changes size under a held press loses it.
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
// Choose on when the picture under or beside the controls takes drags of its own
// (selecting, painting, panning): a drag that began there then never changes a value,
// ticks a box or clicks a button it passes or ends on. Keep it off for programs written for
// the old rule, for instance ones that let a sweep with a held button set every trackbar
// it crosses.

/// @brief Switches press ownership on or off for a window. Off by default; watch() and
/// init() keep it. Fatal: code 5 with an empty name before init() or context().
/// @param enabled     true: each press belongs to the control under it until its release
/// @param windowName  the window; empty for the current one
void setPressOwnership(bool enabled, const cv::String& windowName = "");

/// The kit's mouse callback for cv::setMouseCallback (watch() attaches it); `param` is the
/// tirn_context_t to update. Presses and releases set the flags, every event the cursor.
void handleMouse(int event, int x, int y, int flags, void* param);

/// Feeds one mouse event (cv::EVENT_*) at (x, y) to the window's context (the current one
/// for an empty name), as the kit's mouse handler does for a watched window. Fatal: code 5
/// with an empty name before any window is named.
void feedMouse(int event, int x, int y, int flags = 0, const cv::String& windowName = "");

/// A copy of the window's whole mouse state (the current window's for an empty name).
tirn_mouse_t mouseState(const cv::String& windowName = "");

/// Replaces the window's mouse state: with a state saved by mouseState(), undoes the events
/// fed since, for a program that tries a pass and takes it back (a test's "what if").
void setMouseState(const tirn_mouse_t& state, const cv::String& windowName = "");

// Covers: a panel drawn above another one owns the mouse over its area.
//
// The lower panel is drawn between cover(area) and uncover(), the upper one after. The events
// that happen on the area are the upper panel's. The table shows what components and mouse
// queries see, drawn under the cover and after uncover():
//
//   frame  mouse before the frame             under the cover               after uncover()
//   1      press on the cover                 not pressed, not held; idle   pressed, held
//   2      released on the cover              not released; no click        released, clicks
//   1      press on trackbar T below          T follows                     held
//   2      held, moved onto the cover         held; T stands, none hovered  held
//   3      held, moved off it onto T          T follows again               held
//   1      press on a button B below          B pressed                     pressed, held
//   2      released on the cover              not released; B idle          released, clicks
//   1      cursor resting on the cover        every component idle          hovers as usual
//
// A press begun on the cover stays the upper panel's while held, wherever the cursor goes;
// its release off the cover is seen below (as a release after a press elsewhere always is,
// unless press ownership is on). mouse(), mousePressedAt() and mouseReleasedAt() answer the
// true positions under a cover too.

/// @brief Covers `area` (picture pixels) of the window for the components and mouse queries
/// of this frame until uncover() or update(), for a panel drawn above it later in the frame.
/// While covered: mouse(MOUSE_PRESSED) and mouse(MOUSE_HELD) are false (per button and for
/// all) for a press that began in the area, MOUSE_RELEASED and MOUSE_CLICKED for a release in
/// it; with the cursor in the area, iarea() answers MOUSE_OUTSIDE for every area, so no
/// component is hovered, pressed or dragged. One area per window: a second cover() replaces
/// the first; an empty area covers nothing. Fatal: code 5 with an empty name before any
/// window is named.
void cover(const cv::Rect& area, const cv::String& windowName = "");

/// Ends cover() for the window: the components drawn from now on see the whole mouse.
void uncover(const cv::String& windowName = "");

//-----------------------------------------------------------------------------
// Layout
// - Rows flow left to right, columns top to bottom; they nest, at most 100 open at once
//   (else code 7). Each component moves the pen past its size plus the block's padding.
// - A block opened with a width or height of -1 takes that size from its content; closed, it
//   reports its size to the block around it, which moves on past it.
// - Every call without a target image draws at the pen of the innermost open row or column,
//   and is fatal without one (code 3).
//-----------------------------------------------------------------------------

/// Opens a row at (x, y) on `where`, with `padding` pixels after each component. Draws
/// nothing; fatal with 100 blocks already open (code 7).
void beginRow(cv::Mat& where, int x, int y, int width = -1, int height = -1, int padding = 0);

/// Opens a column at (x, y) on `where`, with `padding` pixels after each component. Draws
/// nothing; fatal with 100 blocks already open (code 7).
void beginColumn(cv::Mat& where, int x, int y, int width = -1, int height = -1, int padding = 0);

/// Opens a row at the pen of the current block, on its image. Fatal: codes 3, 7.
void beginRow(int width = -1, int height = -1, int padding = 0);

/// Opens a column at the pen of the current block, on its image. Fatal: codes 3, 7.
void beginColumn(int width = -1, int height = -1, int padding = 0);

/// Closes the innermost block and reports its size (each dimension as opened, or its
/// content's when opened at -1) to the block around it. Fatal: code 1 when none is open,
/// code 4 when it is a column.
void endRow();

/// Closes the innermost block like endRow(). Fatal: code 1 when none is open, code 4 when it
/// is a row.
void endColumn();

/// Leaves `value` pixels of empty space in the current block: reports (value, value), as a
/// square component would. Fatal without an open block (code 3).
void space(int value);

/// How many rows and columns are open now (0 when none).
int openBlocks();

/// The kind of the innermost open block (BLOCK_ROW or BLOCK_COLUMN); -1 when none is open.
int innermostBlock();

//-----------------------------------------------------------------------------
// Windows, rectangles, images and colours
// - Colours are 0xAARRGGBB. AA is a transparency for a rectangle's fill only
//   (0x00 opaque, 0xFF no fill); colours written 0xRRGGBB draw opaque everywhere.
// - Images of one, three or four channels can be drawn into. In a four-channel (BGRA) image
//   the kit draws the same colours as in a three-channel one and makes the alpha opaque
//   where it draws: 255 where a drawing covers a pixel whole, blended toward 255 at
//   anti-aliased edges; a translucent fill adds its own opacity, as a layer laid over the
//   picture would. Pixels it does not draw keep their alpha, and AA never reaches it.
// - Each component comes in two forms: on a given image at (x, y), or at the pen of the
//   innermost open row or column (fatal without one, code 3), which it then advances.
//-----------------------------------------------------------------------------

/// A panel: a 20-pixel title bar (0x212121, framed in 0x4A4A4A) with `title` at scale 0.4,
/// over a body (0x313131, framed in 0x4A4A4A). A height of 20 or less draws the title bar
/// only: the caller's way to show a folded panel. A long title runs past the right edge.
/// Keeps no state: moving and folding are the caller's. Reports (width, height).
void window(cv::Mat& where, int x, int y, int width, int height, const cv::String& title);

/// A window at the pen of the current block.
void window(int width, int height, const cv::String& title);

/// A rectangle outlined (1 pixel, anti-aliased) in `borderColor` and filled with
/// `fillingColor`, whose top byte is its transparency: 0x00 opaque, 0xFF no fill, between
/// them see-through (the larger, the more of the picture shows). A negative width or height
/// extends it left of or above (x, y). Parts outside the image are clipped. Reports the
/// size without signs.
void rect(cv::Mat& where, int x, int y, int width, int height, unsigned int borderColor,
          unsigned int fillingColor);

/// A rectangle at the pen of the current block.
void rect(int width, int height, unsigned int borderColor, unsigned int fillingColor);

/// Copies `image` one to one into `where` with its top-left corner at (x, y); it must lie
/// wholly inside, else OpenCV raises its exception. An image of 1, 3 or 4 channels is
/// converted to the channels of `where` (grey to colour, a colour to grey, an opaque alpha
/// added, an alpha dropped: not blended); any other difference of type (the depth, another
/// number of channels) raises a cv::Exception naming the call and both types. An empty
/// image pastes nothing. Reports the image's size.
void image(cv::Mat& where, int x, int y, const cv::Mat& image);

/// An image at the pen of the current block.
void image(const cv::Mat& image);

//-----------------------------------------------------------------------------
// Text
// - Simplex Hershey font, thickness 1, anti-aliased; default scale 0.4, colour 0xCECECE.
// - (x, y) is the top-left corner of the text above its baseline (descenders hang below).
// - A text reports its measured width and its height above the baseline plus 1.
// - Formatted texts longer than 1023 characters are cut there.
//-----------------------------------------------------------------------------

/// Writes `text` into `where` at (x, y). Nothing is clipped but by the image's edges.
void text(cv::Mat& where, int x, int y, const cv::String& text, double fontScale = 0.4,
          unsigned int color = 0xCECECE);

/// Writes `text` at the pen of the current block.
void text(const cv::String& text, double fontScale = 0.4, unsigned int color = 0xCECECE);

/// Writes a printf-formatted text into `where` at (x, y).
void printf(cv::Mat& where, int x, int y, double fontScale, unsigned int color, const char* fmt,
            ...) CV_FORMAT_PRINTF(6, 7);

/// Writes a printf-formatted text into `where` at (x, y), at scale 0.4 in 0xCECECE.
void printf(cv::Mat& where, int x, int y, const char* fmt, ...) CV_FORMAT_PRINTF(4, 5);

/// Writes a printf-formatted text at the pen of the current block; fatal without one (code
/// 3) before the format is read.
void printf(double fontScale, unsigned int color, const char* fmt, ...) CV_FORMAT_PRINTF(3, 4);

/// Writes a printf-formatted text at the pen of the current block, at scale 0.4 in 0xCECECE.
void printf(const char* fmt, ...) CV_FORMAT_PRINTF(1, 2);

//-----------------------------------------------------------------------------
// Buttons
// - A click is the release of any mouse button over the button, wherever the press began
//   (with press ownership on, only a press begun on the button; see setPressOwnership()).
//   The release is judged where it happened, even if the cursor moved on in the same frame.
//   Every button under it sees the release until the next update().
// - The look: a face of 0x424242 outside, 0x525252 under the cursor, 0x323232 while pressed
//   and in the frame of the click, in two frames (0x292929, 0x4A4A4A); the label centred on
//   it in 0xCECECE at scale 0.4 (0.39 while pressed).
// - A '&' in a text label marks the next character as the button's shortcut: it is drawn
//   underlined, and the button also fires when the frame's key (lastKeyPressed(): read by
//   update() with a positive key delay, or handed over with setKeyPressed()) is that
//   character, in either case. Special keys (arrows, function keys) never match, whatever
//   their low byte. "&&" marks '&' itself; a '&' at the end is plain text.
// - Automatic size: the whole label's width + 30 by its height + 18, the '&' measured too.
// - Image buttons draw the idle, hover or pressed image (pressed also in the frame of the
//   click) and have no shortcut; the three images share the idle image's size, are
//   converted to the target's channels as image() does, and the button must lie inside the
//   target (else OpenCV's exception).
// - Fatal: code 5 before any window is named; at the pen, code 3 without an open block.
//-----------------------------------------------------------------------------

/// A text button in `where` at (x, y), of the label's automatic size. Returns whether it was
/// clicked or its shortcut key was read in this frame. Reports its size.
bool button(cv::Mat& where, int x, int y, const cv::String& label);

/// A text button in `where` at (x, y), `width` by `height`. Returns as above; reports
/// (width, height).
bool button(cv::Mat& where, int x, int y, int width, int height, const cv::String& label);

/// An image button in `where` at (x, y), of the idle image's size. Returns whether it was
/// clicked in this frame; reports the idle image's size.
bool button(cv::Mat& where, int x, int y, const cv::Mat& idle, const cv::Mat& over,
            const cv::Mat& pressed);

/// A text button at the pen of the current block, of the label's automatic size.
bool button(const cv::String& label);

/// A text button at the pen of the current block, `width` by `height`.
bool button(int width, int height, const cv::String& label);

/// An image button at the pen of the current block.
bool button(const cv::Mat& idle, const cv::Mat& over, const cv::Mat& pressed);

//-----------------------------------------------------------------------------
// Checkbox and counter
// - Both change the caller's variable in place and return its new value.
// - A checkbox is a 15 by 15 box (its frame 0x808080 under the cursor, else 0x636363; the
//   check mark 0x75BFFF) with its label 6 pixels to the right; a release of any mouse button
//   over the box or the label flips it (with press ownership on, only that of a press begun
//   on them), and the change shows in the same frame. Reports (label width + 21, 15).
// - A counter is a "-" button, the value box and a "+" button, 92 by 22 in all, reported
//   once. A click on "-" shows in the same frame, a click on "+" in the next; the value
//   returned holds both. The value is not limited (an int stops at the ends of its type's
//   range instead of overflowing), and a formatted value longer than 1023 characters is cut.
// - Fatal: code 5 before any window is named; at the pen, code 3 without an open block.
//-----------------------------------------------------------------------------

/// A checkbox in `where` at (x, y) that flips `*state`; `color` (0xRRGGBB) is the label's.
/// Returns `*state` after the call.
bool checkbox(cv::Mat& where, int x, int y, const cv::String& label, bool* state,
              unsigned int color = 0xCECECE);

/// A checkbox at the pen of the current block.
bool checkbox(const cv::String& label, bool* state, unsigned int color = 0xCECECE);

/// A counter in `where` at (x, y) that steps `*value` by `step` (a negative step makes "-"
/// count up), shown with the printf `format` (one int conversion). Returns `*value` after
/// the call.
int counter(cv::Mat& where, int x, int y, int* value, int step = 1, const char* format = "%d");

/// An int counter at the pen of the current block.
int counter(int* value, int step = 1, const char* format = "%d");

/// A counter in `where` at (x, y) that steps `*value` by `step`, shown with the printf
/// `format` (one double conversion). Returns `*value` after the call.
double counter(cv::Mat& where, int x, int y, double* value, double step = 0.5,
               const char* format = "%.2f");

/// A double counter at the pen of the current block.
double counter(double* value, double step = 0.5, const char* format = "%.2f");

//-----------------------------------------------------------------------------
// Sparkline
// - The values are spread evenly from the left edge, one rectangle width / count apart; the
//   largest touches the top row, the smallest lies 5 pixels above the bottom edge. Only the
//   line is drawn: no frame, no axes.
// - No value draws "No data.", one value "Insufficient data points.", as text at (x, y).
// - All values equal (a zero range): a level line halfway between those two rows.
// - Values that are not finite play no part in the scale, and the segments that touch them
//   are left out; the others keep their places.
// - Reports (width, height) whatever it draws. At the pen, fatal without an open block
//   (code 3).
//-----------------------------------------------------------------------------

/// Draws a line chart of `values` in the rectangle (x, y, width, height) of `where`, in
/// `color` (0xRRGGBB). The values are read, never kept.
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
// - While any mouse button is held with the cursor over it, wherever the press began (with
//   press ownership on, only a press begun on it; see setPressOwnership()), the value
//   follows the cursor; the margins pin it to min or max. The picture shows the value as it
//   was on entry, so a drag shows in the next frame.
// - A release over it sets the value where the release happened, as if the button had been
//   held there for one frame: a quick click (press and release before the next frame, as
//   a fast hand or xdotool gives) sets the value too, and so does the last stretch of a
//   drag let go between two frames.
// - The value is worked on as a long double. An integer type takes the result truncated
//   toward zero, stopped at the ends of the type's range (a snapped value can pass max by
//   less than half a step).
// - `format` receives exactly one long double, and must say so: one %Lf, %Le, %Lg or %La (or
//   %LF, %LE, %LG, %LA), with optional flags (- + space # 0), width and precision of at most
//   4 digits each (no '*'), and any other text, "%%" for a percent sign: "%.0Lf", "%.1Lf",
//   "%.2Lf %%", "gain %+.1Lf dB". Any other format is fatal (code 9), before anything is
//   drawn. Texts past 1023 characters are cut there.
// - Returns whether the value changed; a NaN before or after counts as a change. For an
//   integer type this is judged before the truncation, so a held button can report a change
//   in every frame while the variable stays the same.
// - Reports (width, 45) whatever the options.
// - Fatal: code 5 before any window is named; at the pen, code 3 without an open block;
//   code 9 for a bad format.
// - Limits, none of which hangs or fails:
//   width 28 or less: nothing is drawn and the value never changes;
//   max == min: a drag sets min; no step ticks and no segment run; the end marks and the
//   handle stand at the left end;
//   max < min: a reversed scale, min on the left; end marks only, no step ticks, no run;
//   a NaN value, min or max: what cannot be placed stands at the left end;
//   snapping needs a finite step other than 0 (a negative step snaps to the same multiples as
//   its size); counts past the range of an int snap too; step ticks need a positive step;
//   ticks closer than one pixel column draw one tick on every column of the range;
//   more segments than columns of the range count as one segment per column;
//   a trackbar far wider than its image (billions of columns) draws the ticks and marks that
//   can show on the image only, without summing its way through the others.
//-----------------------------------------------------------------------------

/// Trackbar option: the marks of the segment run between the ends carry no text; the two end
/// marks keep theirs.
const unsigned int TRACKBAR_NO_SEGMENT_LABELS = 1;
/// Trackbar option: no small step ticks (segment marks and texts stay).
const unsigned int TRACKBAR_NO_STEPS = 2;
/// Trackbar option: a dragged value snaps to min + n x step, n rounded to the nearest
/// (ties to even); step ticks are step apart instead of a twentieth of the range.
const unsigned int TRACKBAR_SNAP_TO_STEP = 4;
/// Trackbar option: the end marks at min and max carry no text of their own (the segment
/// run, which also lands on them, keeps its texts unless TRACKBAR_NO_SEGMENT_LABELS).
const unsigned int TRACKBAR_NO_MIN_MAX_LABELS = 8;
/// Trackbar option: no value under the handle.
const unsigned int TRACKBAR_NO_VALUE_LABEL = 16;
/// Trackbar option: no ticks, marks or scale texts: only the bar and the handle (wins over
/// TRACKBAR_NO_STEPS).
const unsigned int TRACKBAR_NO_SCALE = 32;

/// @brief A trackbar at the pen of the current block, for any number type but bool.
/// The value's type T is taken from `value` alone: min, max and step are converted to it, so
/// `trackbar(200, &gain, 0, 10)` works for a double gain.
/// @param width     full width in pixels, margins included
/// @param value     the caller's variable, changed in place while dragged
/// @param min       value at the left end of the range
/// @param max       value at the right end of the range
/// @param segments  labelled segments of the scale; below 1 counts as 1
/// @param format    printf format of one long double, for every text of the trackbar
/// @param options   TRACKBAR_* options, or-ed together
/// @param step      snapping step and tick spacing under TRACKBAR_SNAP_TO_STEP
/// @return whether the call changed the value
template <typename T>
bool trackbar(int width, T* value, internal::Same<T> min, internal::Same<T> max, int segments = 1,
              const char* format = "%.1Lf", unsigned int options = 0, internal::Same<T> step = 1);

/// A trackbar drawn into `where` at (x, y); the arguments and the result as above.
template <typename T>
bool trackbar(cv::Mat& where, int x, int y, int width, T* value, internal::Same<T> min,
              internal::Same<T> max, int segments = 1, const char* format = "%.1Lf",
              unsigned int options = 0, internal::Same<T> step = 1);

//-----------------------------------------------------------------------------
// Regions and temporary headers
// - Every call that draws into a given image also takes a header made for the call, such as
//   a region of a picture, `frame(cv::Rect(10, 10, 200, 100))`, and draws into the pixels it
//   shares with its parent; (x, y) count from the region's corner, and nothing outside the
//   region is drawn. A row or column opened on one keeps its own header until it closes.
// - A const image is refused at compile time: the kit draws into it.
// - The mouse is the window's: a component hit-tests the cursor, in the shown picture's
//   pixels, against the (x, y) it was given. Controls drawn into a region at (rx, ry) of the
//   shown picture answer where they would stand at the picture's corner, not where they
//   show; give them the picture itself, or a region of a picture shown in its own window.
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
              internal::Same<T> max, int segments = 1, const char* format = "%.1Lf",
              unsigned int options = 0, internal::Same<T> step = 1);

}  // namespace tirn

#include <tirn/trackbar.hpp>  // the template's body

#endif  // TIRN_TIRN_HPP
