// The Python module tirn: set-up and frames, the mouse, errors. The layout blocks and the
// components are registered by their own units.

#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding.hpp"

namespace binding {

namespace {

/// A misuse of the kit, on its way from the kit's fatal-error hook to Python's tirn.Error.
struct KitError {
    // Holds the kit's own number and its untouched C++ wording. The translator in bindFrames()
    // rewrites the text with forPython() just before Python sees it.
    int code;
    std::string message;
};

// tirn.Error and the constants' enums; never released, as the interpreter may be gone when
// statics are destroyed.
PyObject* gErrorType = nullptr;
// Each of these three pointers owns one reference and is null until bindFrames() has run.
// checkedQuery() and checkedButton() use them to tell members of the wrong enum from plain
// numbers, and iarea() calls gInteractionType to turn its answer into a member.
PyObject* gButtonType = nullptr;
PyObject* gQueryType = nullptr;
PyObject* gInteractionType = nullptr;

// The key delay of init() when a Python program gives none: update() and imshow() wait that
// long for a key, so that a loop of imshow() alone shows a live window.
const int PYTHON_KEY_DELAY = 20;

// The kit's messages about blocks and set-up name its C++ calls; a Python program opens its
// blocks with `with`, and calls tirn.init().
const std::pair<int, const char*> PYTHON_MESSAGES[] = {
    {1,
     "endRow() or endColumn() with no row or column open. Close only what you opened: "
     "`with tirn.row(...)` and `with tirn.column(...)` close their block themselves."},
    {2,
     "tirn.update() or tirn.imshow() with a row or column still open. Open blocks with "
     "`with tirn.row(...)` or `with tirn.column(...)`, or end every beginRow() and "
     "beginColumn() with its endRow() or endColumn() before the frame ends."},
    {3,
     "A call without an image draws at the pen of the innermost row or column, but none is "
     "open. Call it inside `with tirn.row(...)` or `with tirn.column(...)`, or give it an "
     "image and a position."},
    {4,
     "endRow() closing a column, or endColumn() closing a row. End every beginRow() with "
     "endRow() and every beginColumn() with endColumn(), or use `with tirn.row(...)` and "
     "`with tirn.column(...)`."},
    {5,
     "No window is named yet. Call tirn.init(\"name\") first (or tirn.initHeadless() or "
     "tirn.context() for a program without a window)."},
    {7,
     "Too many nested rows and columns: at most 100 can be open at once. Check that every "
     "beginRow() and beginColumn() has its end, or use `with tirn.row(...)`."},
};

// A message of the kit, or of its OpenCV error, as a Python program's calls name things.
std::string forPython(int code, std::string message) {
    // A code found in the table replaces the kit's text entirely, so details in the original
    // message are lost for it. Other codes fall through to the renaming below, as does 0, which
    // the translator passes for OpenCV errors and which must therefore stay out of the table.
    for (const auto& [known, text] : PYTHON_MESSAGES) {
        if (known == code) return text;
    }
    // Plain substring pairs, applied one after the other to the whole text, so a later pair also
    // sees what an earlier one wrote.
    const std::pair<const char*, const char*> names[] = {
        {"tirn::", "tirn."},
        {"cv::namedWindow", "cv2.namedWindow"},
        {"createNamedWindow true", "createNamedWindow=True"}};
    for (const auto& [cpp, python] : names) {
        // The search resumes behind the inserted text, measured with the Python name because the
        // replacement has already happened by then. In "tirn::init or tirn::watch" the first match
        // at 0 shrinks from 6 to 5 characters and the search goes on from 5. A replacement that
        // contained its own search text would still not loop forever.
        for (size_t at = message.find(cpp); at != std::string::npos;
             at = message.find(cpp, at + std::strlen(python))) {
            message.replace(at, std::strlen(cpp), python);
        }
    }
    return message;
}

// The kit has closed every open block before it calls this; the throw unwinds to the call
// that Python made, where it becomes tirn.Error.
void raiseKitError(int code, const std::string& message) {
    {
        // The acquire nests, so calls that already hold the GIL may come through here as well. The
        // inner scope gives the GIL back before the throw, so the stack unwinds in the same GIL
        // state in which the kit was called.
        py::gil_scoped_acquire gil;  // update() runs without the GIL
        // This can drop the last reference to a numpy array that was kept for a block, and
        // changing Python reference counts requires the GIL.
        dropClosedBlocks();
    }
    // The handler leaves by exception and does not return to the kit. The translator registered in
    // bindFrames() catches this type once the exception reaches pybind11.
    throw KitError{code, message};
}

// A point of the kit as Python's (x, y).
py::tuple xy(cv::Point at) {
    return py::make_tuple(at.x, at.y);
}

// Python source that bindFrames() executes. The translator calls the class with code and message
// in this order. Both are passed on to Exception, so they also form args, from which pickle and
// copy rebuild the exception.
const char* const ERROR_CLASS = R"(
class Error(Exception):
    """A misuse of the kit, such as update() with a row still open.

    ``code`` is the kit's error code (1 to 11, see the module's documentation) and
    ``message`` its text, which says what to do. Every open row and column has been closed
    when it is raised, so the kit can go on drawing.
    """

