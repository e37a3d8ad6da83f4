#!/usr/bin/env python3
"""A small video tool from Python: the default video (or another) with its Canny edges, the
two thresholds on trackbars, a check box that shows the edges or the video, and a sparkline of
the share of edge pixels in the last 100 frames. Esc ends it; the video starts again at its
end."""

import argparse
import collections
import os
import sys

import cv2
import numpy as np

import tirn
from example_loop import KEY_DELAY, Loop

WINDOW = "Edges"
SIZE = (640, 360)
HERE = os.path.dirname(os.path.abspath(__file__))
# The default video as the build makes it, or as `cmake --install` puts it.
DEFAULT_VIDEOS = [
    os.path.join(os.environ.get("TIRN_BUILD_DIR", os.path.join(HERE, "..", "..", "build")),
                 "data", "default.mov"),
    os.path.join(sys.prefix, "local", "share", "tirn", "default.mov"),
    os.path.join(sys.prefix, "share", "tirn", "default.mov"),
]

parser = argparse.ArgumentParser()
parser.add_argument("video", nargs="?", help="video file to play (default: the default video)")
loop = Loop("Canny edges of a video, steered from a panel.", parser)
path = loop.options.video or next((p for p in DEFAULT_VIDEOS if os.path.exists(p)), None)
if path is None:
    sys.exit("no default video: build the project (scripts/setup.sh) or name a video")
capture = cv2.VideoCapture(path)
if not capture.isOpened():
    sys.exit(f"cannot open video: {path}")

low, high = 50, 150
show_edges = False
shares = collections.deque(maxlen=100)
tirn.init(WINDOW, KEY_DELAY)
while True:
    ok, frame = capture.read()
    if not ok:  # at the end: from the start again
        capture.set(cv2.CAP_PROP_POS_FRAMES, 0)
        ok, frame = capture.read()
        if not ok:
            sys.exit(f"cannot read video: {path}")
    frame = cv2.resize(frame, SIZE)
    edges = cv2.Canny(cv2.cvtColor(frame, cv2.COLOR_BGR2GRAY), low, high)
    shares.append(100.0 * np.count_nonzero(edges) / edges.size)
    shown = cv2.cvtColor(edges, cv2.COLOR_GRAY2BGR) if show_edges else frame

    tirn.window(shown, 10, 10, 230, 240, "Canny")
    with tirn.column(shown, 18, 36, padding=4):
        show_edges = tirn.checkbox("Show edges", show_edges)
        tirn.text("Low threshold")
        _, low = tirn.trackbar(210, low, 0, 255, 5, "%.0Lf")
        tirn.text("High threshold")
        _, high = tirn.trackbar(210, high, 0, 255, 5, "%.0Lf")
        tirn.text(f"Edge pixels: {shares[-1]:.1f} %")
    tirn.sparkline(shown, list(shares), 18, 205, 210, 35, 0x75BFFF)

    tirn.imshow(WINDOW, shown)
    if not loop.next(shown, tirn.lastKeyPressed()):
        break
raise SystemExit(loop.status)
