#!/usr/bin/env bash
# Real-time targets on real videos: plays H.264 copies of the default video scaled up to
# 1920x1080 at 60 frames per second and 3840x2160 at 30, and the default video itself at 10
# and 20, with all three analyses on and a KCF tracker following a walker, under a virtual
# display, and prints the frames read per second that --stats reports against 97% of each
# rate, and the processor time per frame read (user plus system, every thread of the program).
#
#   scripts/targets.sh [--reference PROGRAM] [SECONDS]
#
# SECONDS of playing per video (default 20). The copies are made once with FFmpeg into
# <build>/data/targets/: every frame of the 10 fps clip scaled with FFmpeg's default scaler
# and repeated up to the copy's rate (6 times at 60, 3 times at 30), libx264 "veryfast",
# yuv420p. With --reference, the processor time per frame read of the default video is also
# measured for another tirn-video (an older build, say) run the same way, and compared: the
# target is at most 1.1 times it. Exits 1 when a target is missed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
reference=""
while [ $# -gt 0 ]; do
    case "$1" in
        --reference) reference="$2"; shift 2 ;;
        -*) echo "usage: scripts/targets.sh [--reference PROGRAM] [SECONDS]" >&2; exit 2 ;;
        *) break ;;
    esac
done
seconds="${1:-20}"

if [ -z "${TIRN_TARGETS_INSIDE:-}" ]; then
    "$root/scripts/setup.sh" >/dev/null
    TIRN_TARGETS_INSIDE=1 exec xvfb-run -a -s "-screen 0 1600x900x24 -noreset" "$0" \
        ${reference:+--reference "$reference"} "$seconds"
fi

video="$build/data/default.mov"
copies="$build/data/targets"
mkdir -p "$copies"
copy() {  # WIDTH HEIGHT RATE: the copy's path, made when missing
    local path="$copies/default-$1x$2-$3.mp4"
    if [ ! -s "$path" ]; then
        ffmpeg -v error -y -i "$video" -vf "scale=$1:$2" -r "$3" -c:v libx264 -preset veryfast \
            -pix_fmt yuv420p "$path.part.mp4"
        mv "$path.part.mp4" "$path"
    fi
    echo "$path"
}

# A person walking in the first frame (960 by 540 picture).
box="310,200,50,95"
status=0
# Runs PROGRAM on VIDEO at RATE with everything on; sets `measured` (frames read per second)
# and `cpu_ms` (processor time per frame read, from the process's own user and system time).
play() {
    local program="$1" path="$2" rate="$3" passes_per_frame passes out times
    passes_per_frame=$((1000 / rate / 10 + 1))
    passes=$((seconds * rate * passes_per_frame))
    out="$(mktemp)"
    # bash's time reports the user and system time of the program alone.
    times="$( { TIMEFORMAT='%U %S'; time "$program" "$path" --difference --canny --rois \
        --track "$box" --rate "$rate" --passes "$passes" --stats >/dev/null 2>"$out"; } 2>&1 )"
    local stats frames
    stats="$(grep 'tirn-video stats:' "$out")"
    rm -f "$out"
    measured="$(sed -E 's/.*, ([0-9.]+) frames read per second.*/\1/' <<<"$stats")"
    frames="$(sed -E 's/.*passes, ([0-9]+) frames read.*/\1/' <<<"$stats")"
    cpu_ms="$(awk -v t="$times" -v f="$frames" 'BEGIN { split(t, p, " ");
        printf "%.2f", 1000 * (p[1] + p[2]) / f }')"
}

report() {  # NAME RATE
    awk -v n="$1" -v m="$measured" -v r="$2" -v c="$cpu_ms" 'BEGIN {
        share = 100 * m / r; met = (share >= 97)
        printf "%-24s %6.2f of %2d frames per second: %5.1f%% (target >= 97%%): %-7s  %.2f ms processor time per frame read\n",
               n, m, r, share, (met ? "met" : "NOT MET"), c
        exit (met ? 0 : 1) }' || status=1
}

play "$build/tirn-video" "$(copy 1920 1080 60)" 60
report "1920x1080 at 60" 60
play "$build/tirn-video" "$(copy 3840 2160 30)" 30
report "3840x2160 at 30" 30
play "$build/tirn-video" "$video" 20
report "default video at 20" 20
play "$build/tirn-video" "$video" 10
report "default video at 10" 10
if [ -n "$reference" ]; then
    ours="$cpu_ms"
    play "$reference" "$video" 10
    awk -v o="$ours" -v r="$cpu_ms" 'BEGIN { ratio = o / r; met = (ratio <= 1.1)
        printf "processor time per frame read, default video at 10: %.2f ms against %.2f ms of the reference: %.2f times (target <= 1.1): %s\n",
               o, r, ratio, (met ? "met" : "NOT MET"); exit (met ? 0 : 1) }' || status=1
fi
exit "$status"
