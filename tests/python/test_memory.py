"""A hundred thousand calls through the module do not grow the process: no reference, header
or kept array is left behind, on the usual paths or the raising ones."""

import gc
import os

import numpy as np

import tirn

PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE


def panel_frame(kit, frame, state):
    """Eleven calls of a small settings panel."""
    edges, count, level = state
    with tirn.column(frame, 5, 5, padding=3):
        tirn.text(f"Frame {count}")
        edges = tirn.checkbox("Edges", edges)
        count = tirn.counter(count)
        _, level = tirn.trackbar(150, level, 0.0, 1.0)
        with tirn.row(padding=2):
            tirn.button("&Play")
            tirn.sparkline([1.0, 2.0, 1.5], 40, 20)
    tirn.update(kit.window)
    return edges, count, level


def failing_calls(frame, read_only):
    """Three calls that raise: a misuse, a refused image, a misuse inside a with block."""
    try:
        tirn.endRow()
    except tirn.Error:
        pass
    try:
        tirn.text(read_only, 0, 0, "x")
    except ValueError:
        pass
    try:
        with tirn.row(frame, 0, 0):
            tirn.endColumn()
    except tirn.Error:
        pass


def test_a_hundred_thousand_calls_do_not_grow_the_process(kit):
    frame = np.zeros((120, 200, 3), np.uint8)
    read_only = frame.copy()
    read_only.flags.writeable = False
    state = (False, 0, 0.5)
    kit.press(10, 10)  # held over the panel: the pressed paths too

    def calls(passes):
        nonlocal state
        for i in range(passes):
            state = panel_frame(kit, frame, state)
            if i % 10 == 0:
                failing_calls(frame, read_only)

    calls(2000)  # warms up the interpreter's and OpenCV's pools
    gc.collect()
    before = resident_bytes()
    calls(8000)  # 8000 x 11 calls, and 800 x 5 that raise: over 90 000
    gc.collect()
    grown = resident_bytes() - before
    # Quiet here is 0 bytes; a leak of 16 bytes per call would be about 1.4 MB, one of 16
    # bytes per frame 128 KB.
    assert grown < 64 * 1024, f"the process grew by {grown} bytes"
