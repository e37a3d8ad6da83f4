"""Rows and columns from Python: the `with` form, which closes its block even when the body
raises, and the arrays that open blocks keep alive."""

import gc
import weakref

import numpy as np
import pytest

import tirn


def no_block_open():
    """True when update() finds every block closed (it raises code 2 otherwise)."""
    try:
        tirn.update()
    except tirn.Error as error:
        assert error.code == 2
        return False
    return True


def test_the_with_form_draws_as_begin_and_end(kit):
    for_with = np.zeros((60, 200, 3), np.uint8)
    for_calls = np.zeros((60, 200, 3), np.uint8)
    with tirn.row(for_with, 5, 5, padding=4):
        tirn.button("A")
        with tirn.column(padding=2):
            tirn.text("one")
            tirn.text("two")
        tirn.button("B")
    tirn.beginRow(for_calls, 5, 5, -1, -1, 4)
    tirn.button("A")
    tirn.beginColumn(-1, -1, 2)
    tirn.text("one")
    tirn.text("two")
    tirn.endColumn()
    tirn.button("B")
    tirn.endRow()
    assert np.array_equal(for_with, for_calls)
    assert no_block_open()


def test_a_raising_body_closes_its_block_and_the_exception_goes_on(kit):
    with pytest.raises(KeyError):
        with tirn.column(kit.image, 0, 0):
            tirn.beginRow()  # left open by the body: closed too
            raise KeyError("from the body")
    assert no_block_open()


def test_an_inner_block_closed_by_its_exception_leaves_the_outer_open(kit):
    with tirn.row(kit.image, 0, 0, padding=3):
        try:
            with tirn.column():
                tirn.text("inner")
                raise RuntimeError("caught inside the row")
        except RuntimeError:
            pass
        tirn.button("still in the row")  # at the pen of the row: no error
    assert no_block_open()


def test_an_opencv_error_inside_a_block(kit):
    # A picture pasted outside the image: OpenCV's error reaches the caller.
    with pytest.raises(RuntimeError):
        with tirn.column(kit.image, 190, 90):
            tirn.image(np.zeros((30, 30, 3), np.uint8))
    assert no_block_open()


def test_a_misuse_on_leaving_raises_and_closes_all(kit):
    with pytest.raises(tirn.Error) as raised:
        with tirn.row(kit.image, 0, 0):
            tirn.beginColumn()  # never closed: the row's end closes the column, code 4
    assert raised.value.code == 4
    assert no_block_open()


def test_an_open_block_keeps_its_array_alive(kit):
    def open_on_a_fresh_array():
        frame = np.zeros((50, 100, 3), np.uint8)
        tirn.beginColumn(frame, 0, 0)
        return weakref.ref(frame)

    kept = open_on_a_fresh_array()
    gc.collect()
    assert kept() is not None
    tirn.rect(20, 20, 0xFFFFFF, 0xFFFFFF)  # draws into that array
    assert kept()[10, 10].all()
    tirn.endColumn()
    gc.collect()
    assert kept() is None


def test_reset_blocks_closes_everything(kit):
    frame = np.zeros((50, 100, 3), np.uint8)
    kept = weakref.ref(frame)
    tirn.beginRow(frame, 0, 0)
    tirn.beginColumn()
    del frame
    tirn.resetBlocks()
    gc.collect()
    assert kept() is None
    assert no_block_open()


def test_the_kit_answers_how_many_blocks_are_open_and_the_innermost_kind(kit):
    def stack():
        return tirn.openBlocks(), tirn.innermostBlock()

    assert stack() == (0, -1)
    with tirn.column(kit.image, 0, 0):
        with tirn.row():
            assert stack() == (2, tirn.BLOCK_ROW)
        assert stack() == (1, tirn.BLOCK_COLUMN)
    assert stack() == (0, -1)


def test_a_misuse_lets_the_arrays_of_every_block_go(kit):
    frame = np.zeros((50, 100, 3), np.uint8)
    kept = weakref.ref(frame)
    tirn.beginColumn(frame, 0, 0)
    tirn.beginRow()
    del frame
    with pytest.raises(tirn.Error):
        tirn.endColumn()  # closing a row: code 4, and the kit closes everything
    gc.collect()
    assert kept() is None
    assert tirn.openBlocks() == 0
