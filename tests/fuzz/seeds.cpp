// Writes the seed corpus: a few small programs, one for each family of kit calls, in the
// byte format of kit_program.cpp. The fuzzer starts from them; the replay test runs them.
//
//   tirn-fuzz-seeds tests/fuzz/corpus     (writes seed-*.bin there, replacing older ones)

#include "kit_program.hpp"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kitfuzz;

// Indexes into the fixed tables of kit_program.cpp.
const uint8_t CANVAS = 0, TINY = 1, GREY = 2, BGRA = 3, FLOATING = 4, VIEW = 5, EMPTY = 6;
// Positions, not sizes or flags: each goes out as one raw byte, and the order of the tables in
// kit_program.cpp must match. Numbers 4 and 6 have no name here.
const uint8_t RED_10X8 = 0, WHITE_1X1 = 1, BLUE_40X30 = 2, EMPTY_8UC3 = 3, GREY_10X8 = 5, LARGE = 7,
              FLOAT_10X8 = 8;
const uint8_t LABEL_OK = 1, LABEL_QUIT = 2, LABEL_QUIT_MIDDLE = 3, LABEL_QUIT_END = 4,
              LABEL_AMP = 5, LABEL_DOUBLE_AMP = 6, LABEL_LONG = 17;
// Context operands, written as a single byte. CURRENT refers to whichever context was named last
// rather than to a fixed one.
const uint8_t CURRENT = 0, FUZZ = 1, SECOND = 2;
const int LBUTTONDOWN = 1, RBUTTONDOWN = 2, LBUTTONUP = 4, MOUSEMOVE = 0, MOUSEWHEEL = 10;
// These are encoded bytes, so they go through byte(). Handing NAN_REAL to real() would convert it
// to the number 128 and write that instead.
const uint8_t NAN_REAL = REAL_TABLE + 0, INF_REAL = REAL_TABLE + 2, MINUS_INF_REAL = REAL_TABLE + 3;

