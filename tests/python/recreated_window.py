"""A window destroyed after the first click on its button and made again by tirn.imshow, in
the natural loop: init() with its default key delay, imshow() alone, no cv2.waitKey. Prints a
line at each click; ends after the second or after 60 s."""

import sys
import time

import cv2
import numpy as np

import tirn

tirn.init("Recreated")
frame = np.zeros((120, 220, 3), np.uint8)
clicks = 0
end = time.monotonic() + 60
while clicks < 2 and time.monotonic() < end:
    frame[:] = (49, 52, 49)
    if tirn.button(frame, 20, 20, 120, 40, "Click me"):
        clicks += 1
        print(f"clicked {clicks}", flush=True)
        if clicks == 1:
            cv2.destroyWindow("Recreated")
    tirn.imshow("Recreated", frame)
sys.exit(0 if clicks == 2 else 1)
