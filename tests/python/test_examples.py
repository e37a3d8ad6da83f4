"""The Python examples as processes, as the C++ examples are tested: their options, and the
picture each showed last, which the suite keeps in <build>/pictures/ (scripts/pictures.sh
copies python-edges.png into docs/)."""

import os
import subprocess
import sys

import cv2
import numpy as np
import pytest

import tirn

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python")
PICTURES = os.path.join(os.environ.get("TIRN_BUILD_DIR", "."), "pictures")


def run(example, *arguments):
    return subprocess.run([sys.executable, os.path.join(EXAMPLES, example), *arguments],
                          capture_output=True, text=True, timeout=120)


@pytest.fixture(autouse=True)
def a_display():
    if not os.environ.get("DISPLAY"):
        pytest.fail("the examples need a display: run the tests under xvfb-run")


def test_hello_shows_what_the_same_calls_draw(kit):
    os.makedirs(PICTURES, exist_ok=True)
    saved = os.path.join(PICTURES, "python-hello.png")
    result = run("hello.py", "--passes", "3", "--save-frame", saved)
    assert result.returncode == 0, result.stderr
    expected = np.full((100, 220, 3), (49, 52, 49), np.uint8)
    with tirn.column(expected, 15, 15, padding=10):
        tirn.button("Click me")
        tirn.text("0 clicks")
    assert np.array_equal(cv2.imread(saved), expected)


def test_edges_shows_its_panel_over_the_video(kit):
    os.makedirs(PICTURES, exist_ok=True)
    saved = os.path.join(PICTURES, "python-edges.png")
    result = run("edges.py", "--passes", "30", "--save-frame", saved)
    assert result.returncode == 0, result.stderr
    shown = cv2.imread(saved)
    assert shown.shape == (360, 640, 3)
    # The panel's title bar is opaque: drawn anywhere, it is the same.
    title = np.zeros((20, 230, 3), np.uint8)
    tirn.window(title, 0, 0, 230, 20, "Canny")
    assert np.array_equal(shown[10:30, 10:240], title)
    # The video around it, not edges: many grey levels.
    assert len(np.unique(shown[100:, 300:])) > 50


@pytest.mark.parametrize("example", ["hello.py", "edges.py"])
@pytest.mark.parametrize(
    "arguments, status, words",
    [
        (["--help"], 0, "--save-frame FILE"),
        (["--passes", "0"], 2, "positive whole number"),
        (["--passes", "x"], 2, "positive whole number"),
        (["--colour"], 2, "unrecognized arguments"),
    ],
)
def test_options(example, arguments, status, words):
    result = run(example, *arguments)
    assert result.returncode == status
    assert words in result.stdout + result.stderr


def test_a_picture_that_cannot_be_written_is_status_1(tmp_path):
    result = run("hello.py", "--passes", "1", "--save-frame", str(tmp_path / "no" / "x.png"))
    assert result.returncode == 1
    assert "cannot write picture" in result.stderr


def test_edges_names_a_video_it_cannot_open(tmp_path):
    result = run("edges.py", "--passes", "1", str(tmp_path / "missing.mov"))
    assert result.returncode != 0
    assert "cannot open video" in result.stderr
