#!/usr/bin/env bash
# Soak under real input: builds the project (scripts/setup.sh), then runs tirn-video on the
# default video on a virtual display of its own for PASSES passes (default 20 000) while
# sending it a seeded random stream of real input with xdotool: selections dragged over the
# picture and beyond it, clicks on every control of the panel, panel drags and folds,
# trackbar drags, plain keys. Never Esc, q, a release over Quit, nor a click outside the
# picture. It holds when the program lives to the end, ends with status 0 after all its
# passes and its resident memory grows by at most 5 MB from pass 1000 to near the end.
#
#   scripts/soak.sh [PASSES] [--seed N] [--trace] [--baseline PASSES] [--selections N]
#       [--limit-mb MB]
#
# With --selections N, the input is N selection drags one after the other right after the
# baseline, and the memory after them, settled the same way, must be within the limit of the
# baseline.
# The seed is printed first: the same seed replays the same stream. TIRN_E2E_SHOTS=folder
# keeps a few pictures of the run. CI runs 2 000 passes as the test soak.short, and 4 000
# with 60 selections as soak.selections.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"

passes=20000
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    passes="$1"
    shift
fi
exec "$build/tests/soak/tirn-soak" --passes "$passes" "$@"
