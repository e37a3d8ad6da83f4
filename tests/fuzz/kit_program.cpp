// The kit driven by a byte string. Every byte string is a program, and no program misuses
// the kit in a way that it reports as a fatal error (those end the process by design); all
// else it may do, and it must run clean under the sanitizers.
//
// Byte format
// -----------
// A program is a run of operations. Each starts with one byte, taken modulo OP_COUNT (the
// order of kit_program.hpp), and goes on with its operands. Past the end every byte reads
// as 0, so any string, the empty one too, is a whole program.
//
// Operands, each read in the order listed:
//   byte     one byte
//   flag     one byte, its lowest bit
//   pick     one byte modulo the size of a fixed table: an entry of that table
//   int      one byte b: below 0xE0 the small value b - 32 (-32..191: the 200 by 150 canvas
//            and a margin round it); from 0xE0 an entry of EDGE_INTS (INT_MIN, INT_MAX, ...);
//            0xFF is followed by 4 bytes, a raw int, little-endian
//   real     one byte b: below 0x80 the value (b - 32) / 4; from 0x80 an entry of EDGE_REALS
//            (NaN, the infinities, DBL_MAX, ...), counted modulo its size; 0xFF is followed
//            by 8 bytes, a raw double, little-endian
//   colour   4 bytes, little-endian: 0xAARRGGBB
//   text     one byte b: below 0xC0 an entry of LABELS (with '&' first, inside, last,
//            doubled, and plain texts); from 0xC0 a length byte (modulo 48) and that many
//            raw bytes
//   place    flag: 1 draws at the pen of the innermost open block (a column at (0, 0) of the
//            canvas is opened first when none is); 0 reads a target (pick of Images::targets:
//            the canvas, 1 by 1, grey, four-channel, floating-point, a view into the canvas,
//            empty) and x, y (ints) and draws there
//   name     pick of WINDOWS ("" is the current window; one name is never made current)
//
// Operations:
//   MOUSE         event (byte: below 0xF0 one of the 12 event codes, else an int), name,
//                 x, y, flags (ints); fed through the kit's mouse handler
//   UPDATE        name: closes the open blocks, innermost first, then update(name)
//   INIT          pick of the three window names, then a key delay (pick: -1, 0, INT_MIN)
//   CONTEXT       name: context(name)
//   KEY           int: the key code the last key wait returned
//   QUERY         pick of the five mouse() forms, name, button (pick of three), query code
//                 (int); each form uses those it takes
//   IAREA         x, y, width, height (ints)
//   BEGIN         flag (1 a column), place, width, height, padding (ints); nothing is opened
//                 with 100 blocks open
//   END           closes the innermost block with the end of its kind; nothing when none is
//   SPACE         int, at the pen
//   WINDOW        place, width, height (ints), title (text)
//   RECT          place, width, height (ints), border, fill (colours)
//   IMAGE         place, picture (pick of Images::pictures: sizes from empty to larger than
//                 the canvas, several types)
//   TEXT          place, text, scale (real), colour
//   PRINTF        pick of the four printf forms; for the two on an image a target, x, y
//                 (no flag); scale (real) and colour for the two forms that take them; a
//                 recipe (pick of 12 fixed formats); then the arguments the recipes share:
//                 two ints, a real and a text
//   BUTTON        place, label (text)
//   BUTTON_SIZED  place, width, height (ints), label
//   BUTTON_IMAGE  place, idle, over, pressed (picks of Images::pictures)
//   CHECKBOX      place, label, state (flag), colour
//   COUNTER_INT   place, value, step (ints), format (pick of INT_FORMATS)
//   COUNTER_REAL  place, value, step (reals), format (pick of REAL_FORMATS)
//   TRACKBAR      type (pick of ten number types), place, width (int), value, min, max (of
//                 the type), segments (int), format (pick of TRACKBAR_FORMATS), options
//                 (int, as unsigned), step (of the type). A number of a floating type is a
//                 real (infinite where the type cannot hold it); of an integer type one byte
//                 b: below 0xF8 the value b - 32, 0xF8 to 0xFE the type's lowest, lowest + 1,
//                 max - 1, max, max / 2, lowest / 2 and 0, and 0xFF is followed by the
//                 type's own bytes, little-endian
//   SPARKLINE     place, count (byte modulo 40), that many values (reals), width, height
//                 (ints), colour
//
// The fatal errors are kept out so:
//   1, 4  END closes only an open block, with its own kind of end;
//   2     UPDATE, and the end of the program, close every open block first;
//   3     a pen form with no open block opens a column first;
//   5     the program starts by naming a window, and INIT names one too (never "");
//   6     a query for one button picks one of the three;
//   7     BEGIN with 100 blocks open does nothing;
//   8     init() with a list is never called;
//   9     formats come from tables of formats the kit accepts.
// Windows are never opened: the public init() and watch() open them, so the program names
// windows as the kit's tests do. The key delay stays 0 or less, since a key wait without a
// window still sleeps; KEY sets the key the wait would have returned instead.
//
// OpenCV raises its exception when a pasted image (image(), an image button) does not lie
// wholly inside its target or differs from it in size or type, as the kit documents: only
// then is the exception caught. Any other exception escapes and fails the run.

