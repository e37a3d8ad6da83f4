// The components, each in both forms: on an image at (x, y), and at the pen of the innermost
// open row or column. Values the C++ calls change through a pointer are handed in and
// returned.

#include <pybind11/stl.h>

#include <climits>
#include <string>
#include <vector>

#include "binding.hpp"

namespace binding {

namespace {

// Python's ints and floats as the C++ calls' number types.

bool isInteger(const py::handle& value) {
    // bool is a subclass of int in Python, so it is ruled out before the index check, which True
    // would pass. That check accepts whatever has __index__, numpy's integers included: 5 and
    // numpy.int32(5) are integers here, 5.0 and True are not.
    return !PyBool_Check(value.ptr()) && !PyFloat_Check(value.ptr()) && PyIndex_Check(value.ptr());
}

// Refuses a float instead of cutting it: a step of 0.5 beside an int value raises TypeError.
// `name` goes into the message, so the user learns which argument was wrong.
long long toLongLong(const py::handle& value, const char* name) {
    if (!isInteger(value)) {
        throw py::type_error(std::string(name) + " must be an int like the value, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    }
    // Python's OverflowError past 64 bits.
    const long long result =
        PyLong_AsLongLong(py::int_(py::reinterpret_borrow<py::object>(value)).ptr());
    // -1 is both a valid result and the sign of a failure; only a pending Python error tells the
    // two apart. It is passed on as Python raised it.
    if (result == -1 && PyErr_Occurred()) throw py::error_already_set();
    return result;
}

// Wider than toLongLong(): an int is welcome too, so a float value can come with limits written as
// 0 and 100. A bool has to be refused by hand, since Python would convert True to 1.0.
double toDouble(const py::handle& value, const char* name) {
    if (PyBool_Check(value.ptr()) || !PyNumber_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be a number, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    }
    // This is Python's own conversion to float, so an int beyond the range of a double raises
    // OverflowError here.
    return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
}

int toInt(const py::handle& value, const char* name) {
    const long long wide = toLongLong(value, name);
    // The range is tested on the 64-bit number, before the cast could lose its high bits.
    // 3000000000 passes toLongLong() but lies above INT_MAX, 2147483647, and raises ValueError.
    if (wide < INT_MIN || wide > INT_MAX) {
        throw py::value_error(std::string(name) + " must fit in a C int (32 bits), not " +
                              std::to_string(wide));
    }
    return static_cast<int>(wide);
}

// The value's kind picks the C++ type: an int (numpy's too) an integer type, anything else
// that is a number a double. A bool is neither, as in C++.
void checkValue(const py::handle& value) {
    // Callers run this before they branch on isInteger(), so what reaches their float branch is
    // already known to count as a number, and a str gets a message that names both accepted kinds.
    if (PyBool_Check(value.ptr()) || !PyNumber_Check(value.ptr())) {
        throw py::type_error("value must be an int or a float, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    }
}

// A format handed to the kit, which checks it (tirn.Error, code 9); None for its default.
const char* formatOf(const py::object& format, std::string& kept) {
    // Null is how the kit is asked for its own default format, which differs between int and float
    // values.
    if (format.is_none()) return nullptr;
    if (!py::isinstance<py::str>(format)) {
        throw py::type_error("format must be a str or None, not " +
                             std::string(py::str(format.get_type().attr("__name__"))));
    }
    kept = format.cast<std::string>();
    // The pointer leads into `kept`, which belongs to the caller: it must stay alive and unchanged
    // until the kit call that uses the format has returned.
    return kept.c_str();
}

// Serves both Python forms of counter(): a null `where` picks the call at the pen, and x and y are
// then ignored. The Python type of `value` picks the C++ overload and the type of the result.
py::object counterOf(cv::Mat* where, int x, int y, const py::object& value, const py::object& step,
                     const py::object& format) {
    checkValue(value);
    if (isInteger(value)) {
        int current = toInt(value, "value");
        // The step must be of the value's kind: for value 5, None means 1, and 0.5 raises
        // TypeError. The default depends on the branch, which is why the binding passes None and
        // not a number.
        const int by = step.is_none() ? 1 : toInt(step, "step");
        std::string kept;
        const char* shown = formatOf(format, kept);
        // The kit changes `current`, a local copy, because a Python int cannot be changed in
        // place. The caller sees a click only through the returned number.
        const int result = where ? tirn::counter(*where, x, y, &current, by, shown)
                                 : tirn::counter(&current, by, shown);
        return py::int_(result);
    }
    double current = toDouble(value, "value");
    // Here an int step is accepted and widened: value 2.0 with step 1 moves by 1.0, while None
    // gives 0.5.
    const double by = step.is_none() ? 0.5 : toDouble(step, "step");
    std::string kept;
    const char* shown = formatOf(format, kept);
    const double result = where ? tirn::counter(*where, x, y, &current, by, shown)
                                : tirn::counter(&current, by, shown);
    return py::float_(result);
}

// Works like counterOf(), with a null `where` for the pen, but returns a pair, since a trackbar
// reports whether the value changed as well as the value itself.
py::tuple trackbarOf(cv::Mat* where, int x, int y, int width, const py::object& value,
                     const py::object& min, const py::object& max, int segments,
                     const py::object& formatObject, unsigned int options, const py::object& step) {
    checkValue(value);
    std::string kept;
    const char* format = formatOf(formatObject, kept);
    if (isInteger(value)) {
        // Integers stay 64 bits wide here, unlike the counter's: 3000000000 is a valid trackbar
        // value. Value, limits and step all go through toLongLong(), so a single float among them
        // raises TypeError before anything is drawn.
        long long current = toLongLong(value, "value");
        const long long low = toLongLong(min, "min"), high = toLongLong(max, "max");
        const long long by = toLongLong(step, "step");
        const bool changed =
            where ? tirn::trackbar(*where, x, y, width, &current, low, high, segments, format,
                                   options, by)
                  : tirn::trackbar(width, &current, low, high, segments, format, options, by);
        // The kit call has finished in a statement of its own, so `current` already holds the new
        // value. Made inside this call, it could run after `current` was read, as C++ leaves the
        // order of arguments open.
        return py::make_tuple(changed, current);
    }
    double current = toDouble(value, "value");
    // Limits and step may be ints beside a float value: 0, 255 and the default step of 1 become
    // 0.0, 255.0 and 1.0.
    const double low = toDouble(min, "min"), high = toDouble(max, "max");
    const double by = toDouble(step, "step");
    const bool changed =
        where ? tirn::trackbar(*where, x, y, width, &current, low, high, segments, format, options,
                               by)
              : tirn::trackbar(width, &current, low, high, segments, format, options, by);
    return py::make_tuple(changed, current);
}

// A piece of docstring for the middle of a sentence: it begins with a space and has no full stop,
// so each user adds the ending.
const char* const AT_PEN = " at the pen of the current block (raises Error, code 3, without one)";

}  // namespace

// Most names are registered twice or more, and pybind11 takes the first overload whose arguments
// fit, so the forms must differ in the number or the types of their arguments. noconvert() on an
// image rules out a converted temporary, which would receive the drawing in place of the caller's
// array. Docstrings may be built in temporary strings because pybind11 copies them.
void bindComponents(py::module_& m) {
    // Windows, rectangles, images.
    m.def(
        "window",
        [](const py::array& where, int x, int y, int width, int height, const cv::String& title) {
            // The header shares the array's memory, so what the kit draws shows up in the caller's
            // numpy array without a copy back. The argument `where` keeps that memory alive during
            // the call. A bad array raises here, before the kit is called.
            cv::Mat target = drawTarget(where, "where");
            tirn::window(target, x, y, width, height, title);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("width"),
        py::arg("height"), py::arg("title"),
        "A panel at (x, y) on `where`: a 20-pixel title bar with `title` over a body. A height "
        "of 20 or less draws the title bar only (a folded panel). Keeps no state.");
    // The pen forms take no target: the kit draws into the image of the open block, whose array
    // keepBlockImage() holds on to.
    m.def(
        "window",
        [](int width, int height, const cv::String& title) { tirn::window(width, height, title); },
        py::arg("width"), py::arg("height"), py::arg("title"),
        (std::string("A panel") + AT_PEN + ".").c_str());
    // Colours are unsigned because the top byte is in use: 0x803E7CB1 is 2151578801, more than a
    // signed 32-bit int can hold.
    m.def(
        "rect",
        [](const py::array& where, int x, int y, int width, int height, unsigned int borderColor,
           unsigned int fillingColor) {
            cv::Mat target = drawTarget(where, "where");
            tirn::rect(target, x, y, width, height, borderColor, fillingColor);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("width"),
        py::arg("height"), py::arg("borderColor"), py::arg("fillingColor"),
        "A rectangle outlined in borderColor (0xRRGGBB) and filled with fillingColor "
        "(0xAARRGGBB: AA 0x00 opaque, 0xFF no fill, between them see-through). A negative "
        "width or height extends it left of or above (x, y); clipped to the image.");
    m.def(
        "rect",
        [](int width, int height, unsigned int borderColor, unsigned int fillingColor) {
            tirn::rect(width, height, borderColor, fillingColor);
        },
        py::arg("width"), py::arg("height"), py::arg("borderColor"), py::arg("fillingColor"),
        (std::string("A rectangle") + AT_PEN + ".").c_str());
    m.def(
        "image",
        [](const py::array& where, int x, int y, const py::array& image) {
            cv::Mat target = drawTarget(where, "where");
            // Checked under its own name, so a message says which of the two arrays is at fault.
            // The target is checked first.
            cv::Mat source = sourceImage(image, "image");
            tirn::image(target, x, y, source);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("image").noconvert(),
        "Copies `image` one to one into `where` with its top-left corner at (x, y). It must "
        "lie wholly inside, else OpenCV's error (RuntimeError). An image of 1, 3 or 4 "
        "channels is converted to the channels of `where` (grey to colour, an alpha dropped "
        "or made opaque; not blended). `image` may be read-only.");
    m.def(
        "image",
        [](const py::array& image) {
            cv::Mat source = sourceImage(image, "image");
            tirn::image(source);
        },
        py::arg("image").noconvert(), (std::string("An image") + AT_PEN + ".").c_str());

    // Text: Python formats (f-strings), so there is no printf form.
    m.def("setFont", &tirn::setFont, py::arg("path"),
          R"(Draws every text of the kit from now on in the TrueType font at `path`: labels,
buttons, titles and values show any Unicode text, measured in that font for the layout.
An empty path goes back to the built-in Hershey font, which has ASCII only.

    tirn.setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")  # fonts-dejavu-core

Raises FileNotFoundError for a file that cannot be read, ValueError for one that is no font
(the font before stays), RuntimeError when the kit was built without OpenCV's freetype
module (see fontAvailable()).)");
    m.def("fontAvailable", &tirn::fontAvailable,
          "Whether this build of the kit can draw TrueType fonts (it found OpenCV's freetype "
          "module when it was built).");
    // A str as the first argument leads here and an array to the form below, so text("a", 0.5)
    // cannot be mistaken for a call on an image.
    m.def(
        "text",
        [](const cv::String& text, double fontScale, unsigned int color) {
            tirn::text(text, fontScale, color);
        },
        py::arg("text"), py::arg("fontScale") = 0.4, py::arg("color") = 0xCECECE,
        (std::string("Writes `text`") + AT_PEN + ".").c_str());
    m.def(
        "text",
        [](const py::array& where, int x, int y, const cv::String& text, double fontScale,
           unsigned int color) {
            cv::Mat target = drawTarget(where, "where");
            tirn::text(target, x, y, text, fontScale, color);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("text"),
        py::arg("fontScale") = 0.4, py::arg("color") = 0xCECECE,
        "Writes `text` into `where` with the top-left corner of the text above its baseline at "
        "(x, y), in the simplex Hershey font, anti-aliased; color is 0xRRGGBB. Format it with "
        "Python: tirn.text(frame, 10, 10, f\"{fps:.1f} fps\").");

    // Buttons.
    const char* const CLICKED =
        "Returns whether it was clicked (a release of any mouse button over it) in this frame, "
        "or, for a text label, its '&' shortcut key was read by update().";
    // Takes no array, so the C++ function is bound directly; overload_cast picks it from the
    // functions that share the name.
    m.def("button", py::overload_cast<const cv::String&>(&tirn::button), py::arg("label"),
          (std::string("A text button of the label's size") + AT_PEN + ". " + CLICKED).c_str());
    m.def("button", py::overload_cast<int, int, const cv::String&>(&tirn::button), py::arg("width"),
          py::arg("height"), py::arg("label"),
          (std::string("A text button of the given size") + AT_PEN + ". " + CLICKED).c_str());
    // Takes three arguments, like the sized text button above. The types separate them: that one
    // needs a str last, this one an array.
    m.def(
        "button",
        [](const py::array& idle, const py::array& over, const py::array& pressed) {
            // All three pictures are checked on every call, whichever of them gets drawn, so a
            // wrong `pressed` shows up at once and not at the first click.
            cv::Mat idleImage = sourceImage(idle, "idle"), overImage = sourceImage(over, "over");
            cv::Mat pressedImage = sourceImage(pressed, "pressed");
            return tirn::button(idleImage, overImage, pressedImage);
        },
        py::arg("idle").noconvert(), py::arg("over").noconvert(), py::arg("pressed").noconvert(),
        (std::string("An image button of the idle image's size") + AT_PEN + ". " + CLICKED)
            .c_str());
    m.def(
        "button",
        [](const py::array& where, int x, int y, const cv::String& label) {
            cv::Mat target = drawTarget(where, "where");
            return tirn::button(target, x, y, label);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("label"),
        (std::string("A text button at (x, y) on `where`, of the label's size (its width + 30 by "
                     "its height + 18). A '&' marks the next character as the shortcut; '&&' "
                     "is '&' itself. ") +
         CLICKED)
            .c_str());
    // Six arguments, as in the image button on `where` below; a str in last place selects this
    // one.
    m.def(
        "button",
        [](const py::array& where, int x, int y, int width, int height, const cv::String& label) {
            cv::Mat target = drawTarget(where, "where");
            return tirn::button(target, x, y, width, height, label);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("width"),
        py::arg("height"), py::arg("label"),
        (std::string("A text button at (x, y) on `where`, width by height. ") + CLICKED).c_str());
    m.def(
        "button",
        [](const py::array& where, int x, int y, const py::array& idle, const py::array& over,
           const py::array& pressed) {
            cv::Mat target = drawTarget(where, "where");
            // Target and pictures are separate headers, and only the target has to be writeable:
            // read-only pictures will do for the three looks.
            cv::Mat idleImage = sourceImage(idle, "idle"), overImage = sourceImage(over, "over");
            cv::Mat pressedImage = sourceImage(pressed, "pressed");
            return tirn::button(target, x, y, idleImage, overImage, pressedImage);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("idle").noconvert(),
        py::arg("over").noconvert(), py::arg("pressed").noconvert(),
        (std::string("An image button at (x, y) on `where`: draws the idle, over or pressed "
                     "image, which share the idle image's size and are converted to the "
                     "channels of `where` as image() does. ") +
         CLICKED)
            .c_str());

    // Checkbox and counter.
    m.def(
        "checkbox",
        [](const cv::String& label, bool state, unsigned int color) {
            // `state` is the lambda's own copy, and the kit flips that copy. A script that does
            // not assign the result passes the old state again in the next frame, and the tick is
            // lost.
            return tirn::checkbox(label, &state, color);
        },
        py::arg("label"), py::arg("state"), py::arg("color") = 0xCECECE,
        (std::string("A checkbox") + AT_PEN + ". Returns the new state.").c_str());
    m.def(
        "checkbox",
        [](const py::array& where, int x, int y, const cv::String& label, bool state,
           unsigned int color) {
            cv::Mat target = drawTarget(where, "where");
            return tirn::checkbox(target, x, y, label, &state, color);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("label"),
        py::arg("state"), py::arg("color") = 0xCECECE,
        "A checkbox at (x, y) on `where` showing `state`, with its label (color 0xRRGGBB) to "
        "the right; a release over the box or the label flips it. Returns the new state:\n\n"
        "    edges = tirn.checkbox(frame, 10, 10, \"Edges\", edges)");
    // `value` and `step` stay plain Python objects, because a C++ number type here would convert
    // them and hide whether the script passed an int or a float.
    m.def(
        "counter",
        [](const py::array& where, int x, int y, const py::object& value, const py::object& step,
           const py::object& format) {
            cv::Mat target = drawTarget(where, "where");
            return counterOf(&target, x, y, value, step, format);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("value"),
        py::arg("step") = py::none(), py::arg("format") = py::none(),
        R"(A counter at (x, y) on `where`: a "-" button, the value and a "+" button, 92 by 22.

Returns the new value, of the value's type: an int steps by an int (default 1) and is shown
with a printf format of one int (default "%d"); a float steps by a float (default 0.5) and is
shown with a printf format of one double (default "%.2f"). Another format raises Error (code
9), as a trackbar's. An int must fit in 32 bits.

    count = tirn.counter(frame, 10, 10, count))");

    // An object argument matches anything, an array too, so the number of arguments keeps the two
    // forms apart: at most three here, at least four with `where`.
    m.def(
        "counter",
        [](const py::object& value, const py::object& step, const py::object& format) {
            return counterOf(nullptr, 0, 0, value, step, format);
        },
        py::arg("value"), py::arg("step") = py::none(), py::arg("format") = py::none(),
        (std::string("A counter") + AT_PEN + ". Returns the new value.").c_str());

    // Sparkline.
    m.def(
        "sparkline",
        [](const py::array& where, const std::vector<double>& values, int x, int y, int width,
           int height, unsigned int color) {
            // `values` has been copied into a vector by now, through pybind11's STL conversions,
            // so a list works as well as an array of numbers. It stands before x and y, unlike in
            // the other calls on an image, where the position comes right after `where`.
            cv::Mat target = drawTarget(where, "where");
            tirn::sparkline(target, values, x, y, width, height, color);
        },
        py::arg("where").noconvert(), py::arg("values"), py::arg("x"), py::arg("y"),
        py::arg("width"), py::arg("height"), py::arg("color") = 0xCECECE,
        "A line chart of `values` (any sequence of numbers) in the rectangle (x, y, width, "
        "height) of `where`, scaled to fit. No value draws \"No data.\", one value "
        "\"Insufficient data points.\"; values that are not finite are left out.");
    m.def(
        "sparkline",
        [](const std::vector<double>& values, int width, int height, unsigned int color) {
            tirn::sparkline(values, width, height, color);
        },
        py::arg("values"), py::arg("width"), py::arg("height"), py::arg("color") = 0xCECECE,
        (std::string("A line chart") + AT_PEN + ".").c_str());

    // Trackbar.
    m.def(
        "trackbar",
        [](int width, const py::object& value, const py::object& min, const py::object& max,
           int segments, const py::object& format, unsigned int options, const py::object& step) {
            // The zeros fill the position, which trackbarOf() does not read when the target is
            // null.
            return trackbarOf(nullptr, 0, 0, width, value, min, max, segments, format, options,
                              step);
        },
        py::arg("width"), py::arg("value"), py::arg("min"), py::arg("max"), py::arg("segments") = 1,
        py::arg("format") = py::none(), py::arg("options") = 0, py::arg("step") = 1,
        (std::string("A trackbar") + AT_PEN + ". Returns (changed, value).").c_str());
    // With seven or eight arguments both forms fit by number, and the first argument decides: a
    // width above, an image here. The default step is a Python int because that suits both kinds
    // of value, while 1.0 would be refused beside an int.
    m.def(
        "trackbar",
        [](const py::array& where, int x, int y, int width, const py::object& value,
           const py::object& min, const py::object& max, int segments, const py::object& format,
           unsigned int options, const py::object& step) {
            cv::Mat target = drawTarget(where, "where");
            return trackbarOf(&target, x, y, width, value, min, max, segments, format, options,
                              step);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("width"),
        py::arg("value"), py::arg("min"), py::arg("max"), py::arg("segments") = 1,
        py::arg("format") = py::none(), py::arg("options") = 0, py::arg("step") = 1,
        R"(A horizontal slider at (x, y) on `where`, width by 45 pixels.

While a mouse button is held over it the value follows the cursor; the picture shows the
value as it was on entry. Returns (changed, value): whether the value changed, and the new
value, of the type of `value`: an int value makes an integer trackbar (min, max and step must
be ints too; a dragged value is truncated toward zero), a float a float one.
segments: labelled segments of the scale. format: a printf format of one long double
("%.0Lf"), or on an int trackbar of one int ("%d", "%i"), for every text of the trackbar;
None: "%d" for an int value, "%.1Lf" for a float; another raises Error (code 9). options: TRACKBAR_* flags or-ed together.
step: snapping step and tick spacing under TRACKBAR_SNAP_TO_STEP.

    changed, low = tirn.trackbar(frame, 10, 10, 200, low, 0, 255, 5, "%.0Lf"))");

    // The flags come from the C++ constants, so the two languages cannot drift apart. Scripts join
    // them with | and pass the result as `options`. A new flag of the kit needs a line here before
    // Python can name it.
    m.attr("TRACKBAR_NO_SEGMENT_LABELS") = tirn::TRACKBAR_NO_SEGMENT_LABELS;
    m.attr("TRACKBAR_NO_STEPS") = tirn::TRACKBAR_NO_STEPS;
    m.attr("TRACKBAR_SNAP_TO_STEP") = tirn::TRACKBAR_SNAP_TO_STEP;
    m.attr("TRACKBAR_NO_MIN_MAX_LABELS") = tirn::TRACKBAR_NO_MIN_MAX_LABELS;
    m.attr("TRACKBAR_NO_VALUE_LABEL") = tirn::TRACKBAR_NO_VALUE_LABEL;
    m.attr("TRACKBAR_NO_SCALE") = tirn::TRACKBAR_NO_SCALE;
}

}  // namespace binding
