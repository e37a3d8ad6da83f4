// The libFuzzer entry point: each input is a program of mouse events and kit calls
// (kit_program.cpp describes the bytes). scripts/fuzz.sh builds and runs it.

#include "kit_program.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kitfuzz::run(data, size);
    return 0;
}