#include "kit_program.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tirn/internal.hpp>
#include <type_traits>
#include <vector>

namespace kitfuzz {
namespace {

using namespace tirn;

const int EDGE_INTS[] = {
    INT_MIN,      INT_MIN + 1, INT_MIN / 2, -1000000000, -16777216,   -1000000,     -65536,
    -32768,       -1000,       -500,        -256,        -(1 << 30),  192,          255,
    256,          300,         500,         1000,        4096,        32767,        65536,
    1000000,      16777216,    1000000000,  1 << 30,     INT_MAX / 2, INT_MAX - 29, INT_MAX - 28,
    INT_MAX - 14, INT_MAX - 1, INT_MAX,
};
static_assert(sizeof(EDGE_INTS) / sizeof(int) == INT_RAW - INT_TABLE, "one entry per byte");

const double EDGE_REALS[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    DBL_MAX,
    -DBL_MAX,
    DBL_MIN,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    DBL_EPSILON,
    1e300,
    -1e300,
    1e-300,
    0.1,
    0.39,
    0.4,
    1e9,
    -1e9,
    2147483647.0,
    2147483648.0,
    -2147483649.0,
    9007199254740993.0,
    9.3e18,
    -9.3e18,
    1.9e19,
    1e20,
    FLT_MAX,
    -FLT_MAX,
    3.5e38,
    1e6,
    255.5,
    -0.5,
    0.5,
    1e-3,
};
const size_t EDGE_REAL_COUNT = sizeof(EDGE_REALS) / sizeof(double);

const char* const LABELS[] = {
    "",
    "OK",
    "&Quit",
    "Q&uit",
    "Quit&",
    "&",
    "&&",
    "&&&",
    "a&&b",
    "&a&b",
    "x&&",
    "&\xff",
    "\xc3\xa9t\xc3\xa9",
    "Use Canny Edge",
    "tab\there",
    "line\nbreak",
    "100% %s %n %d",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW&W",
};

const char* const WINDOWS[] = {"", "fuzz", "second", "third", "never-current"};
const char* const NAMES[] = {"fuzz", "second", "third"};  // the ones INIT may name

const char* const INT_FORMATS[] = {"%d", "%5d",  "%-8d|",           "%+d",    "%x",
                                   "%o", "%c",   "%d %%",           "%1100d", "%08d",
                                   "%i", "%.0d", "value: %d of 100"};
const char* const REAL_FORMATS[] = {"%.2f", "%f",     "%e",       "%g",     "%.0f",
                                    "%a",   "%10.3e", "%1100.2f", "%.100f", "%+.1f %%"};
const char* const TRACKBAR_FORMATS[] = {"%.0Lf",  "%.1Lf",    "%Lf",       "%Le",      "%Lg",
                                        "%La",    "%.3Lf",    "%1100.1Lf", "%+08.3LG", "%.2Lf%%",
                                        "%Lg px", "%-10.2Le", "%.40Lf"};

template <typename T, size_t N>
constexpr size_t countOf(T (&)[N]) {
    return N;
}

// Operands out of the byte string; past its end, zeros.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    bool flag() { return (byte() & 1) != 0; }

    size_t pick(size_t count) { return byte() % count; }

    uint64_t raw(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; i++) value |= static_cast<uint64_t>(byte()) << (8 * i);
        return value;
    }

