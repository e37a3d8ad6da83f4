"""A window-less kit for the Python tests: a context fed through tirn.handleMouse, a black
image, and the user's actions as calls."""

import itertools

import cv2
import numpy as np
import pytest

import tirn

_names = itertools.count()


class Kit:
    """One fresh context, named for the test, with the user's actions as calls."""

    def __init__(self):
        self.window = f"python-test-{next(_names)}"
        tirn.resetBlocks()
        tirn.context(self.window)
        tirn.setKeyPressed(-1)  # no key left over from another test
        self.image = np.zeros((100, 200, 3), np.uint8)

    def event(self, code, x, y):
        tirn.handleMouse(code, x, y, 0, self.window)

    def press(self, x, y):
        self.event(cv2.EVENT_LBUTTONDOWN, x, y)

    def release(self, x, y):
        self.event(cv2.EVENT_LBUTTONUP, x, y)

    def move(self, x, y):
        self.event(cv2.EVENT_MOUSEMOVE, x, y)

    def click(self, x, y):
        self.press(x, y)
        self.release(x, y)

    def end_frame(self):
        tirn.update(self.window)


@pytest.fixture
def kit():
    return Kit()
