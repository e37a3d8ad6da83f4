// A counting allocator for the whole process: every malloc, calloc, realloc and aligned
// allocation (C++'s operator new and OpenCV's image buffers among them) is counted while a
// count is open. Link it into a test program of its own: it replaces the C library's entry
// points for everything in that process.

#ifndef TIRN_TESTS_COUNTING_ALLOCATOR_HPP
#define TIRN_TESTS_COUNTING_ALLOCATOR_HPP

namespace counting {

/// Starts counting from zero.
void start();

/// Stops counting and returns the allocations made since start().
long stop();

}  // namespace counting

#endif  // TIRN_TESTS_COUNTING_ALLOCATOR_HPP