    int integer() {
        const uint8_t b = byte();
        if (b < INT_TABLE) return b - SMALL_BIAS;
        if (b < INT_RAW) return EDGE_INTS[b - INT_TABLE];
        const uint32_t bits = static_cast<uint32_t>(raw(4));
        int value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    double real() {
        const uint8_t b = byte();
        if (b < REAL_TABLE) return (b - SMALL_BIAS) / 4.0;
        if (b < REAL_RAW) return EDGE_REALS[(b - REAL_TABLE) % EDGE_REAL_COUNT];
        const uint64_t bits = raw(8);
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    unsigned int colour() { return static_cast<unsigned int>(raw(4)); }

    std::string text() {
        const uint8_t b = byte();
        if (b < 0xC0) return LABELS[b % countOf(LABELS)];
        const size_t length = byte() % 48;
        std::string text;
        for (size_t i = 0; i < length; i++) text += static_cast<char>(byte());
        return text;
    }

    // A value of a trackbar's type: a real for floating types (infinite where the type
    // cannot hold it); for integers a small value, one of the type's limits, or raw bytes.
    template <typename T>
    T number() {
        if constexpr (std::is_floating_point<T>::value) {
            const double value = real();
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<T>::max()) {
                return value > 0 ? std::numeric_limits<T>::infinity()
                                 : -std::numeric_limits<T>::infinity();
            }
            return static_cast<T>(value);
        } else {
            using limits = std::numeric_limits<T>;
            const uint8_t b = byte();
            if (b < 0xF8) return static_cast<T>(b - SMALL_BIAS);
            switch (b) {
                case 0xF8:
                    return limits::lowest();
                case 0xF9:
                    return static_cast<T>(limits::lowest() + 1);
                case 0xFA:
                    return static_cast<T>(limits::max() - 1);
                case 0xFB:
                    return limits::max();
                case 0xFC:
                    return static_cast<T>(limits::max() / 2);
                case 0xFD:
                    return static_cast<T>(limits::lowest() / 2);
                case 0xFE:
                    return 0;
                default:
                    return static_cast<T>(raw(sizeof(T)));
            }
        }
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The images one program draws on and pastes, made afresh for each.
struct Images {
    cv::Mat canvas{150, 200, CV_8UC3, cv::Scalar(49, 52, 49)};
    std::vector<cv::Mat> targets;
    std::vector<cv::Mat> pictures;

    Images() {
        targets = {canvas,
                   cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(0)),
                   cv::Mat(40, 60, CV_8UC1, cv::Scalar::all(0)),
                   cv::Mat(40, 60, CV_8UC4, cv::Scalar::all(0)),
                   cv::Mat(30, 40, CV_32FC3, cv::Scalar::all(0)),
                   canvas(cv::Rect(50, 40, 80, 60)),
                   cv::Mat()};
        pictures = {cv::Mat(8, 10, CV_8UC3, cv::Scalar(0, 0, 255)),
                    cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(255)),
                    cv::Mat(30, 40, CV_8UC3, cv::Scalar(255, 0, 0)),
                    cv::Mat(0, 0, CV_8UC3),
                    cv::Mat(),
                    cv::Mat(8, 10, CV_8UC1, cv::Scalar::all(128)),
                    cv::Mat(8, 10, CV_8UC4, cv::Scalar::all(128)),
                    cv::Mat(200, 300, CV_8UC3, cv::Scalar::all(7)),
                    cv::Mat(8, 10, CV_32FC3, cv::Scalar::all(0.5)),
                    cv::Mat(150, 200, CV_8UC3, cv::Scalar::all(1))};
    }
};

// Where a component goes: at the pen, or on a target at (x, y).
struct Place {
    bool atPen = true;
    cv::Mat* target = nullptr;
    int x = 0;
    int y = 0;
};

class Program {
  public:
    Program(const uint8_t* data, size_t size) : in_(data, size) {}

    void run() {
        while (!in_.done()) step();
        closeAll();
        tirn::update();
    }

