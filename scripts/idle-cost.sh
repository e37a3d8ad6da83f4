#!/usr/bin/env bash
# What tirn-video costs when nobody is using it: the program's own processor time (user plus
# system, every thread) over a stretch of seconds, as a share of one core, while it plays the
# default video with nothing switched on and then while it stands paused, untouched, under a
# virtual display. The pause is the space key, sent as a user would.
#
#   scripts/idle-cost.sh [SECONDS] [VIDEO]    (default 10 seconds each, the default video)
#
# Exits 1 when a target is missed: at most 12% of a core playing, 2% paused.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
seconds="${1:-10}"
video="${2:-}"
"$root/scripts/setup.sh" >/dev/null

if [ -z "${TIRN_IDLE_INSIDE:-}" ]; then
    TIRN_IDLE_INSIDE=1 exec xvfb-run -a -s "-screen 0 1600x900x24 -noreset" "$0" "$@"
fi

# Processor time of a process so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hertz="$(getconf CLK_TCK)"

"$build/tirn-video" ${video:+"$video"} >/dev/null 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --name 'TIRN Ehnanced UI' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "idle-cost: the window did not open" >&2; exit 1; }
sleep 2  # start-up done, the first frames shown

# Share of one core over SECONDS, in percent.
share() {
    local before after
    before="$(ticks "$program")"
    sleep "$seconds"
    after="$(ticks "$program")"
    awk -v t="$((after - before))" -v hz="$hertz" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

status=0
verdict() {  # NAME SHARE TARGET
    awk -v n="$1" -v m="$2" -v t="$3" -v s="$seconds" 'BEGIN {
        printf "%s: %.1f%% of a core over %d s (target <= %d%%): %s\n", n, m, s, t,
               (m <= t ? "met" : "NOT MET"); exit (m <= t ? 0 : 1) }'
}
verdict "playing, nothing switched on" "$(share)" 12 || status=1
xdotool key --window "$window" space 2>/dev/null
sleep 1
verdict "paused, untouched" "$(share)" 2 || status=1
xdotool key --window "$window" Escape 2>/dev/null
wait "$program" || true
trap - EXIT
exit "$status"
