#include "counting_allocator.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's own allocator, which these replacements hand every request on to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void count() {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations++;
}

}  // namespace

namespace counting {

void start() {
    gAllocations = 0;
    gCounting = true;
}

long stop() {
    gCounting = false;
    return gAllocations;
}

}  // namespace counting

// free() stays the C library's: every block still comes from its allocator.
extern "C" {

void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(size_t number, size_t size) {
    count();
    return __libc_calloc(number, size);
}

void* realloc(void* pointer, size_t size) {
    count();
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** pointer, size_t alignment, size_t size) {
    count();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *pointer = block;
    return 0;
}

}  // extern "C"