  private:
    void step() {
        switch (in_.byte() % OP_COUNT) {
            case OP_MOUSE:
                return mouseEvent();
            case OP_UPDATE:
                return endFrame();
            case OP_INIT:
                return init();
            case OP_CONTEXT:
                return tirn::context(WINDOWS[in_.pick(countOf(WINDOWS))]);
            case OP_KEY:
                internal::gLastKeyPressed = in_.integer();
                return;
            case OP_QUERY:
                return query();
            case OP_IAREA:
                return area();
            case OP_BEGIN:
                return begin();
            case OP_END:
                return end();
            case OP_SPACE:
                return space();
            case OP_WINDOW:
                return window();
            case OP_RECT:
                return rect();
            case OP_IMAGE:
                return image();
            case OP_TEXT:
                return text();
            case OP_PRINTF:
                return printf();
            case OP_BUTTON:
                return button();
            case OP_BUTTON_SIZED:
                return buttonSized();
            case OP_BUTTON_IMAGE:
                return buttonImage();
            case OP_CHECKBOX:
                return checkbox();
            case OP_COUNTER_INT:
                return counter<int>(INT_FORMATS, countOf(INT_FORMATS));
            case OP_COUNTER_REAL:
                return counter<double>(REAL_FORMATS, countOf(REAL_FORMATS));
            case OP_TRACKBAR:
                return trackbar();
            case OP_SPARKLINE:
                return sparkline();
            default:
                return;
        }
    }

    //-------------------------------------------------------------------------
    // Frames, contexts and the mouse
    //-------------------------------------------------------------------------

    void mouseEvent() {
        const uint8_t b = in_.byte();
        const int event = b < 0xF0 ? b % 12 : in_.integer();
        const char* name = WINDOWS[in_.pick(countOf(WINDOWS))];
        const int x = in_.integer();
        const int y = in_.integer();
        const int flags = in_.integer();
        tirn::handleMouse(event, x, y, flags, internal::getContext(name));
    }

    void endFrame() {
        const char* name = WINDOWS[in_.pick(countOf(WINDOWS))];
        closeAll();
        tirn::update(name);
    }

    void init() {
        const char* name = NAMES[in_.pick(countOf(NAMES))];
        const int delays[] = {-1, 0, INT_MIN};
        internal::init(name, delays[in_.pick(countOf(delays))]);
    }

    void query() {
        const size_t form = in_.pick(5);
        const char* name = WINDOWS[in_.pick(countOf(WINDOWS))];
        const int button = static_cast<int>(in_.pick(3));
        const int code = in_.integer();
        switch (form) {
            case 0:
                tirn::mouse(name);
                return;
            case 1:
                tirn::mouse(name, code);
                return;
            case 2:
                tirn::mouse(code);
                return;
            case 3:
                tirn::mouse(name, button, code);
                return;
            default:
                tirn::mouse(button, code);
                return;
        }
    }

    void area() {
        const int x = in_.integer();
        const int y = in_.integer();
        const int width = in_.integer();
        const int height = in_.integer();
        tirn::iarea(x, y, width, height);
    }

    //-------------------------------------------------------------------------
    // Layout
    //-------------------------------------------------------------------------

    void begin() {
        const bool column = in_.flag();
        const Place place = where();
        const int width = in_.integer();
        const int height = in_.integer();
        const int padding = in_.integer();
        if (open_.size() >= static_cast<size_t>(internal::STACK_SIZE)) return;
        const int kind = column ? BLOCK_COLUMN : BLOCK_ROW;
        if (place.atPen) {
            column ? tirn::beginColumn(width, height, padding)
                   : tirn::beginRow(width, height, padding);
        } else {
            column ? tirn::beginColumn(*place.target, place.x, place.y, width, height, padding)
                   : tirn::beginRow(*place.target, place.x, place.y, width, height, padding);
        }
        open_.push_back(kind);
    }

    void end() {
        if (open_.empty()) return;
        open_.back() == BLOCK_COLUMN ? tirn::endColumn() : tirn::endRow();
        open_.pop_back();
    }

    void closeAll() {
        while (!open_.empty()) end();
    }

    void space() {
        const int value = in_.integer();
        ensureBlock();
        tirn::space(value);
    }

    // Reads a place; a pen form makes sure a block is open.
    Place where() {
        if (in_.flag()) {
            ensureBlock();
            return Place();
        }
        return onImage();
    }

    Place onImage() {
        Place place;
        place.atPen = false;
        place.target = &images_.targets[in_.pick(images_.targets.size())];
        place.x = in_.integer();
        place.y = in_.integer();
        return place;
    }

    void ensureBlock() {
        if (!open_.empty()) return;
        tirn::beginColumn(images_.canvas, 0, 0);
        open_.push_back(BLOCK_COLUMN);
    }

    //-------------------------------------------------------------------------
    // Components
    //-------------------------------------------------------------------------

    void window() {
        const Place place = where();
        const int width = in_.integer();
        const int height = in_.integer();
        const std::string title = in_.text();
        if (place.atPen) {
            tirn::window(width, height, title);
        } else {
            tirn::window(*place.target, place.x, place.y, width, height, title);
        }
    }