    def __init__(self, code, message):
        super().__init__(code, message)
        self.code = code
        self.message = message

    def __str__(self):
        return f"code {self.code}: {self.message}"
)";

// The numbers have to equal the kit's constants: checkedQuery() and checkedButton() compare them
// with those, and iarea() looks its result up in Interaction by number. Query and Interaction
// share 2 and 3 for PRESSED and CLICKED, which lets one MOUSE_PRESSED constant serve both mouse()
// and iarea().
const char* const ENUMS = R"(
import enum

class Button(enum.IntEnum):
    """A mouse button, for the mouse() queries about one button."""

    LEFT = 0
    MIDDLE = 1
    RIGHT = 2

class Query(enum.IntEnum):
    """What mouse() asks about one button or all three, for this frame."""

    PRESSED = 2  #: pressed since the last update()
    CLICKED = 3  #: released since the last update() (the same as RELEASED)
    RELEASED = 6  #: released since the last update()
    HELD = 7  #: held down now

class Interaction(enum.IntEnum):
    """What iarea() answers about the mouse over an area."""

    PRESSED = 2  #: inside, with a button held
    CLICKED = 3  #: a button was released inside this frame
    HOVERING = 4  #: inside, nothing else
    OUTSIDE = 5  #: outside the area

Button.__module__ = Query.__module__ = Interaction.__module__ = "tirn"
)";

// Gives the bare class name for error messages, without its module: "str" for the argument "left".
std::string typeName(const py::handle& value) {
    return py::str(value.get_type().attr("__name__"));
}

// Uses repr, so a string appears in quotes and an enum member with both name and number, such as
// <Button.LEFT: 0>.
std::string shown(const py::handle& value) {
    return py::repr(value);
}

// A whole number given for one of the enum arguments: an IntEnum or a plain int, not a bool.
long long wholeNumber(const py::handle& value, const char* name, const char* expected) {
    // A Python bool is an int and would pass the index test, making True the middle button, so it
    // is refused first. The index test lets through whatever offers __index__, numpy integers
    // included, and stops floats and strings instead of rounding or parsing them.
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be " + expected + ", not " +
                             typeName(value));
    }
    // The temporary int_ owns the converted number until the end of the statement, long enough for
    // the C call to read it.
    const long long result =
        PyLong_AsLongLong(py::int_(py::reinterpret_borrow<py::object>(value)).ptr());
    // The C call answers -1 both for a genuine -1 and on failure, so only a pending Python error
    // tells them apart. For 2**63 the OverflowError goes on to the caller; a genuine -1 is
    // returned and then refused by the callers' own checks with a ValueError.
    if (result == -1 && PyErr_Occurred()) throw py::error_already_set();
    return result;
}