// Builds a program by appending to one byte vector. Each call returns the writer, so the order of
// a chain is the order of the operands in the file. Nothing checks that an operation got the
// operands it needs: one too few or too many shifts the meaning of what follows.
class Writer {
  public:
    Writer& op(Op op) { return byte(op); }
    Writer& byte(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Writer& flag(bool on) { return byte(on ? 1 : 0); }
    // Uses the one-byte form for -32..191 and the five-byte form for the rest: -1 becomes 31, 'q'
    // (113) becomes 145, and 192 becomes FF C0 00 00 00. The short form stops below INT_TABLE, so
    // a plain number can't be mistaken for a table entry or for INT_RAW.
    Writer& integer(int v) {
        if (v >= -SMALL_BIAS && v < INT_TABLE - SMALL_BIAS) return byte(v + SMALL_BIAS);
        byte(INT_RAW);
        uint32_t bits;
        // Copies the bit pattern, so negative values keep their two's complement form: -33 is
        // written as FF DF FF FF FF.
        std::memcpy(&bits, &v, sizeof(bits));
        return raw(bits, 4);
    }
    // One byte holds multiples of a quarter from -8 to 23.75, as v * 4 + 32: 0.5 becomes 34 and 20
    // becomes 112. Anything else takes nine bytes; 0.4 gives 33.6, which is not whole.
    Writer& real(double v) {
        const double quarters = v * 4 + SMALL_BIAS;
        // The range tests must come before the cast, since converting an infinity or a huge double
        // to int is undefined. NaN fails the first comparison and so takes the raw form.
        if (quarters >= 0 && quarters < REAL_TABLE && quarters == static_cast<int>(quarters)) {
            return byte(static_cast<uint8_t>(quarters));
        }
        byte(REAL_RAW);
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        return raw(bits, 8);
    }
    // A colour has no short form; even 0 takes four bytes.
    Writer& colour(uint32_t c) { return raw(c, 4); }
    Writer& label(uint8_t index) { return byte(index); }
    // An inline label, written where label() would put a table index: a marker, the length, then
    // the characters. The length is one byte, so the text must be at most 255 characters long.
    Writer& text(const std::string& text) {
        byte(0xC0).byte(static_cast<uint8_t>(text.size()));
        for (char c : text) byte(static_cast<uint8_t>(c));
        return *this;
    }
    // The short form of a place: a set flag with no coordinates after it, for a component laid out
    // by the open block. at() clears the flag and adds a target and a position.
    Writer& pen() { return flag(true); }
    Writer& at(uint8_t target, int x, int y) {
        return flag(false).byte(target).integer(x).integer(y);
    }
    Writer& mouse(int event, int x, int y) {
        return op(OP_MOUSE)
            .byte(static_cast<uint8_t>(event))
            .byte(FUZZ)
            .integer(x)
            .integer(y)
            .integer(0);
    }
    // Ending the frame also closes open blocks, which is why many seeds call this without a
    // matching end().
    Writer& update() { return op(OP_UPDATE).byte(CURRENT); }
    Writer& column(int x, int y, int padding) {
        return op(OP_BEGIN).flag(true).at(CANVAS, x, y).integer(-1).integer(-1).integer(padding);
    }
    Writer& end() { return op(OP_END); }

    std::vector<uint8_t> bytes;

  private:
    // Shifting takes the low byte first whatever the byte order of the host, so the seeds are the
    // same on every machine: 0x123456 with a count of 4 gives 56 34 12 00.
    Writer& raw(uint64_t bits, int count) {
        for (int i = 0; i < count; i++) byte(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
};

Writer layout() {
    Writer w;
    w.column(10, 10, 4);
    w.op(OP_BEGIN).flag(false).pen().integer(-1).integer(30).integer(2);
    w.op(OP_RECT).pen().integer(20).integer(20).colour(0xFF0000).colour(0x00FF00);
    w.op(OP_SPACE).integer(5);
    w.op(OP_RECT).pen().integer(-20).integer(-10).colour(0xFFFFFF).colour(0xD00000FF);
    // Closes only the row; the two windows after it are placed in the outer column.
    w.end();
    w.op(OP_WINDOW).pen().integer(120).integer(60).label(LABEL_OK);
    w.op(OP_WINDOW).pen().integer(120).integer(20).text("folded");
    w.end();
    // Left open on purpose, so that the update has a block to close.
    w.op(OP_BEGIN).flag(false).at(VIEW, 5, 5).integer(70).integer(-1).integer(0);
    w.op(OP_SPACE).integer(-3);
    w.op(OP_RECT).pen().integer(10).integer(10).colour(0x123456).colour(0x80FFFFFF);
    w.update();
    w.op(OP_WINDOW).at(GREY, 2, 2).integer(50).integer(30).label(LABEL_LONG);
    w.op(OP_RECT).at(BGRA, -5, -5).integer(30).integer(30).colour(0x10203040).colour(0x7F102030);
    w.update();
    return w;
}

// A hundred nested blocks, the most the kit takes, and one more that the program leaves out.
Writer deepLayout() {
    Writer w;
    w.column(0, 0, 1);
    // The column above is the first block, so the hundredth pass is the one over the limit. Rows
    // and columns alternate, with paddings 0, 1 and 2 in turn.
    for (int i = 0; i < 100; i++) {
        w.op(OP_BEGIN).flag(i % 2 == 0).pen().integer(-1).integer(-1).integer(i % 3);
        w.op(OP_SPACE).integer(1);
    }
    w.op(OP_BUTTON).pen().label(LABEL_OK);
    w.op(OP_END).op(OP_END);
    w.op(OP_CHECKBOX).pen().label(LABEL_QUIT).flag(true).colour(0xFFFFFF);
    w.update();
    return w;
}

// Plays a click over three frames at the same point: hover, press, release. Each event comes
// before the buttons of its frame so that they are called with it already delivered.
Writer buttons() {
    Writer w;
    w.mouse(MOUSEMOVE, 20, 20);
    w.column(10, 10, 3);
    w.op(OP_BUTTON).pen().label(LABEL_QUIT);
    w.op(OP_BUTTON_SIZED).pen().integer(60).integer(25).label(LABEL_QUIT_MIDDLE);
    w.op(OP_BUTTON).pen().label(LABEL_QUIT_END);
    w.update();
    w.mouse(LBUTTONDOWN, 20, 20);
    w.column(10, 10, 3);
    w.op(OP_BUTTON).pen().label(LABEL_QUIT);
    w.update();
    w.mouse(LBUTTONUP, 20, 20);
    w.op(OP_KEY).integer('q');
    w.op(OP_BUTTON).at(CANVAS, 10, 10).label(LABEL_QUIT);
    w.op(OP_BUTTON).at(CANVAS, 100, 10).label(LABEL_AMP);
    w.op(OP_BUTTON).at(CANVAS, 100, 50).label(LABEL_DOUBLE_AMP);
    w.op(OP_BUTTON_SIZED).at(TINY, 0, 0).integer(3).integer(3).text("&x&&y&");
    w.update();
    return w;
}

Writer imageButtons() {
    Writer w;
    w.mouse(RBUTTONDOWN, 15, 12);
    w.op(OP_IMAGE).at(CANVAS, 10, 10).byte(BLUE_40X30);
    w.op(OP_IMAGE).at(CANVAS, 190, 140).byte(RED_10X8);
    w.op(OP_IMAGE).at(CANVAS, 195, 10).byte(RED_10X8);  // partly outside: refused
    w.op(OP_IMAGE).at(GREY, 0, 0).byte(GREY_10X8);
    w.op(OP_IMAGE).at(FLOATING, 1, 1).byte(FLOAT_10X8);
    w.op(OP_IMAGE).at(CANVAS, 0, 0).byte(LARGE);  // larger than the canvas
    w.op(OP_IMAGE).at(CANVAS, 5, 5).byte(EMPTY_8UC3);
    w.column(60, 60, 2);
    w.op(OP_IMAGE).pen().byte(WHITE_1X1);
    w.op(OP_BUTTON_IMAGE).pen().byte(RED_10X8).byte(RED_10X8).byte(RED_10X8);
    // Same call with a different image in the middle, so the three no longer match.
    w.op(OP_BUTTON_IMAGE).pen().byte(RED_10X8).byte(BLUE_40X30).byte(RED_10X8);
    w.update();
    w.op(OP_BUTTON_IMAGE).at(CANVAS, 10, 10).byte(RED_10X8).byte(RED_10X8).byte(RED_10X8);
    w.update();
    return w;
}

Writer texts() {
    Writer w;
    w.op(OP_TEXT).at(CANVAS, 5, 5).label(LABEL_OK).real(0.5).colour(0xCECECE);
    w.op(OP_TEXT).at(TINY, 0, 0).label(LABEL_LONG).real(2).colour(0xFFFFFF);
    w.column(5, 20, 1);
    w.op(OP_TEXT).pen().text("tab\tand\xff").real(0.25).colour(0x00FF00);
    // The form decides which operands follow: 0 has a place and a font, 1 only a place, 2 only a
    // font, 3 neither. Recipe 9 is form 1, placed at (90, 45). The two conditions must stay in
    // step with the decoder.
    for (uint8_t recipe = 0; recipe < 12; recipe++) {
        const uint8_t form = recipe % 4;
        w.op(OP_PRINTF).byte(form);
        if (form < 2) w.byte(CANVAS).integer(10 * recipe).integer(5 * recipe);
        if (form == 0 || form == 2) w.real(0.4).colour(0xCECECE);
        w.byte(recipe).integer(-7).integer(1234567).real(3.25).label(LABEL_QUIT);
    }
    w.op(OP_PRINTF).byte(2).real(0.4).colour(0).byte(9).integer(0).integer(0).byte(NAN_REAL).label(
        0);
    w.update();
    return w;
}

Writer checkboxAndCounters() {
    Writer w;
    w.mouse(LBUTTONUP, 12, 12);
    w.op(OP_CHECKBOX).at(CANVAS, 10, 10).label(LABEL_OK).flag(false).colour(0xCECECE);
    w.column(10, 40, 5);
    w.op(OP_CHECKBOX).pen().label(LABEL_LONG).flag(true).colour(0x00FF00);
    w.op(OP_COUNTER_INT).pen().integer(5).integer(1).byte(0);
    w.op(OP_COUNTER_REAL).pen().real(0.5).real(0.25).byte(0);
    w.update();
    // One event serves both counters of the frame, drawn at the same place, so the int and the
    // double versions meet the same click.
    w.mouse(LBUTTONUP, 15, 50);  // on "-"
    w.op(OP_COUNTER_INT).at(CANVAS, 5, 40).integer(5).integer(-3).byte(10);
    w.op(OP_COUNTER_REAL).at(CANVAS, 5, 40).real(1).real(-0.5).byte(7);
    w.update();
    w.mouse(LBUTTONUP, 85, 50);  // on "+"
    w.op(OP_COUNTER_INT).at(CANVAS, 5, 40).integer(5).integer(7).byte(6);
    w.op(OP_COUNTER_REAL).at(CANVAS, 5, 40).byte(INF_REAL).byte(NAN_REAL).byte(5);
    w.update();
    return w;
}

Writer trackbars() {
    Writer w;
    w.mouse(LBUTTONDOWN, 80, 20);
    w.column(0, 0, 0);
    for (uint8_t type = 0; type < 10; type++) {
        // Types 2, 3 and 9 read their numbers as reals, the others as small ints. The wrong kind
        // would still be read, but as other values.
        const bool floating = type == 2 || type == 3 || type == 9;
        w.op(OP_TRACKBAR).byte(type).pen().integer(150);
        if (floating) {
            w.real(2).real(-4).real(20);
        } else {
            w.byte(2 + SMALL_BIAS).byte(0 + SMALL_BIAS).byte(100 + SMALL_BIAS);
        }
        w.integer(type % 5).byte(type).integer(type * 7);
        if (floating) {
            w.real(0.5);
        } else {
            w.byte(3 + SMALL_BIAS);
        }
        // The update closes the column, so a new one is opened for the pen() calls of types 5 to
        // 9, now with the press at x = 120.
        if (type == 4)
            w.update().mouse(MOUSEMOVE, 120, 20).mouse(LBUTTONDOWN, 120, 20).column(0, 0, 0);
    }
    w.end();
    w.op(OP_TRACKBAR)
        .byte(3)
        .at(CANVAS, 10, 100)
        .integer(28)
        .real(1)
        .real(0)
        .real(2)
        .integer(1)
        .byte(0)
        .integer(0)
        .real(1);
    // NaN first, then two equal reals, and minus infinity as the last operand.
    w.op(OP_TRACKBAR)
        .byte(3)
        .at(CANVAS, 10, 100)
        .integer(180)
        .byte(NAN_REAL)
        .real(5)
        .real(5)
        .integer(-4)
        .byte(1)
        .integer(4)
        .byte(MINUS_INF_REAL);
    w.update();
    return w;
}

Writer sparklines() {
    Writer w;
    // The byte after the place is the number of reals that follow, here six. The later calls cover
    // none, one, three equal and three non-finite values.
    w.op(OP_SPARKLINE)
        .at(CANVAS, 10, 10)
        .byte(6)
        .real(1)
        .real(3)
        .real(2)
        .byte(NAN_REAL)
        .real(-1)
        .real(5)
        .integer(100)
        .integer(40)
        .colour(0x00FF00);
    w.column(10, 60, 2);
    w.op(OP_SPARKLINE).pen().byte(0).integer(50).integer(20).colour(0xFFFFFF);
    w.op(OP_SPARKLINE).pen().byte(1).real(4).integer(50).integer(20).colour(0xFFFFFF);
    w.op(OP_SPARKLINE).pen().byte(3).real(2).real(2).real(2).integer(50).integer(20).colour(0);
    w.op(OP_SPARKLINE)
        .pen()
        .byte(3)
        .byte(INF_REAL)
        .byte(MINUS_INF_REAL)
        .byte(NAN_REAL)
        .integer(0)
        .integer(-5)
        .colour(0xFF);
    w.update();
    return w;
}

Writer mouseAndContexts() {
    Writer w;
    w.mouse(LBUTTONDOWN, 10, 10).mouse(MOUSEWHEEL, -5, 300);
    // Spelled out because mouse() writes the event as one byte and always names FUZZ. The extreme
    // coordinates take the five-byte form.
    w.op(OP_MOUSE).byte(0xF0).integer(-1).byte(SECOND).integer(INT_MIN).integer(INT_MAX).integer(7);
    for (uint8_t form = 0; form < 5; form++) {
        w.op(OP_QUERY).byte(form).byte(FUZZ).byte(form % 3).integer(2 + form);
    }
    w.op(OP_IAREA).integer(0).integer(0).integer(20).integer(20);
    w.op(OP_IAREA).integer(5).integer(5).integer(0).integer(-3);
    w.op(OP_CONTEXT).byte(SECOND);
    w.op(OP_QUERY).byte(2).byte(CURRENT).byte(0).integer(7);
    w.op(OP_UPDATE).byte(SECOND);
    w.op(OP_INIT).byte(2).byte(1);
    w.op(OP_CONTEXT).byte(CURRENT);
    w.op(OP_KEY).integer(-1);
    w.update();
    // An index beyond the three contexts named above.
    w.op(OP_UPDATE).byte(4);
    return w;
}

}  // namespace

// Returns 2 for a wrong command line and 1 at the first seed that can't be written, leaving those
// before it in place. The folder must already exist.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tirn-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::vector<std::pair<const char*, Writer>> seeds = {
        {"layout", layout()},
        {"deep-layout", deepLayout()},
        {"buttons", buttons()},
        {"image-buttons", imageButtons()},
        {"texts", texts()},
        {"checkbox-counters", checkboxAndCounters()},
        {"trackbars", trackbars()},
        {"sparklines", sparklines()},
        {"mouse-contexts", mouseAndContexts()},
    };
    for (const auto& [name, writer] : seeds) {
        const std::string path = std::string(argv[1]) + "/seed-" + name + ".bin";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(writer.bytes.data()),
                  static_cast<std::streamsize>(writer.bytes.size()));
        // A failed open also ends up here, since writing to a stream in a failed state does
        // nothing and keeps the error.
        if (!out) {
            std::fprintf(stderr, "cannot write seed: %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
