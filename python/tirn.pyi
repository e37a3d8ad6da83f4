"""tirn: an immediate-mode UI kit that draws its controls into numpy images.

Images are uint8 arrays of shape (rows, columns) or (rows, columns, 1, 3 or 4 channels),
drawn into in place. Misuse raises Error; an image the kit cannot draw into raises TypeError
or ValueError.
"""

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

LEFT_BUTTON: int
MIDDLE_BUTTON: int
RIGHT_BUTTON: int
MOUSE_PRESSED: int
MOUSE_CLICKED: int
MOUSE_HOVERING: int
MOUSE_OUTSIDE: int
MOUSE_RELEASED: int
MOUSE_HELD: int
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
def init(windowName: str, delayWaitKey: int = -1, createNamedWindow: bool = True) -> None:
    """Sets the kit up for one window and watches its mouse."""

@overload
def init(
    windowNames: Sequence[str], delayWaitKey: int = -1, createNamedWindow: bool = True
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
    """Ends the frame of a window; raises Error (2) with a row or column open, (5) unnamed."""

def imshow(windowName: str, image: Image) -> None:
    """update(windowName), then cv2.imshow(windowName, image)."""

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
def mouse(windowName: str, queryType: int) -> bool:
    """A query (MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_RELEASED, MOUSE_HELD) for any button."""

@overload
def mouse(queryType: int) -> bool:
    """A query for any button of the current window."""

@overload
def mouse(windowName: str, button: int, queryType: int) -> bool:
    """A query for one button; another than the three raises Error (6)."""

@overload
def mouse(button: int, queryType: int) -> bool:
    """A query for one button of the current window."""

def mousePressedAt(windowName: str = "") -> Tuple[int, int]:
    """Where the last press of any button happened, (x, y) in picture pixels."""

def mouseReleasedAt(windowName: str = "") -> Tuple[int, int]:
    """Where the last release of any button happened, (x, y) in picture pixels."""

def iarea(x: int, y: int, width: int, height: int) -> int:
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
    """A checkbox; returns the new state."""

@overload
def checkbox(
    where: Image, x: int, y: int, label: str, state: bool, color: int = 0xCECECE
) -> bool: ...
@overload
def counter(
    where: Image, x: int, y: int, value: Number, step: Optional[Number] = None,
    format: Optional[str] = None,
) -> Number:
    """A counter; returns the new value, of the value's type."""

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
    format: str = "%.1Lf", options: int = 0, step: Number = 1,
) -> Tuple[bool, Number]:
    """A slider at the pen; returns (changed, value), value of the value's type."""

@overload
def trackbar(
    where: Image, x: int, y: int, width: int, value: Number, min: Number, max: Number,
    segments: int = 1, format: str = "%.1Lf", options: int = 0, step: Number = 1,
) -> Tuple[bool, Number]:
    """A slider at (x, y) on `where`; returns (changed, value)."""