// These two texts serve the TypeError and the ValueError alike. They repeat names and numbers from
// ENUMS, so a change there has to be made here too.
const char* const QUERIES = "a tirn.Query: PRESSED (2), CLICKED (3), RELEASED (6) or HELD (7)";
const char* const BUTTONS = "a tirn.Button: LEFT (0), MIDDLE (1) or RIGHT (2)";

// A query of mouse(): a Button in its place is a TypeError (LEFT_BUTTON is 0, which no query
// is), a number that is no query a ValueError; both name the valid ones.
int checkedQuery(const py::handle& query) {
    // This has to come before the conversion to a number: Button.RIGHT is 2, the same as
    // Query.PRESSED, and would otherwise be taken silently for a valid query.
    if (py::isinstance(query, py::handle(gButtonType))) {
        throw py::type_error("queryType must be " + std::string(QUERIES) + ", not " + shown(query) +
                             "; ask about one button with "
                             "tirn.mouse(button, queryType)");
    }
    const long long value = wholeNumber(query, "queryType", QUERIES);
    // The valid numbers are 2, 3, 6 and 7, so a range test would not do: 4 and 5 lie between them
    // but are the HOVERING and OUTSIDE answers of iarea(). Interaction.PRESSED and
    // Interaction.CLICKED do pass, as their numbers are also queries.
    if (value != tirn::MOUSE_PRESSED && value != tirn::MOUSE_CLICKED &&
        value != tirn::MOUSE_RELEASED && value != tirn::MOUSE_HELD) {
        throw py::value_error("queryType must be " + std::string(QUERIES) + ", not " +
                              shown(query));
    }
    // The value is one of four int constants here, so narrowing it loses nothing.
    return static_cast<int>(value);
}

// The counterpart of checkedQuery() for the button argument: wrong enum first, then type, then
// range.
int checkedButton(const py::handle& button) {
    // Query.PRESSED and Interaction.PRESSED are both 2, which as a bare number would mean the
    // right button. Testing the class first turns swapped arguments into a TypeError instead of an
    // answer about another button.
    if (py::isinstance(button, py::handle(gQueryType)) ||
        py::isinstance(button, py::handle(gInteractionType))) {
        throw py::type_error("button must be " + std::string(BUTTONS) + ", not " + shown(button));
    }
    const long long value = wholeNumber(button, "button", BUTTONS);
    // A range test is enough because the three buttons are the consecutive numbers 0, 1 and 2. It
    // runs on the long long, before narrowing, so a huge number cannot wrap into the range.
    if (value < tirn::LEFT_BUTTON || value > tirn::RIGHT_BUTTON) {
        throw py::value_error("button must be " + std::string(BUTTONS) + ", not " + shown(button));
    }
    return static_cast<int>(value);
}

}  // namespace

