#!/usr/bin/env bash
# The kit's own share of the instructions of a settings-panel frame, counted with valgrind's
# callgrind: panel frames drawn as the program draws them into a frame of the default video
# (build/bench/tirn-panel-frames), split by where each instruction's code comes from.
#
#   scripts/kit-share.sh [FRAMES]        (default 200 frames)
#
# Exits 1 when the kit's own code (its functions, namespace tirn, with what is inlined into
# them) runs more than 10% of the instructions.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
frames="${1:-200}"
"$root/scripts/setup.sh" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Valgrind cannot run the video decoder (it meets an instruction it does not know), so the
# frame is decoded beforehand.
"$build/bench/tirn-panel-frames" --make-still "$work/still.png"

# Nor can it run the start-up code of libhwy, which the program loads only through the video
# decoder's JPEG XL support: an empty stand-in takes its place (nothing calls it here).
mkdir "$work/stand-in"
: >"$work/empty.c"
cc -shared -fPIC -Wl,-soname,libhwy.so.1 -o "$work/stand-in/libhwy.so.1" "$work/empty.c"

LD_LIBRARY_PATH="$work/stand-in" valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    --toggle-collect='drawPanelFrames*' \
    "$build/bench/tirn-panel-frames" "$work/still.png" "$frames" 2>"$work/valgrind.log" || {
    cat "$work/valgrind.log" >&2
    exit 1
}

callgrind_annotate --auto=no --threshold=100 "$work/out" | awk -v program="$build/bench/tirn-panel-frames" -v frames="$frames" '
    /^ *[0-9,]+ +\( *[0-9.]+%\) +/ && !/PROGRAM TOTALS/ {
        count = $1
        gsub(",", "", count)
        place = $0
        sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, "", place)
        name = place
        sub(/^[^:]*:/, "", name)
        object = place
        sub(/.*\[/, "", object)
        sub(/\]$/, "", object)
        # Code inlined into the kit'\''s functions (from OpenCV'\''s or the C++ headers) is the kit'\''s.
        part = "other code compiled into the program"
        if (object ~ /lib(c|m|stdc\+\+|gcc_s)[.-]/ || object ~ /ld-linux/) part = "C and C++ runtime"
        if (object ~ /libopencv_/) part = "OpenCV"
        if (object == program && name ~ /^app::/) part = "the program'\''s panel (app::)"
        if (object == program && name ~ /^tirn::/) part = "the kit (tirn::)"
        sum[part] += count
        total += count
    }
    END {
        printf "Instructions of %d panel frames (callgrind): %.0f, %.0f per frame\n",
               frames, total, total / frames
        for (part in sum) printf "  %-52s %14.0f  %6.2f%%\n", part, sum[part], 100 * sum[part] / total
        share = 100 * sum["the kit (tirn::)"] / total
        printf "The kit'\''s own share: %.2f%% (target <= 10%%): %s\n", share,
               (share <= 10 ? "met" : "NOT MET")
        exit (share <= 10 ? 0 : 1)
    }'
