"""tirn: an immediate-mode UI kit that draws its controls into numpy images.

Images are uint8 arrays of shape (rows, columns) or (rows, columns, 1, 3 or 4 channels),
drawn into in place. Misuse raises Error; an image the kit cannot draw into, and a mouse
button or query of the wrong kind, raise TypeError or ValueError.

Returns: a component that edits a value returns it. checkbox() and counter() return the new
value (it changed when it differs from the one handed in); trackbar() returns (changed,
value), since a value dragged back to where it was is no change.
"""

import enum
from types import TracebackType
from typing import Optional, Sequence, Tuple, Type, TypeVar, overload

import numpy as np
import numpy.typing as npt

Image = npt.NDArray[np.uint8]
Number = TypeVar("Number", int, float)

__version__: str

class Error(Exception):
    """A misuse of the kit; every open row and column is closed when it is raised."""

    code: int
    message: str
    def __init__(self, code: int, message: str) -> None: ...

class Button(enum.IntEnum):
    """A mouse button, for the mouse() queries about one button."""

    LEFT = 0
    MIDDLE = 1
    RIGHT = 2

class Query(enum.IntEnum):
    """What mouse() asks about one button or all three, for this frame."""

    PRESSED = 2  # pressed since the last update()
    CLICKED = 3  # released since the last update() (the same as RELEASED)
    RELEASED = 6  # released since the last update()
    HELD = 7  # held down now

class Interaction(enum.IntEnum):
    """What iarea() answers; compares equal to the Query of the same number."""

    PRESSED = 2  # inside, with a button held
    CLICKED = 3  # a button was released inside this frame
    HOVERING = 4  # inside, nothing else
    OUTSIDE = 5  # outside the area

LEFT_BUTTON: Button  # Button.LEFT
MIDDLE_BUTTON: Button  # Button.MIDDLE
RIGHT_BUTTON: Button  # Button.RIGHT
MOUSE_PRESSED: Query  # Query.PRESSED
MOUSE_CLICKED: Query  # Query.CLICKED
MOUSE_HOVERING: Interaction  # Interaction.HOVERING
MOUSE_OUTSIDE: Interaction  # Interaction.OUTSIDE
MOUSE_RELEASED: Query  # Query.RELEASED
MOUSE_HELD: Query  # Query.HELD
BLOCK_ROW: int
BLOCK_COLUMN: int
TRACKBAR_NO_SEGMENT_LABELS: int
TRACKBAR_NO_STEPS: int
TRACKBAR_SNAP_TO_STEP: int
TRACKBAR_NO_MIN_MAX_LABELS: int
TRACKBAR_NO_VALUE_LABEL: int
TRACKBAR_NO_SCALE: int

# Set-up and frames

@overload
def init(windowName: str, delayWaitKey: int = 20, createNamedWindow: bool = True) -> None:
    """Sets the kit up for one window and watches its mouse.

    delayWaitKey is what update() and imshow() do at the end of every frame:
      positive (20 by default): wait that many milliseconds for a key (lastKeyPressed());
        the window draws and takes its mouse events in this wait, so a loop of imshow()
        alone shows a live window that answers clicks.
      0 or less: no wait, for a loop that waits with cv2.waitKey itself; hand its keys to
        setKeyPressed() for the button shortcuts. A loop with no wait at all shows a black
        window that sees no click.
    createNamedWindow=False needs the window made already (cv2.namedWindow), else Error (11).
    """

@overload
def init(
    windowNames: Sequence[str], delayWaitKey: int = 20, createNamedWindow: bool = True
) -> None:
    """The same for several windows; the first is the default. An empty list raises Error (8)."""

def watch(windowName: str, createNamedWindow: bool = True) -> None:
    """Gives the window a fresh mouse context and attaches the kit's mouse handler."""

def initHeadless(windowName: str, delayWaitKey: int = -1) -> None:
    """As init(), without a window: a fresh context that only feedMouse() feeds."""

def context(windowName: str) -> None:
    """Makes the window the one that calls without a window name refer to."""

def currentContext() -> str:
    """The window context() or an init last made current; empty before any."""

def update(windowName: str = "") -> None:
    """Ends the frame of a window and waits the key delay of init(); raises Error (2) with a
    row or column open, (5) unnamed. A watched window destroyed and made again gets the
    kit's mouse handler back."""