// Creates the Python classes first, because the translator, the argument checks, iarea() and the
// constants at the end all read the global pointers set here. The translator is in place before
// the fatal handler that throws KitError is installed.
void bindFrames(py::module_& m) {
    py::dict scope;
    // Classes take their __module__ from the __name__ of the globals they are defined in, so
    // tracebacks show tirn.Error.
    scope["__name__"] = "tirn";
    py::exec(ERROR_CLASS, scope);
    // release() hands over the reference without giving it up, so the global keeps the class alive
    // even if a program deletes the module's attribute. The attribute set on the next line holds a
    // reference of its own.
    gErrorType = py::object(scope["Error"]).release().ptr();
    m.attr("Error") = py::handle(gErrorType);
    // Runs in the same scope as the error class. The names it defines, the imported enum module
    // among them, stay in that dict, and only the three classes are copied to the module.
    py::exec(ENUMS, scope);
    gButtonType = py::object(scope["Button"]).release().ptr();
    gQueryType = py::object(scope["Query"]).release().ptr();
    gInteractionType = py::object(scope["Interaction"]).release().ptr();
    m.attr("Button") = py::handle(gButtonType);
    m.attr("Query") = py::handle(gQueryType);
    m.attr("Interaction") = py::handle(gInteractionType);
    // pybind11 hands over the exception as a pointer, and rethrowing it is the way to find its
    // type. Whatever neither catch clause matches leaves the lambda again, and pybind11 offers it
    // to the next translator.
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const KitError& error) {
            // The instance is built by calling the class, so that its __init__ sets the code and
            // message attributes a Python handler reads.
            const py::object instance =
                py::handle(gErrorType)(error.code, forPython(error.code, error.message));
            PyErr_SetObject(gErrorType, instance.ptr());
        } catch (const cv::Exception& error) {
            // The kit's own OpenCV errors say what to do; others keep OpenCV's whole text.
            const std::string message = forPython(0, error.err);
            // The OpenCV code selects the Python class, so a program can catch a bad argument or a
            // missing file with Python's usual exceptions.
            switch (error.code) {
                case cv::Error::StsUnmatchedSizes:
                case cv::Error::StsBadArg:
                    PyErr_SetString(PyExc_ValueError, message.c_str());
                    break;
                case cv::Error::StsObjectNotFound:
                    PyErr_SetString(PyExc_FileNotFoundError, message.c_str());
                    break;
                case cv::Error::StsNotImplemented:
                    PyErr_SetString(PyExc_RuntimeError, message.c_str());
                    break;
                default:
                    // Takes what(), which includes OpenCV's code, source file and function, rather
                    // than the bare description in message.
                    PyErr_SetString(PyExc_RuntimeError, error.what());
            }
        }
    });
    // From here on a misuse of the kit throws KitError instead of running the kit's own handler.
    tirn::setFatalHandler(raiseKitError);
    // At exit the kit's own handler again, since nothing is left to raise into; and the kit
    // lets go of its blocks, so that their arrays go while the interpreter still runs.
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        // The handler goes first, so that nothing the kit reports during the clean-up below can
        // throw KitError.
        tirn::setFatalHandler(nullptr);
        tirn::resetBlocks();
        // Follows resetBlocks() because it lets go of the arrays of closed blocks only; while the
        // kit still counted a block as open, its array would be kept.
        dropClosedBlocks();
    }));

    // The overload for one name is registered first. A list does not convert to a string, so
    // pybind11 moves on to the second init() for it.
    m.def("init", py::overload_cast<const cv::String&, int, bool>(&tirn::init),
          py::arg("windowName"), py::arg("delayWaitKey") = PYTHON_KEY_DELAY,
          py::arg("createNamedWindow") = true,
          R"(Sets the kit up for one window and watches its mouse.

Makes the window the default and current one (the one that calls without a window name
refer to), sets the key delay of update() and resets lastKeyPressed() to -1.

delayWaitKey: what update() and imshow() do at the end of every frame.
  positive (20 by default): wait that many milliseconds for a key, which lastKeyPressed()
    then holds; the window draws and its mouse events arrive in this wait, so a loop of
    imshow() alone shows a live window that answers clicks.
  0 or less: no wait. For a program that waits with cv2.waitKey itself: the window lives
    only in that wait, and the keys reach the button shortcuts only through
    setKeyPressed(). A loop without any wait shows a black window that sees no click.
createNamedWindow: create the window first (else it must exist already, or Error, code 11).)");
    // pybind11 does not convert a str to a vector, so a single name can't be split into one window
    // per letter here.
    m.def(
        "init",
        [](const std::vector<cv::String>& windowNames, int delayWaitKey, bool createNamedWindow) {
            // The kit receives a pointer into a vector that lives only for this call. For an empty
            // list the count is 0 and the pointer may be null.
            tirn::init(windowNames.data(), windowNames.size(), delayWaitKey, createNamedWindow);
        },
        py::arg("windowNames"), py::arg("delayWaitKey") = PYTHON_KEY_DELAY,
        py::arg("createNamedWindow") = true,
        "The same for a list of windows: the first becomes the default and current window, all "
        "are watched. An empty list raises Error (code 8).");
    m.def("watch", &tirn::watch, py::arg("windowName"), py::arg("createNamedWindow") = true,
          "Gives the window a fresh mouse context and attaches the kit's mouse handler to it; "
          "creates the window first when createNamedWindow. The default and current window "
          "stay.");
    // The delay defaults to -1 here, not to PYTHON_KEY_DELAY as in init(), so update() does not
    // wait for a key unless asked to.
    m.def("initHeadless", &tirn::initHeadless, py::arg("windowName"), py::arg("delayWaitKey") = -1,
          R"(Sets the kit up for the window as init() does, without a window or a display.

Makes it the default and current window, sets the key delay and resets lastKeyPressed() to
-1; the window gets a fresh context (no button down, cursor (0, 0)) that only feedMouse()
feeds. Its press ownership stays. For tests and programs that only draw.)");
    m.def("context", &tirn::context, py::arg("windowName"),
          "Makes the window the one that calls without a window name refer to. Needs no "
          "window: a program that only draws names a context this way instead of init().");
    m.def("currentContext", &tirn::currentContext,
          "The window context(), init() or initHeadless() last made current; empty before "
          "any (calls without a name then go to the default window).");
    // The guard releases the GIL after the arguments are converted and takes it back before the
    // result is. Code the kit calls back meanwhile must acquire the GIL before touching Python, as
    // raiseKitError() does.
    m.def("update", &tirn::update, py::arg("windowName") = "",
          py::call_guard<py::gil_scoped_release>(),
          R"(Ends the frame of a window (the current one for an empty name).

Forgets the frame's presses and releases (held buttons and the cursor stay) and waits for a
key when init() was given a positive delay. Raises Error: code 5 before any window is named,
code 2 when a row or column is still open.)");
    m.def(
        "imshow",
        [](const cv::String& windowName, const py::array& image) {
            // Reading the numpy array needs the GIL, so this comes before the release. The image
            // argument keeps the array alive throughout the call.
            const cv::Mat shown = sourceImage(image, "image");
            // Declared after the Mat, so it is destroyed first: the GIL is held again by the time
            // the Mat goes, also when imshow() throws.
            py::gil_scoped_release released;
            tirn::imshow(windowName, shown);
        },
        py::arg("windowName"), py::arg("image"),
        "update(windowName), then cv2.imshow(windowName, image). Raises as update().");
    m.def("lastKeyPressed", &tirn::lastKeyPressed,
          "Key code that the last key wait of update() returned, or the last one handed over "
          "with setKeyPressed(); -1 when none came, and after init() until a wait returns one.");
    m.def("setKeyPressed", &tirn::setKeyPressed, py::arg("key"),
          R"(Hands the kit the key that the program's own key wait returned.

For programs that wait themselves (init() with a key delay of 0 or less): button shortcuts
then fire on those keys. Hand over every result of cv2.waitKeyEx, -1 included:

    key = cv2.waitKeyEx(20)
    tirn.setKeyPressed(key)

Only character keys (0 to 255) match a shortcut.)");

    // The order of the mouse() overloads matters. pybind11 takes the first one whose arguments
    // convert, and py::object accepts anything. Were the queryType overload first, mouse("demo")
    // would end in its TypeError instead of giving the cursor. As it stands, mouse(2) fails to
    // convert to a string here and moves on.
    m.def(
        "mouse", [](const cv::String& windowName) { return xy(tirn::mouse(windowName)); },
        py::arg("windowName") = "",
        "Cursor position (x, y) in the window (the current one for an empty name), in picture "
        "pixels; outside the picture during a drag that leaves it.");
    // The query is taken as py::object so that a wrong value reaches checkedQuery() and gets its
    // explanation, rather than pybind11's general message about incompatible arguments.
    // mouse(button, queryType) skips this overload, since a button is not a string.
    m.def(
        "mouse",
        [](const cv::String& windowName, const py::object& queryType) {
            return tirn::mouse(windowName, checkedQuery(queryType));
        },
        py::arg("windowName"), py::arg("queryType"),
        "Answers a query (a tirn.Query: MOUSE_PRESSED, MOUSE_CLICKED, MOUSE_RELEASED, "
        "MOUSE_HELD) for any of the window's three buttons. Another value raises TypeError "
        "(a tirn.Button) or ValueError.");
    m.def(
        "mouse", [](const py::object& queryType) { return tirn::mouse(checkedQuery(queryType)); },
        py::arg("queryType"), "Answers a query for any button of the current window.");
    m.def(
        "mouse",
        [](const cv::String& windowName, const py::object& button, const py::object& queryType) {
            // Both checks finish before the kit is asked, but C++ leaves open which runs first, so
            // with two bad arguments either one may be named in the error.
            return tirn::mouse(windowName, checkedButton(button), checkedQuery(queryType));
        },
        py::arg("windowName"), py::arg("button"), py::arg("queryType"),
        "Answers a query for one button (a tirn.Button: LEFT_BUTTON, MIDDLE_BUTTON, "
        "RIGHT_BUTTON) of the window; another button raises TypeError or ValueError.");
    // Reached with two arguments when the first is not a string, so it has to stay behind the
    // overload that takes a window name and a query.
    m.def(
        "mouse",
        [](const py::object& button, const py::object& queryType) {
            return tirn::mouse(checkedButton(button), checkedQuery(queryType));
        },
        py::arg("button"), py::arg("queryType"),
        "Answers a query for one button of the current window.");
    m.def(
        "mousePressedAt",
        [](const cv::String& windowName) { return xy(tirn::mousePressedAt(windowName)); },
        py::arg("windowName") = "",
        R"(Where the last press of any button of the window happened, (x, y) in picture pixels;
(0, 0) before the first. When a press and its release arrive within one frame, the drag
went from here to mouseReleasedAt(), wherever the cursor is by the end of the frame.)");
    m.def(
        "mouseReleasedAt",
        [](const cv::String& windowName) { return xy(tirn::mouseReleasedAt(windowName)); },
        py::arg("windowName") = "",
        "Where the last release of any button of the window happened, (x, y) in picture "
        "pixels; (0, 0) before the first.");
    m.def(
        "iarea",
        [](int x, int y, int width, int height) {
            // Calling the enum with a number looks up the member and raises ValueError if there is
            // none, so every value the kit can return needs a member in Interaction.
            return py::handle(gInteractionType)(tirn::iarea(x, y, width, height));
        },
        py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"),
        R"(Interaction of the current window's mouse with the area (left and top edges inside),
a tirn.Interaction.

MOUSE_CLICKED when a button was released inside this frame, else MOUSE_PRESSED while one is
held inside, else MOUSE_HOVERING, or MOUSE_OUTSIDE. Draws nothing.)");
    m.def("setPressOwnership", &tirn::setPressOwnership, py::arg("enabled"),
          py::arg("windowName") = "",
          R"(Switches press ownership on or off for a window (the current one for an empty name).

Off (the default): a held button works whatever control the cursor is over, and a release
clicks whatever control it happens over. On: a press belongs to the control under it until
its release, so a drag begun on the picture never changes a control it passes or ends on.
Raises Error (code 5) with an empty name before any window is named.)");
    m.def("feedMouse", &tirn::feedMouse, py::arg("event"), py::arg("x"), py::arg("y"),
          py::arg("flags") = 0, py::arg("windowName") = "",
          R"(Feeds one mouse event (cv2.EVENT_*) at (x, y) to a window's context, as the kit's
own mouse handler does: for a program with a mouse callback of its own, and for tests
without a window. An empty name means the current window.)");
    m.def("handleMouse", &tirn::feedMouse, py::arg("event"), py::arg("x"), py::arg("y"),
          py::arg("flags") = 0, py::arg("windowName") = "",
          "The same as feedMouse(), under the name of the kit's mouse callback.");
    m.def(
        "cover",
        [](const std::tuple<int, int, int, int>& area, const cv::String& windowName) {
            // pybind11 converts any sequence of exactly four whole numbers, a list as well as a
            // tuple; another length is a TypeError before this body runs.
            const auto [x, y, width, height] = area;
            // The last two numbers are a size, not a second corner: (10, 20, 30, 40) ends before x
            // = 40 and y = 60.
            tirn::cover(cv::Rect(x, y, width, height), windowName);
        },
        py::arg("area"), py::arg("windowName") = "",
        R"(Covers the area (x, y, width, height), in picture pixels, of a window (the current
one for an empty name) until uncover() or update(): for a panel drawn above it later in the
frame, which owns the mouse there.

