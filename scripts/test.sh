#!/usr/bin/env bash
# Builds everything and runs the whole test suite under a virtual X display.
#
#   scripts/test.sh [ctest options]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"

cd "$build"
xvfb-run -a -s "-screen 0 1600x900x24" ctest --output-on-failure -j"$(nproc)" "$@"
