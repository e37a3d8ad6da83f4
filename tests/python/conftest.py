"""A window-less kit for the Python tests: a context fed through tirn.feedMouse, a black
image, and the user's actions as calls."""

import itertools

import numpy as np
import pytest

import tirn
from scenes import Mouse

_names = itertools.count()


class Kit(Mouse):
    """One fresh context, named for the test, with the user's actions as calls."""

    def __init__(self):
        tirn.resetBlocks()
        super().__init__(f"python-test-{next(_names)}")
        tirn.setKeyPressed(-1)  # no key left over from another test
        self.image = np.zeros((100, 200, 3), np.uint8)


@pytest.fixture
def kit():
    return Kit()
