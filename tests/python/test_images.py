"""numpy arrays as the kit's images: drawn into in place, views into their parent's pixels,
and every array the kit cannot draw into refused with the error that names what it expects."""

import re

import numpy as np
import pytest

import tirn


def test_draws_into_the_array_in_place(kit):
    frame = kit.image
    address = frame.ctypes.data
    tirn.rect(frame, 10, 20, 30, 40, 0x00FF00, 0x0000FF)
    assert frame.ctypes.data == address
    # Filled in red (BGR), outlined in green, untouched one past the edge.
    assert tuple(frame[40, 25]) == (255, 0, 0)
    assert frame[20, 25, 1] > 0
    assert tuple(frame[40, 41]) == (0, 0, 0)


def test_a_slice_draws_into_its_parents_pixels(kit):
    parent = np.zeros((120, 220, 3), np.uint8)
    view = parent[10:110, 15:215]
    alone = np.zeros((100, 200, 3), np.uint8)
    for target in (view, alone):
        tirn.window(target, 5, 5, 150, 80, "Panel")
        tirn.button(target, 20, 40, "&Quit")
    assert np.array_equal(parent[10:110, 15:215], alone)
    # Nothing outside the view.
    outside = parent.copy()
    outside[10:110, 15:215] = 0
    assert not outside.any()


@pytest.mark.parametrize("channels", [1, 3, 4])
def test_every_channel_count_the_kit_draws(kit, channels):
    shape = (60, 80) if channels == 1 else (60, 80, channels)
    frame = np.zeros(shape, np.uint8)
    tirn.rect(frame, 0, 0, 80, 60, 0x102030, 0x102030)
    # Blue, green, red as far as there are channels (what a fourth gets is the kit's own).
    expected = [0x30, 0x20, 0x10][:channels]
    assert list(np.atleast_1d(frame[30, 40]))[:3] == expected


def test_a_two_dimensional_slice_of_a_grey_image(kit):
    grey = np.zeros((50, 50), np.uint8)
    tirn.rect(grey[10:20, 10:20], 0, 0, 10, 10, 0xFFFFFF, 0xFFFFFF)
    assert grey[10:20, 10:20].all()
    assert grey.sum() == 100 * 255


base = np.zeros((40, 60, 3), np.uint8)
read_only = base.copy()
read_only.flags.writeable = False

BAD_TARGETS = [
    ("float pixels", np.zeros((40, 60, 3), np.float32), TypeError, "uint8, not of float32"),
    ("signed pixels", np.zeros((40, 60, 3), np.int8), TypeError, "uint8, not of int8"),
    ("wide pixels", np.zeros((40, 60, 3), np.uint16), TypeError, "uint8, not of uint16"),
    ("booleans", np.zeros((40, 60, 3), bool), TypeError, "uint8, not of bool"),
    ("two channels", np.zeros((40, 60, 2), np.uint8), ValueError, "1, 3 or 4 channels"),
    ("five channels", np.zeros((40, 60, 5), np.uint8), ValueError, "not (40, 60, 5)"),
    ("one dimension", np.zeros(60, np.uint8), ValueError, "not (60,)"),
    ("four dimensions", np.zeros((2, 40, 60, 3), np.uint8), ValueError, "(rows, columns)"),
    ("read-only", read_only, ValueError, "read-only"),
    ("a column step", base[:, ::2], ValueError, "side by side"),
    ("channels reversed", base[:, :, ::-1], ValueError, "side by side"),
    ("transposed", base.transpose(1, 0, 2), ValueError, "side by side"),
    ("rows upside down", base[::-1], ValueError, "downwards"),
    ("overlapping rows", np.lib.stride_tricks.as_strided(base, (40, 60, 3), (3, 3, 1)),
     ValueError, "downwards"),
]


@pytest.mark.parametrize("name, array, error, words", BAD_TARGETS, ids=[c[0] for c in BAD_TARGETS])
def test_an_array_the_kit_cannot_draw_into_is_refused(kit, name, array, error, words):
    before = array.copy()
    calls = [
        lambda: tirn.text(array, 0, 10, "x"),
        lambda: tirn.button(array, 0, 0, "x"),
        lambda: tirn.beginColumn(array, 0, 0),
        lambda: tirn.trackbar(array, 0, 0, 50, 1, 0, 2),
    ]
    for call in calls:
        with pytest.raises(error, match=re.escape(words)):
            call()
    assert np.array_equal(array, before)
    # A refused block was never opened.
    with pytest.raises(tirn.Error) as raised:
        tirn.endColumn()
    assert raised.value.code == 1


@pytest.mark.parametrize("not_an_array", [[[0, 0, 0]], b"abc", None, 3])
def test_something_else_than_an_array_is_a_type_error(kit, not_an_array):
    with pytest.raises(TypeError, match="numpy.ndarray"):
        tirn.rect(not_an_array, 0, 0, 5, 5, 0, 0)


def test_images_only_read_may_be_read_only(kit):
    tile = np.full((10, 10, 3), 77, np.uint8)
    tile.flags.writeable = False
    tirn.image(kit.image, 5, 5, tile)
    assert (kit.image[5:15, 5:15] == 77).all()
    assert not kit.image[15, 15].any()


def test_an_empty_array_draws_nothing(kit):
    for shape in [(0, 10, 3), (10, 0, 3)]:
        empty = np.zeros(shape, np.uint8)
        tirn.rect(empty, 0, 0, 5, 5, 0xFFFFFF, 0xFFFFFF)
        tirn.text(empty, 0, 0, "x")
