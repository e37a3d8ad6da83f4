#!/usr/bin/env bash
# Real-time check: plays the default video with all three analyses on and a tracker running,
# under a virtual display, at the video's own rate and at twice it, and prints the frames
# read per second that --stats reports against 97% of each rate.
#
#   scripts/realtime-check.sh [--tracker KIND] [--box X,Y,W,H] [--everyone] [SECONDS]
#
# With --everyone, everyone who moves is followed too (the program's --everyone).
# SECONDS of video per rate (default 30); KIND is the tracker's kind (default KCF); the box
# followed is a walker of the first frame unless --box names another (--box 0,0,960,540
# follows the whole picture). RATE is the default video's own rate (10 frames per second).
# Exits 1 when a rate is missed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
rate="${RATE:-10}"
kind=KCF
everyone=()
# A person walking in the first frame (960 by 540 picture).
box="310,200,50,95"
while [ $# -gt 0 ]; do
    case "$1" in
        --tracker) kind="$2"; shift 2 ;;
        --box) box="$2"; shift 2 ;;
        --everyone) everyone=(--everyone); shift ;;
        -*) echo "usage: scripts/realtime-check.sh [--tracker KIND] [--box X,Y,W,H] [--everyone] [SECONDS]" >&2
            exit 2 ;;
        *) break ;;
    esac
done
seconds="${1:-30}"

"$root/scripts/setup.sh" >/dev/null

status=0
for fps in "$rate" $((2 * rate)); do
    # The program reads a frame every (1000 / fps) / 10 + 1 passes.
    passes_per_frame=$((1000 / fps / 10 + 1))
    passes=$((seconds * fps * passes_per_frame))
    stats="$(xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
        "$build/tirn-video" --difference --canny --rois --track "$box" --tracker "$kind" "${everyone[@]}" --rate "$fps" \
        --passes "$passes" --stats 2>&1 >/dev/null | grep 'tirn-video stats:')"
    measured="$(sed -E 's/.*, ([0-9.]+) frames read per second.*/\1/' <<<"$stats")"
    verdict="$(awk -v m="$measured" -v r="$fps" -v k="$kind" 'BEGIN {
        share = 100 * m / r
        met = (share >= 97)
        printf "%s: %.2f frames per second at rate %d: %.1f%% of the rate (target >= 97%%): %s\n",
               k, m, r, share, (met ? "met" : "NOT MET")
        exit (met ? 0 : 1) }')" || status=1
    echo "$verdict"
    echo "  ($stats)"
done
exit "$status"