While covered, a press that began in the area is neither pressed nor held for the mouse
queries, a release in it not released; with the cursor in the area, iarea() answers
MOUSE_OUTSIDE for every area, so no component is hovered, pressed or dragged. A drag begun
outside stays held. mouse() keeps the true cursor. A second cover() replaces the first.)");
    m.def("uncover", &tirn::uncover, py::arg("windowName") = "",
          "Ends cover() for the window: the components drawn from now on see the whole mouse.");

    // The old names, as members of the enums: iarea(...) == MOUSE_PRESSED holds, since an
    // IntEnum compares as its number.
    const py::handle button(gButtonType), query(gQueryType), interaction(gInteractionType);
    m.attr("LEFT_BUTTON") = button.attr("LEFT");
    m.attr("MIDDLE_BUTTON") = button.attr("MIDDLE");
    m.attr("RIGHT_BUTTON") = button.attr("RIGHT");
    // This is the Query member, and it also serves for comparing iarea() results:
    // Interaction.PRESSED and Query.PRESSED are different objects but both equal 2. The same holds
    // for MOUSE_CLICKED with 3.
    m.attr("MOUSE_PRESSED") = query.attr("PRESSED");
    m.attr("MOUSE_CLICKED") = query.attr("CLICKED");
    // HOVERING and OUTSIDE exist only as answers of iarea(); given to mouse(), their numbers 4 and
    // 5 raise ValueError.
    m.attr("MOUSE_HOVERING") = interaction.attr("HOVERING");
    m.attr("MOUSE_OUTSIDE") = interaction.attr("OUTSIDE");
    m.attr("MOUSE_RELEASED") = query.attr("RELEASED");
    m.attr("MOUSE_HELD") = query.attr("HELD");
}

}  // namespace binding