    void rect() {
        const Place place = where();
        const int width = in_.integer();
        const int height = in_.integer();
        const unsigned int border = in_.colour();
        const unsigned int fill = in_.colour();
        if (place.atPen) {
            tirn::rect(width, height, border, fill);
        } else {
            tirn::rect(*place.target, place.x, place.y, width, height, border, fill);
        }
    }

    cv::Mat& picture() { return images_.pictures[in_.pick(images_.pictures.size())]; }

    // Whether OpenCV may refuse to paste `shown` pictures at the place: one of them differs
    // from the first in size or type, or the first does not lie wholly inside the target or
    // differs from it in type.
    bool mayRefuse(const Place& place, const std::vector<const cv::Mat*>& shown) const {
        const tirn_block_t& block =
            place.atPen ? internal::gStack[internal::gStackCount] : internal::gScreen;
        const cv::Mat& target = place.atPen ? block.target : *place.target;
        const cv::Point at = place.atPen ? block.pen : cv::Point(place.x, place.y);
        const cv::Mat& first = *shown.front();
        for (const cv::Mat* picture : shown) {
            if (picture->size() != first.size() || picture->type() != first.type()) return true;
        }
        const bool inside = at.x >= 0 && at.y >= 0 &&
                            static_cast<long long>(at.x) + first.cols <= target.cols &&
                            static_cast<long long>(at.y) + first.rows <= target.rows;
        return !inside || first.type() != target.type();
    }

    template <typename Paste>
    void paste(const Place& place, const std::vector<const cv::Mat*>& shown, Paste call) {
        if (!mayRefuse(place, shown)) return call();
        try {
            call();
        } catch (const cv::Exception&) {
            // OpenCV's documented refusal; nothing was drawn or reported.
        }
    }

    void image() {
        const Place place = where();
        cv::Mat& pasted = picture();
        paste(place, {&pasted}, [&] {
            if (place.atPen) {
                tirn::image(pasted);
            } else {
                tirn::image(*place.target, place.x, place.y, pasted);
            }
        });
    }

    void text() {
        const Place place = where();
        const std::string text = in_.text();
        const double scale = in_.real();
        const unsigned int colour = in_.colour();
        if (place.atPen) {
            tirn::text(text, scale, colour);
        } else {
            tirn::text(*place.target, place.x, place.y, text, scale, colour);
        }
    }

    // One of the four printf forms with the format and its arguments.
    template <typename... Args>
    void printfForms(size_t form, const Place& place, double scale, unsigned int colour,
                     const char* format, Args... args) {
        switch (form) {
            case 0:
                tirn::printf(*place.target, place.x, place.y, scale, colour, format, args...);
                return;
            case 1:
                tirn::printf(*place.target, place.x, place.y, format, args...);
                return;
            case 2:
                tirn::printf(scale, colour, format, args...);
                return;
            default:
                tirn::printf(format, args...);
                return;
        }
    }

    void printf() {
        const size_t form = in_.pick(4);
        Place place;
        if (form < 2) {
            place = onImage();
        } else {
            ensureBlock();
        }
        const double scale = form == 0 || form == 2 ? in_.real() : internal::TEXT_SCALE;
        const unsigned int colour = form == 0 || form == 2 ? in_.colour() : internal::TEXT_COLOR;
        const size_t recipe = in_.pick(12);
        const int a = in_.integer();
        const int b = in_.integer();
        const double r = in_.real();
        const std::string s = in_.text();
        switch (recipe) {
            case 0:
                return printfForms(form, place, scale, colour, "%d", a);
            case 1:
                return printfForms(form, place, scale, colour, "%s", s.c_str());
            case 2:
                return printfForms(form, place, scale, colour, "%.2f", r);
            case 3:
                return printfForms(form, place, scale, colour, "%d/%d %s", a, b, s.c_str());
            case 4:
                return printfForms(form, place, scale, colour, "%5.1f%%", r);
            case 5:
                return printfForms(form, place, scale, colour, "%c", a & 0x7F);
            case 6:
                return printfForms(form, place, scale, colour, "%u", static_cast<unsigned>(a));
            case 7:
                return printfForms(form, place, scale, colour, "%lld",
                                   static_cast<long long>(a) * b);
            case 8:
                return printfForms(form, place, scale, colour, "%1500d", a);
            case 9:
                return printfForms(form, place, scale, colour, "%g and %e", r, r);
            case 10:
                return printfForms(form, place, scale, colour, "no conversion", a);
            default:
                return printfForms(form, place, scale, colour, "%-20s|%x", s.c_str(), b);
        }
    }