def imshow(windowName: str, image: Image) -> None:
    """update(windowName), then cv2.imshow(windowName, image). A watched window destroyed
    with cv2.destroyWindow is made again, its controls working."""

def lastKeyPressed() -> int:
    """Key code that the last key wait of update() returned; -1 for none."""

def setKeyPressed(key: int) -> None:
    """Hands the kit the key (a cv2.waitKeyEx code, -1 for none) of the program's own wait."""

# Mouse

def setPressOwnership(enabled: bool, windowName: str = "") -> None:
    """On: a press belongs to the control under it until its release."""

@overload
def mouse(windowName: str = "") -> Tuple[int, int]:
    """Cursor position (x, y) in picture pixels."""

@overload
def mouse(windowName: str, queryType: Query) -> bool:
    """A query (MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_RELEASED, MOUSE_HELD) for any button.
    A Button in its place raises TypeError, another number ValueError."""

@overload
def mouse(queryType: Query) -> bool:
    """A query for any button of the current window."""

@overload
def mouse(windowName: str, button: Button, queryType: Query) -> bool:
    """A query for one button; a Query in its place raises TypeError, another number
    ValueError."""

@overload
def mouse(button: Button, queryType: Query) -> bool:
    """A query for one button of the current window."""

def mousePressedAt(windowName: str = "") -> Tuple[int, int]:
    """Where the last press of any button happened, (x, y) in picture pixels."""

def mouseReleasedAt(windowName: str = "") -> Tuple[int, int]:
    """Where the last release of any button happened, (x, y) in picture pixels."""

def iarea(x: int, y: int, width: int, height: int) -> Interaction:
    """MOUSE_CLICKED, MOUSE_PRESSED, MOUSE_HOVERING or MOUSE_OUTSIDE for the area."""

def feedMouse(event: int, x: int, y: int, flags: int = 0, windowName: str = "") -> None:
    """Feeds one mouse event (cv2.EVENT_*) to a window's context, as the kit's handler does."""

def handleMouse(event: int, x: int, y: int, flags: int = 0, windowName: str = "") -> None:
    """The same as feedMouse()."""

def cover(area: Tuple[int, int, int, int], windowName: str = "") -> None:
    """Covers area = (x, y, width, height) of the window until uncover() or update(): the
    mouse there belongs to a panel drawn above it later in the frame, and the components
    drawn meanwhile neither see its presses and releases nor react with the cursor on it."""

def uncover(windowName: str = "") -> None:
    """Ends cover(): the components drawn from now on see the whole mouse."""

# Layout

