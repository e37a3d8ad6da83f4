#!/usr/bin/env python3
"""A button that counts its clicks, from Python. Esc ends it."""

import numpy as np

import tirn
from example_loop import KEY_DELAY, Loop

loop = Loop("A button that counts its clicks.")
frame = np.zeros((100, 220, 3), np.uint8)
clicks = 0
tirn.init("Hello", KEY_DELAY)  # opens the window and watches its mouse
while True:
    frame[:] = (49, 52, 49)
    with tirn.column(frame, 15, 15, padding=10):
        if tirn.button("Click me"):
            clicks += 1
        tirn.text(f"{clicks} clicks")
    tirn.imshow("Hello", frame)  # ends the kit's frame (and waits for a key), shows it
    if not loop.next(frame, tirn.lastKeyPressed()):
        break
raise SystemExit(loop.status)