// Runs when Python first imports the module. A C++ exception that escapes from here makes the
// import fail with ImportError.
PYBIND11_MODULE(tirn, m) {
    m.doc() = R"(tirn: an immediate-mode UI kit that draws its controls into numpy images.

Every component is one call per frame: it draws into a uint8 numpy array (1, 3 or 4
channels, as cv2 uses them) in place, and answers what the user did. Values a component
edits are handed in and returned: checkbox() and counter() return the new value (changed
when it differs from the one handed in), trackbar() returns (changed, value), since a value
dragged to where it was is no change.

    frame = numpy.zeros((300, 400, 3), numpy.uint8)
    clicks = 0
    tirn.init("demo")  # update() and imshow() wait 20 ms for a key
    while tirn.lastKeyPressed() != 27:
        frame[:] = (49, 52, 49)
        with tirn.column(frame, 10, 10, padding=5):
            if tirn.button("Click me"):
                clicks += 1
            tirn.text(f"{clicks} clicks")
        tirn.imshow("demo", frame)

Misuse raises tirn.Error, whose code is one of: 1 end*() with nothing open, 2 update() with a
row or column open, 3 a call at the pen with no row or column open, 4 endRow() closing a
column or endColumn() a row, 5 a call before any window is named (init() or context()),
7 more than 100 nested rows and columns, 8 init() with no windows, 9 a bad trackbar or
counter format, 10 no display, 11 init() or watch() of a window that does not exist with
createNamedWindow=False. Every open row and column is closed when it is raised.
An image the kit cannot draw into, a mouse button or query of the wrong kind, and image
buttons of different sizes raise TypeError or ValueError.

One thread: call the kit from one thread only, as its state is shared and not locked.
update() and imshow() let other Python threads run while they wait for a key.)";
    m.attr("__version__") = TIRN_VERSION;
    // Goes first, so the error class, the translator and the fatal handler are in place before the
    // other units register their functions.
    binding::bindFrames(m);
    binding::bindLayout(m);
    binding::bindComponents(m);
}
