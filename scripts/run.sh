#!/usr/bin/env bash
# Builds what is needed and runs tirn-video (on the default video, or on the video and
# options given). Without a display it plays on a virtual one for a few hundred passes,
# saves the last picture and says where it is.
#
#   scripts/run.sh [options] [VIDEO]        (options: see build/tirn-video --help)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" >/dev/null

if [ -n "${DISPLAY:-}" ]; then
    exec "$build/tirn-video" "$@"
fi

picture="$build/last-frame.png"
echo "No display here: playing 300 passes on a virtual display (xvfb-run)." >&2
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    "$build/tirn-video" --passes 300 --save-frame "$picture" "$@"
echo "Last picture shown: $picture"