    void button() {
        const Place place = where();
        const std::string label = in_.text();
        if (place.atPen) {
            tirn::button(label);
        } else {
            tirn::button(*place.target, place.x, place.y, label);
        }
    }

    void buttonSized() {
        const Place place = where();
        const int width = in_.integer();
        const int height = in_.integer();
        const std::string label = in_.text();
        if (place.atPen) {
            tirn::button(width, height, label);
        } else {
            tirn::button(*place.target, place.x, place.y, width, height, label);
        }
    }

    void buttonImage() {
        const Place place = where();
        cv::Mat& idle = picture();
        cv::Mat& over = picture();
        cv::Mat& pressed = picture();
        paste(place, {&idle, &over, &pressed}, [&] {
            if (place.atPen) {
                tirn::button(idle, over, pressed);
            } else {
                tirn::button(*place.target, place.x, place.y, idle, over, pressed);
            }
        });
    }

    void checkbox() {
        const Place place = where();
        const std::string label = in_.text();
        bool state = in_.flag();
        const unsigned int colour = in_.colour();
        if (place.atPen) {
            tirn::checkbox(label, &state, colour);
        } else {
            tirn::checkbox(*place.target, place.x, place.y, label, &state, colour);
        }
    }

    template <typename T>
    void counter(const char* const formats[], size_t count) {
        const Place place = where();
        T value;
        T step;
        if constexpr (std::is_same<T, int>::value) {
            value = in_.integer();
            step = in_.integer();
        } else {
            value = in_.real();
            step = in_.real();
        }
        const char* format = formats[in_.pick(count)];
        if (place.atPen) {
            tirn::counter(&value, step, format);
        } else {
            tirn::counter(*place.target, place.x, place.y, &value, step, format);
        }
    }

    template <typename T>
    void trackbarOf() {
        const Place place = where();
        const int width = in_.integer();
        T value = in_.number<T>();
        const T min = in_.number<T>();
        const T max = in_.number<T>();
        const int segments = in_.integer();
        const char* format = TRACKBAR_FORMATS[in_.pick(countOf(TRACKBAR_FORMATS))];
        const unsigned int options = static_cast<unsigned int>(in_.integer());
        const T step = in_.number<T>();
        if (place.atPen) {
            tirn::trackbar<T>(width, &value, min, max, segments, format, options, step);
        } else {
            tirn::trackbar<T>(*place.target, place.x, place.y, width, &value, min, max, segments,
                              format, options, step);
        }
    }

    void trackbar() {
        switch (in_.pick(10)) {
            case 0:
                return trackbarOf<int>();
            case 1:
                return trackbarOf<unsigned int>();
            case 2:
                return trackbarOf<float>();
            case 3:
                return trackbarOf<double>();
            case 4:
                return trackbarOf<long long>();
            case 5:
                return trackbarOf<int8_t>();
            case 6:
                return trackbarOf<uint8_t>();
            case 7:
                return trackbarOf<short>();
            case 8:
                return trackbarOf<unsigned long long>();
            default:
                return trackbarOf<long double>();
        }
    }

    void sparkline() {
        const Place place = where();
        std::vector<double> values(in_.byte() % 40);
        for (double& value : values) value = in_.real();
        const int width = in_.integer();
        const int height = in_.integer();
        const unsigned int colour = in_.colour();
        if (place.atPen) {
            tirn::sparkline(values, width, height, colour);
        } else {
            tirn::sparkline(*place.target, values, place.x, place.y, width, height, colour);
        }
    }

    Reader in_;
    Images images_;
    std::vector<int> open_;  // kinds of the open blocks, innermost last
};

// The kit as a new process has it, with one window named.
void resetKit() {
    using namespace tirn::internal;
    gContexts.clear();
    gDefaultContext.clear();
    gCurrentContext.clear();
    gStackCount = -1;
    for (tirn_block_t& block : gStack) block = tirn_block_t();
    gScreen = tirn_block_t();
    internal::init(NAMES[0], -1);
}

}  // namespace

void run(const uint8_t* data, size_t size) {
    resetKit();
    Program(data, size).run();
}

}  // namespace kitfuzz
