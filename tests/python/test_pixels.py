"""Every component, both forms, under the same mouse events, through the module and through
the C++ calls (tirn-python-scenes): the same pixels and the same returned values."""

import os
import subprocess

import cv2
import numpy as np
import pytest

import scenes


@pytest.fixture(scope="module")
def drawn_by_cpp(tmp_path_factory):
    folder = tmp_path_factory.mktemp("scenes")
    program = os.environ.get("TIRN_PYTHON_SCENES")
    if not program:
        pytest.fail("TIRN_PYTHON_SCENES must name the tirn-python-scenes program (ctest sets it)")
    output = subprocess.run([program, str(folder)], check=True, capture_output=True, text=True)
    values = {}
    for line in output.stdout.splitlines():
        name, *numbers = line.split()
        values[name] = [float(n) for n in numbers]
    return folder, values


@pytest.mark.parametrize("name", list(scenes.SCENES))
def test_same_pixels_and_values_as_cpp(drawn_by_cpp, name, tmp_path):
    folder, cpp_values = drawn_by_cpp
    expected = cv2.imread(str(folder / f"{name}.png"), cv2.IMREAD_UNCHANGED)
    picture, values = scenes.draw(name)
    assert values == cpp_values[name]
    assert picture.shape == expected.shape
    differ = np.argwhere((picture != expected).reshape(*picture.shape[:2], -1).any(axis=2))
    if len(differ):
        cv2.imwrite(str(tmp_path / f"{name}.python.png"), picture)
    assert len(differ) == 0, (
        f"{len(differ)} pixels differ, first at (x, y) = {tuple(differ[0][::-1])}; "
        f"the Python picture is in {tmp_path}")
    # A scene that drew nothing would pass as well: each draws something.
    assert (picture != picture[0, 0]).any()