class Block:
    """An open row or column of a `with` statement."""

    def __enter__(self) -> "Block": ...
    def __exit__(
        self,
        type: Optional[Type[BaseException]],
        value: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None: ...

@overload
def beginRow(width: int = -1, height: int = -1, padding: int = 0) -> None:
    """Opens a row at the pen of the current block."""

@overload
def beginRow(
    where: Image, x: int, y: int, width: int = -1, height: int = -1, padding: int = 0
) -> None:
    """Opens a row at (x, y) on `where`."""

@overload
def beginColumn(width: int = -1, height: int = -1, padding: int = 0) -> None:
    """Opens a column at the pen of the current block."""

@overload
def beginColumn(
    where: Image, x: int, y: int, width: int = -1, height: int = -1, padding: int = 0
) -> None:
    """Opens a column at (x, y) on `where`."""

def endRow() -> None:
    """Closes the innermost row; Error (1) with none open, (4) when it is a column."""

def endColumn() -> None:
    """Closes the innermost column; Error (1) with none open, (4) when it is a row."""

@overload
def row(width: int = -1, height: int = -1, padding: int = 0) -> Block:
    """A row at the pen, for a `with` statement."""

@overload
def row(
    where: Image, x: int, y: int, width: int = -1, height: int = -1, padding: int = 0
) -> Block:
    """A row at (x, y) on `where`, for a `with` statement; closed even when the body raises."""

@overload
def column(width: int = -1, height: int = -1, padding: int = 0) -> Block:
    """A column at the pen, for a `with` statement."""

@overload
def column(
    where: Image, x: int, y: int, width: int = -1, height: int = -1, padding: int = 0
) -> Block:
    """A column at (x, y) on `where`, for a `with` statement; closed even when the body raises."""

def space(value: int) -> None:
    """Leaves `value` pixels of empty space in the current block."""

def openBlocks() -> int:
    """How many rows and columns are open now (0 when none)."""

def innermostBlock() -> int:
    """BLOCK_ROW or BLOCK_COLUMN for the innermost open block; -1 when none is open."""

def resetBlocks() -> None:
    """Closes every open row and column without drawing."""

# Components: each on an image at (x, y), or at the pen of the innermost block.

@overload
def window(where: Image, x: int, y: int, width: int, height: int, title: str) -> None:
    """A panel with a title bar; a height of 20 or less draws the title bar only."""

@overload
def window(width: int, height: int, title: str) -> None: ...
@overload
def rect(
    where: Image, x: int, y: int, width: int, height: int, borderColor: int, fillingColor: int
) -> None:
    """A rectangle; fillingColor is 0xAARRGGBB (AA 0x00 opaque, 0xFF no fill)."""

@overload
def rect(width: int, height: int, borderColor: int, fillingColor: int) -> None: ...
@overload
def image(where: Image, x: int, y: int, image: Image) -> None:
    """Copies `image` into `where` at (x, y)."""

@overload
def image(image: Image) -> None: ...
def setFont(path: str) -> None:
    """Draws every text of the kit from now on in the TrueType font at `path` (any Unicode
    text); "" goes back to the built-in font, which has ASCII only. FileNotFoundError for a
    file that cannot be read, ValueError for one that is no font, RuntimeError without the
    freetype module (fontAvailable())."""

def fontAvailable() -> bool:
    """Whether this build of the kit can draw TrueType fonts."""

@overload
def text(text: str, fontScale: float = 0.4, color: int = 0xCECECE) -> None:
    """Writes `text` at the pen; format it with Python (f-strings)."""

@overload
def text(
    where: Image, x: int, y: int, text: str, fontScale: float = 0.4, color: int = 0xCECECE
) -> None:
    """Writes `text` into `where` with the top-left corner above its baseline at (x, y)."""

@overload
def button(label: str) -> bool:
    """A text button of the label's size; True in the frame of its click or shortcut."""

@overload
def button(width: int, height: int, label: str) -> bool: ...
@overload
def button(idle: Image, over: Image, pressed: Image) -> bool: ...
@overload
def button(where: Image, x: int, y: int, label: str) -> bool: ...
@overload
def button(where: Image, x: int, y: int, width: int, height: int, label: str) -> bool: ...
@overload
def button(
    where: Image, x: int, y: int, idle: Image, over: Image, pressed: Image
) -> bool: ...
@overload
def checkbox(label: str, state: bool, color: int = 0xCECECE) -> bool:
    """A checkbox; returns the new state (changed when it differs from `state`)."""

@overload
def checkbox(
    where: Image, x: int, y: int, label: str, state: bool, color: int = 0xCECECE
) -> bool: ...
@overload
def counter(
    where: Image, x: int, y: int, value: Number, step: Optional[Number] = None,
    format: Optional[str] = None,
) -> Number:
    """A counter; returns the new value, of the value's type. format: one conversion of an int
    ("%d", "%i", "%x", ...) or a float ("%.2f", "%g", ...), else Error (9); None: "%d" or
    "%.2f"."""

@overload
def counter(
    value: Number, step: Optional[Number] = None, format: Optional[str] = None
) -> Number: ...
@overload
def sparkline(
    where: Image, values: Sequence[float], x: int, y: int, width: int, height: int,
    color: int = 0xCECECE,
) -> None:
    """A line chart of `values` in the rectangle (x, y, width, height)."""

@overload
def sparkline(values: Sequence[float], width: int, height: int, color: int = 0xCECECE) -> None: ...
@overload
def trackbar(
    width: int, value: Number, min: Number, max: Number, segments: int = 1,
    format: Optional[str] = None, options: int = 0, step: Number = 1,
) -> Tuple[bool, Number]:
    """A slider at the pen; returns (changed, value), value of the value's type."""

@overload
def trackbar(
    where: Image, x: int, y: int, width: int, value: Number, min: Number, max: Number,
    segments: int = 1, format: Optional[str] = None, options: int = 0, step: Number = 1,
) -> Tuple[bool, Number]:
    """A slider at (x, y) on `where`; returns (changed, value). format: one conversion of a
    long double ("%.1Lf"), or on an int value of an int ("%d", "%i"), else Error (9); None:
    "%d" for an int value (whole-number labels), "%.1Lf" for a float."""
