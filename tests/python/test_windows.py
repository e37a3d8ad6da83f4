"""The calls that need real windows: init with one or several windows, watch, imshow and the
key wait of update(), on the display the tests run under."""

import os
import time

import numpy as np
import pytest

import tirn


@pytest.fixture(autouse=True)
def a_display():
    if not os.environ.get("DISPLAY"):
        pytest.fail("the window tests need a display: run the tests under xvfb-run")


def test_init_with_several_windows_watches_all_and_shows_pictures():
    tirn.init(["first", "second"], 5)
    assert tirn.lastKeyPressed() == -1
    tirn.watch("third")
    for window in ("first", "second", "third"):
        assert tirn.mouse(window) == (0, 0)
        assert not tirn.mouse(window, tirn.MOUSE_HELD)
    # Calls without a window name go to the first.
    tirn.handleMouse(1, 7, 8, 0, "first")  # cv2.EVENT_LBUTTONDOWN
    assert tirn.mouse(tirn.MOUSE_PRESSED)
    picture = np.zeros((40, 60, 3), np.uint8)
    tirn.button(picture, 0, 0, "OK")
    tirn.imshow("first", picture)  # ends the frame: the press is forgotten
    assert not tirn.mouse(tirn.MOUSE_PRESSED)
    assert tirn.mouse(tirn.MOUSE_HELD)
    assert tirn.lastKeyPressed() == -1  # the key wait ran, and no key came


@pytest.mark.parametrize("shape", [(30, 40), (30, 40, 1), (30, 40, 3), (30, 40, 4)])
def test_imshow_shows_every_image_the_kit_draws(shape):
    tirn.init("shown")
    image = np.zeros(shape, np.uint8)
    image.flags.writeable = False  # only read
    tirn.imshow("shown", image)


def test_imshow_refuses_what_is_no_image():
    tirn.init("refused")
    with pytest.raises(TypeError, match="uint8"):
        tirn.imshow("refused", np.zeros((30, 40, 3), np.float64))


def test_init_of_a_window_that_does_not_exist_says_what_to_do():
    with pytest.raises(tirn.Error) as raised:
        tirn.init("never-made", 1, False)
    assert raised.value.code == 11
    assert "cv2.namedWindow" in raised.value.message
    assert "createNamedWindow=True" in raised.value.message
    assert "::" not in raised.value.message


def test_the_default_key_delay_of_init_waits_in_imshow():
    # A loop of imshow() alone shows a live window: the key wait runs in it.
    tirn.init("natural")
    picture = np.zeros((40, 60, 3), np.uint8)
    start = time.monotonic()
    for _ in range(5):
        tirn.imshow("natural", picture)
    assert time.monotonic() - start >= 5 * 0.015
