#!/usr/bin/env bash
# Fuzzes the kit: builds its fuzz target (scripts/setup.sh --fuzz, clang and libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs it for SECONDS (default 600) on a
# copy of the corpus tests/fuzz/corpus/ in a scratch folder, so that a run never grows the
# repository's corpus. Exits non-zero on a crash, a hang or a leak, naming the input that
# caused it.
#
#   scripts/fuzz.sh [SECONDS] [libFuzzer options]     e.g. scripts/fuzz.sh 3600 -jobs=2
#
# TIRN_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz/); the scratch folder is
# its run/ (the grown corpus in run/corpus/, crash inputs in run/artifacts/), kept until the
# next run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
shift || true

"$root/scripts/setup.sh" --fuzz

work="$build/run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$root"/tests/fuzz/corpus/* "$work/corpus/"

# The first error ends the run; leaks are checked after each input.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"

echo "Fuzzing the kit for $seconds s:"
status=0
# -timeout: an input that runs 10 s is a hang; -max_len: programs of up to a few hundred calls.
"$build/tests/fuzz/tirn-fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" \
    "$work/corpus" || status=$?

found=("$work"/artifacts/*)
if [ "$status" -ne 0 ] || [ -e "${found[0]}" ]; then
    echo "fuzz: the kit failed (status $status); the input that caused it:" >&2
    for input in "${found[@]}"; do
        [ -e "$input" ] && echo "  $input" >&2
    done
    echo "fuzz: replay it with $build/tests/fuzz/tirn-fuzz INPUT" >&2
    exit 1
fi
echo "fuzz: no fault found in $seconds s"
