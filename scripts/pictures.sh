#!/usr/bin/env bash
# Remakes the pictures of README.md and docs/ from the real programs and writes them to docs/:
#
#   docs/program.png            tirn-video tracking a person, with its settings panel
#   docs/tracking.png           tirn-video with its tracking panel unfolded
#   docs/everyone.png           tirn-video following everyone: two people crossing
#   docs/gallery.png            the gallery example: every component of the kit
#   docs/trackbar-options.png   the trackbar-options example
#   docs/live-sparkline.png     the live-sparkline example
#   docs/python-edges.png       the Python video tool examples/python/edges.py
#   docs/any-language.png       the any-language example: labels in a TrueType font
#
# The test suite keeps these pictures in build/pictures/ whenever it runs (the examples'
# tests and the end-to-end picture scenario); this command runs only those tests, under a
# virtual display, and copies their pictures, made small. Commit the result.
#
#   scripts/pictures.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" >/dev/null

rm -rf "$build/pictures"
(cd "$build" && xvfb-run -a -s "-screen 0 1600x900x24 -noreset" \
    ctest --output-on-failure --repeat until-pass:3 \
        -R '^(Examples/ExampleTest|PictureScenarioTest|TrackingPanelScenarioTest|EveryoneScenarioTest)\.|^python\.examples$')

mkdir -p "$root/docs"
# A video frame is large as a PNG: a smaller picture in 128 colours keeps it near 130 KB.
for name in program tracking everyone; do
    convert "$build/pictures/$name.png" -resize 720x -colors 128 -strip "$root/docs/$name.png"
done
convert "$build/pictures/python-edges.png" -colors 128 -strip "$root/docs/python-edges.png"
for name in gallery trackbar-options live-sparkline any-language; do
    convert "$build/pictures/$name.png" -strip -define png:compression-level=9 \
        "$root/docs/$name.png"
done
ls -l "$root/docs"/*.png
