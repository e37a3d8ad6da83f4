#!/usr/bin/env bash
# Instructions a settings-panel frame costs drawn from Python (bench/python_panel.py --draw)
# and from C++ (build/bench/tirn-panel-frames), counted by callgrind over the whole process
# at two frame counts: the difference, divided by the frames between them, leaves out the
# start-up (the interpreter, numpy and cv2 imports). Unlike a time, the count does not move
# with the machine's load. About 3 minutes.
#
#   scripts/python-cost.sh [FEW] [MANY]      (default 20 and 220 frames)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
few="${1:-20}"
many="${2:-220}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bench/tirn-panel-frames" --make-still "$work/still.png"

count() {  # instructions of the command, as callgrind totals them
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" 2>"$work/log" >/dev/null
    awk '/^summary:/ { print $2 }' "$work/out"
}

per_frame() {  # per-frame instructions of a command that takes the frame count last
    local low high
    low="$(count "$@" "$few")"
    high="$(count "$@" "$many")"
    echo $(( (high - low) / (many - few) ))
}

cpp="$(per_frame "$build/bench/tirn-panel-frames" "$work/still.png")"
python="$(PYTHONPATH="$build/python" per_frame /usr/bin/python3 "$root/bench/python_panel.py" \
    --draw "$work/still.png")"
echo "instructions a panel frame costs: C++ $cpp, Python $python"
awk -v c="$cpp" -v p="$python" 'BEGIN { printf "ratio %.3f (target: at most 1.3)\n", p / c }'
