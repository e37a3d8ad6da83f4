// A byte string read as a program of mouse events and kit calls: the fuzz target and the
// corpus replay both run it. The byte format is described in kit_program.cpp.

#ifndef TIRN_TESTS_FUZZ_KIT_PROGRAM_HPP
#define TIRN_TESTS_FUZZ_KIT_PROGRAM_HPP

#include <cstddef>
#include <cstdint>

namespace kitfuzz {

/// The operations, by the value of their first byte modulo OP_COUNT.
enum Op : uint8_t {
    OP_MOUSE,         // an event through the kit's mouse handler
    OP_UPDATE,        // closes what is open, then ends the frame
    OP_INIT,          // names the default and current window
    OP_CONTEXT,       // names the current window
    OP_KEY,           // the key the last key wait returned
    OP_QUERY,         // one of the mouse() queries
    OP_IAREA,         // iarea()
    OP_BEGIN,         // opens a row or column
    OP_END,           // closes the innermost block
    OP_SPACE,         // space()
    OP_WINDOW,        // window()
    OP_RECT,          // rect()
    OP_IMAGE,         // image()
    OP_TEXT,          // text()
    OP_PRINTF,        // one of the four printf() forms
    OP_BUTTON,        // a text button of the label's size
    OP_BUTTON_SIZED,  // a text button of a given size
    OP_BUTTON_IMAGE,  // an image button
    OP_CHECKBOX,      // checkbox()
    OP_COUNTER_INT,   // counter() on an int
    OP_COUNTER_REAL,  // counter() on a double
    OP_TRACKBAR,      // trackbar<T>() for one of several types
    OP_SPARKLINE,     // sparkline()
    OP_COUNT
};

/// Operand bytes the encoding shares with whoever writes programs by hand.
const int SMALL_BIAS = 32;        // a small int v is the byte v + 32, for v in -32..191
const uint8_t INT_TABLE = 0xE0;   // first byte of the table of edge values
const uint8_t INT_RAW = 0xFF;     // the int follows in 4 bytes, little-endian
const uint8_t REAL_TABLE = 0x80;  // first byte of the table of edge doubles
const uint8_t REAL_RAW = 0xFF;    // the double follows in 8 bytes, little-endian

/// Runs the program from a clean kit: no context but the one it names, no open block.
/// Ends every frame it began, so the kit is left clean too.
void run(const uint8_t* data, size_t size);

}  // namespace kitfuzz

#endif  // TIRN_TESTS_FUZZ_KIT_PROGRAM_HPP
