"""The kit's misuse errors as tirn.Error, with the kit's code and message, and the kit usable
afterwards: every open row and column closed, their arrays let go."""

import gc
import os
import subprocess
import sys
import weakref

import numpy as np
import pytest

import tirn


def open_rows(count, frame):
    tirn.beginRow(frame, 0, 0)
    for _ in range(count - 1):
        tirn.beginRow()


MISUSES = [
    (1, "end without begin", lambda f: tirn.endRow()),
    (2, "update inside a row", lambda f: (tirn.beginRow(f, 0, 0), tirn.update())),
    (3, "a component at the pen without a block", lambda f: tirn.text("x")),
    (3, "a block at the pen without a block", lambda f: tirn.beginColumn()),
    (4, "endColumn closing a row", lambda f: (tirn.beginRow(f, 0, 0), tirn.endColumn())),
    (7, "a 101st block", lambda f: open_rows(101, f)),
    (8, "init without windows", lambda f: tirn.init([])),
    (9, "a trackbar format of a string", lambda f: tirn.trackbar(f, 0, 0, 100, 1, 0, 2, 1, "%s")),
    (9, "an int format on a float trackbar",
     lambda f: tirn.trackbar(f, 0, 0, 100, 1.0, 0, 2, 1, "%d")),
    (9, "a counter format of a string", lambda f: tirn.counter(f, 0, 0, 1, None, "%s")),
    (9, "a trackbar format inside a column",
     lambda f: (tirn.beginColumn(f, 0, 0), tirn.trackbar(100, 1.0, 0, 2, 1, "%.1f %.1f"))),
]


@pytest.mark.parametrize("code, name, misuse", MISUSES, ids=[m[1] for m in MISUSES])
def test_misuse_raises_the_kits_error_and_leaves_it_usable(kit, code, name, misuse):
    frame = np.zeros((60, 200, 3), np.uint8)
    kept = weakref.ref(frame)
    with pytest.raises(tirn.Error) as raised:
        misuse(frame)
    error = raised.value
    assert error.code == code
    assert error.message and str(error) == f"code {code}: {error.message}"
    assert isinstance(error, Exception)

    # Nothing is left open, and no open block holds the array any longer (the traceback,
    # whose frames hold it too, goes first).
    tirn.update()
    del frame, raised, error
    gc.collect()
    assert kept() is None

    # The next frame draws as usual.
    again = np.zeros((60, 200, 3), np.uint8)
    with tirn.column(again, 5, 5):
        assert not tirn.button("OK")
    tirn.update()
    assert again.any()


@pytest.mark.parametrize("code, misuse, says", [
    (1, lambda f: tirn.endColumn(), "`with tirn.row(...)`"),
    (2, lambda f: (tirn.beginRow(f, 0, 0), tirn.update()), "tirn.update() or tirn.imshow()"),
    (3, lambda f: tirn.text("x"), "inside `with tirn.row(...)`"),
    (4, lambda f: (tirn.beginRow(f, 0, 0), tirn.endColumn()), "`with tirn.column(...)`"),
    (7, lambda f: open_rows(101, f), "`with tirn.row(...)`"),
    (8, lambda f: tirn.init([]), "init()"),
], ids=lambda c: str(c) if isinstance(c, int) else "")
def test_the_messages_name_the_python_calls(kit, code, misuse, says):
    with pytest.raises(tirn.Error) as raised:
        misuse(np.zeros((60, 200, 3), np.uint8))
    assert raised.value.code == code
    assert says in raised.value.message
    assert "::" not in raised.value.message and "begin*" not in raised.value.message


def test_no_window_named_is_code_5_in_a_fresh_interpreter():
    # Code 5 needs a kit that never named a window: a process of its own.
    script = (
        "import tirn\n"
        "try:\n"
        "    tirn.mouse(tirn.MOUSE_HELD)\n"
        "except tirn.Error as error:\n"
        "    print(error.code)\n"
        "    assert 'tirn.init(' in error.message, error.message\n"
        "tirn.context('later')\n"
        "print(tirn.mouse(tirn.MOUSE_HELD))\n"
    )
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["5", "False"]


def test_the_interpreter_ends_as_usual_after_an_error():
    # The kit's own handler is back at exit; a misuse left unhandled is an ordinary
    # traceback and exit status 1, not the kit's key wait and 255.
    script = "import tirn\ntirn.context('w')\ntirn.endRow()\n"
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, timeout=60)
    assert result.returncode == 1
    assert "tirn.Error: code 1:" in result.stderr
