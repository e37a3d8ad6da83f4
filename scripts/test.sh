#!/usr/bin/env bash
# Builds everything and runs the whole test suite under a virtual X display: first the unit
# suites built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/; the first
# error ends its test), then the same suites built with ThreadSanitizer (build-tsan/; a data
# race fails its test), then the kit under the fuzzer for 60 s (build-fuzz/, see
# scripts/fuzz.sh), then every test of the normal build, whose summary comes last.
# The display does not reset when its last client leaves (-noreset): the tests come and go
# side by side, and one that connects during a reset would be refused.
#
#   scripts/test.sh [ctest options]        (the options go to both runs)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
sanitized="${TIRN_SANITIZE_BUILD_DIR:-$root/build-asan}"
threads="${TIRN_TSAN_BUILD_DIR:-$root/build-tsan}"
"$root/scripts/setup.sh"
"$root/scripts/setup.sh" --sanitize
"$root/scripts/setup.sh" --tsan

echo "Unit suites under AddressSanitizer and UndefinedBehaviorSanitizer:"
(
    cd "$sanitized"
    # Allocation stacks are unwound without frame pointers (slower; the system libraries
    # have none), so that the suppressions can name the library a leak comes from.
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
    ASAN_OPTIONS+=":fast_unwind_on_malloc=0:malloc_context_size=10"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    xvfb-run -a -s "-screen 0 1600x900x24 -noreset" ctest --output-on-failure -j"$(nproc)" "$@"
)

echo "Unit suites under ThreadSanitizer:"
(
    cd "$threads"
    # OpenCV hands its own work to a thread pool whose locking the sanitizer cannot see
    # (the system libraries are not built with it): what the libraries do among their own
    # threads is left out, every access of our code is checked. No suppressions.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"
    xvfb-run -a -s "-screen 0 1600x900x24 -noreset" ctest --output-on-failure -j"$(nproc)" "$@"
)

# Only the final statistics and a fault's report: no line for each input found.
"$root/scripts/fuzz.sh" 60 -verbosity=0

echo "All tests of the normal build:"
cd "$build"
xvfb-run -a -s "-screen 0 1600x900x24 -noreset" ctest --output-on-failure -j"$(nproc)" "$@"
