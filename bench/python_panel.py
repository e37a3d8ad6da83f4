#!/usr/bin/env python3
"""The cost of a settings-panel frame drawn from Python against the same frame drawn from
C++, in one run: the program's panel (app/panel.cpp) written again with the Python module,
and build/bench/tirn-panel-frames timing the C++ one, in turns on the same still, so that
both meet the same load. Prints the microseconds a frame of each takes (the median of the
rounds) and their ratio, and checks that both drew the same pixels.

    PYTHONPATH=build/python python3 bench/python_panel.py [FRAMES] [ROUNDS]
    PYTHONPATH=build/python python3 bench/python_panel.py --draw STILL.png FRAMES

(defaults 2000 frames, 7 rounds; TIRN_BUILD_DIR names another build folder). With --draw it
only draws FRAMES Python panel frames on the still, for an instruction count under callgrind
beside `tirn-panel-frames STILL.png FRAMES` (scripts/python-share.sh).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np

import tirn

BUILD = os.environ.get("TIRN_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
PANEL_FRAMES = os.path.join(BUILD, "bench", "tirn-panel-frames")
WINDOW = "TIRN Ehnanced UI Canny Edge"
TITLE_BAR_HEIGHT = 20


class State:
    """What the panel reads and changes, as the program's state starts (app/state.hpp) and
    as tirn-panel-frames sets it."""

    def __init__(self, frame):
        self.display_frame = frame
        self.x, self.y, self.width, self.expanded_height = 10, 50, 270, 340
        self.title = "Settings"
        self.drag_offset_x = self.drag_offset_y = 0
        self.dragging = self.minimized = False
        self.minimizable = True
        self.use_background_subtraction = self.use_canny_edge = False
        self.detect_rois = self.pause_video = False
        self.canny_low_threshold, self.canny_high_threshold = 50, 150
        self.fps, self.fps_max, self.frame_count, self.frame_position = 10, 20, 795, 120


def draw_settings_panel(s):
    """app::drawSettingsPanel, call for call."""
    frame = s.display_frame
    cursor_x, cursor_y = tirn.mouse()
    on_title_bar = (s.x <= cursor_x < s.x + s.width
                    and s.y <= cursor_y < s.y + TITLE_BAR_HEIGHT)
    height = TITLE_BAR_HEIGHT if s.minimized else s.expanded_height

    dragging = False
    if not s.dragging:
        if tirn.mouse(tirn.MOUSE_PRESSED) and on_title_bar:
            s.drag_offset_x, s.drag_offset_y = cursor_x - s.x, cursor_y - s.y
            s.dragging = dragging = True
    elif tirn.mouse(tirn.MOUSE_HELD):
        s.x, s.y = cursor_x - s.drag_offset_x, cursor_y - s.drag_offset_y
        dragging = True
    else:
        s.dragging = False
    if not dragging:
        s.x = min(max(s.x, 0), frame.shape[1] - s.width)
        s.y = min(max(s.y, 0), frame.shape[0] - TITLE_BAR_HEIGHT)

    tirn.window(frame, s.x, s.y, s.width, height, s.title)
    if s.minimizable and tirn.button(frame, s.x + s.width - 20, s.y + 1, 18, 18,
                                     "+" if s.minimized else "-"):
        s.minimized = not s.minimized

    tirn.beginRow(frame, s.x + 10, s.y + 30, s.width - 20, height - 20, 0)
    tirn.beginColumn(s.width - 10, height - 20, 0)
    if not s.minimized:
        bar = s.width - 20
        s.use_background_subtraction = tirn.checkbox("Use Background Subtration",
                                                     s.use_background_subtraction, 0xCECECE)
        s.use_canny_edge = tirn.checkbox("Use Canny Edge", s.use_canny_edge, 0xCECECE)
        s.detect_rois = tirn.checkbox("Detect ROIs", s.detect_rois, 0xCECECE)
        _, s.canny_low_threshold = tirn.trackbar(bar, s.canny_low_threshold, 5, 150, 1,
                                                 "%.1Lf", 0, 1)
        _, s.canny_high_threshold = tirn.trackbar(bar, s.canny_high_threshold, 80, 300, 1,
                                                  "%.1Lf", 0, 1)
        _, s.fps = tirn.trackbar(bar, s.fps, 2, s.fps_max, 1, "%.1Lf", 0, 1)
        _, s.frame_position = tirn.trackbar(bar, s.frame_position, 0, s.frame_count, 1,
                                            "%.1Lf", 0, 1)
        s.pause_video = tirn.checkbox("Pause Video", s.pause_video, 0xCECECE)
        tirn.space(20)
        if tirn.button(bar, 30, "&Quit"):
            return True
    tirn.endColumn()
    tirn.endRow()
    return False


def python_frames(still, frames):
    """Microseconds a Python panel frame takes, and the last picture."""
    state = State(still.copy())
    start = time.perf_counter()
    for _ in range(frames):
        draw_settings_panel(state)
        tirn.update(WINDOW)
    return (time.perf_counter() - start) * 1e6 / frames, state.display_frame


def cpp_frames(still_path, frames, last_path):
    """Microseconds a C++ panel frame takes (timed inside the program), and its last picture."""
    output = subprocess.run([PANEL_FRAMES, still_path, str(frames), "--time", last_path],
                            check=True, capture_output=True, text=True).stdout
    return float(output), cv2.imread(last_path)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--draw":
        tirn.context(WINDOW)
        python_frames(cv2.imread(sys.argv[2]), int(sys.argv[3]))
        return
    frames = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    tirn.context(WINDOW)
    with tempfile.TemporaryDirectory() as work:
        still_path = os.path.join(work, "still.png")
        last_path = os.path.join(work, "last.png")
        subprocess.run([PANEL_FRAMES, "--make-still", still_path], check=True)
        still = cv2.imread(still_path)
        cpp_times, python_times = [], []
        for _ in range(rounds):
            cpp_time, cpp_last = cpp_frames(still_path, frames, last_path)
            python_time, python_last = python_frames(still, frames)
            cpp_times.append(cpp_time)
            python_times.append(python_time)
        if not np.array_equal(cpp_last, python_last):
            sys.exit("the Python panel did not draw the C++ panel's pixels")
    cpp, python = statistics.median(cpp_times), statistics.median(python_times)
    ratios = [p / c for p, c in zip(python_times, cpp_times)]
    print(f"panel frame, {frames} frames x {rounds} rounds (medians):")
    print(f"  C++     {cpp:9.1f} us   (rounds: {', '.join(f'{t:.1f}' for t in cpp_times)})")
    print(f"  Python  {python:9.1f} us   (rounds: {', '.join(f'{t:.1f}' for t in python_times)})")
    print(f"  ratio   {statistics.median(ratios):9.3f}   (rounds: "
          f"{', '.join(f'{r:.3f}' for r in ratios)}; target: at most 1.3)")


if __name__ == "__main__":
    main()
