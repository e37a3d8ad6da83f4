"""Programs in a real window on a virtual display of their own, clicked with xdotool: the
click on "Show edges" of the Python video tool turns the picture into the edges; a window
destroyed and made again keeps counting clicks, in Python and in C++."""

import os
import select
import subprocess
import sys
import time

import cv2
import numpy as np
import pytest

import tirn

EDGES = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "edges.py")


@pytest.fixture
def display():
    """An Xvfb server on a free display number (it writes the number it took), ended after."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    assert number, "Xvfb did not start"
    yield f":{number}"
    server.terminate()
    server.wait(timeout=10)


def on(display, *command):
    return subprocess.run(command, env=dict(os.environ, DISPLAY=display), capture_output=True,
                          timeout=30)


def screenshot(display):
    png = on(display, "import", "-window", "root", "png:-").stdout
    return cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_COLOR)


def find_window(display, program):
    for _ in range(200):
        assert program.poll() is None, program.communicate()[1]
        found = on(display, "xdotool", "search", "--onlyvisible", "--name", "^Edges$").stdout
        if found:
            return found.split()[0].decode()
        time.sleep(0.1)
    pytest.fail("the window did not show within 20 s")


def locate_picture(display, picture, mask=None, tries=50):
    """Where `picture` (its pixels under `mask` only, when given) shows on the screen: the
    window library adds bars around the picture and may centre it."""
    for _ in range(tries):  # under load the first picture can come late
        match = cv2.matchTemplate(screenshot(display), picture, cv2.TM_SQDIFF, mask=mask)
        best, _, at, _ = cv2.minMaxLoc(match)
        if best == 0:
            return at
        time.sleep(0.2)
    pytest.fail("the picture did not show")


def locate_panel(display):
    """Where the panel's title bar, drawn the same by the kit here, shows on the screen."""
    title = np.zeros((20, 230, 3), np.uint8)
    tirn.window(title, 0, 0, 230, 20, "Canny")
    return locate_picture(display, title)


def test_a_click_on_show_edges_shows_the_edges(display, tmp_path, kit):
    saved = tmp_path / "shown.png"
    program = subprocess.Popen(
        [sys.executable, EDGES, "--save-frame", str(saved)],
        env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        window = find_window(display, program)
        title_x, title_y = locate_panel(display)
        # The panel's title bar is at (10, 10) of the picture, the check box at (18, 36).
        x, y = title_x - 10 + 25, title_y - 10 + 43
        on(display, "xdotool", "mousemove", str(x), str(y))
        time.sleep(0.3)
        on(display, "xdotool", "mousedown", "1")
        time.sleep(0.3)
        on(display, "xdotool", "mouseup", "1")
        time.sleep(1.0)
        on(display, "xdotool", "windowfocus", "--sync", window, "key", "Escape")
        assert program.wait(timeout=20) == 0, program.communicate()[1]
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    shown = cv2.imread(str(saved))
    assert shown is not None
    # The check mark (0x75BFFF) in the box, and edges around the panel: black but for the
    # edge pixels, where the video has hardly a black pixel.
    assert tuple(shown[43, 25]) == (0xFF, 0xBF, 0x75)
    below = shown[260:, 250:]
    assert np.mean((below == 0).all(axis=2)) > 0.7
    assert set(np.unique(below)) <= {0, 255}


RECREATED = os.path.join(os.path.dirname(__file__), "recreated_window.py")


def program_picture():
    """The picture of recreated_window.py as the kit draws it, and a mask that leaves out its
    button: the button shows hovered after a click, the cursor last seen on it."""
    frame = np.zeros((120, 220, 3), np.uint8)
    frame[:] = (49, 52, 49)
    tirn.button(frame, 20, 20, 120, 40, "Click me")
    mask = np.ones_like(frame)
    mask[20:60, 20:140] = 0
    return frame, mask


def click(display, x, y):
    on(display, "xdotool", "mousemove", str(x), str(y))
    time.sleep(0.3)
    on(display, "xdotool", "mousedown", "1")
    time.sleep(0.3)
    on(display, "xdotool", "mouseup", "1")


def next_line(program, timeout):
    """The program's next line of output, or None when none comes in time."""
    ready, _, _ = select.select([program.stdout], [], [], timeout)
    return program.stdout.readline().decode().strip() if ready else None


@pytest.mark.parametrize("language", ["python", "c++"])
def test_a_window_made_again_after_destroy_window_still_counts_clicks(display, kit, language):
    # The Python program also shows that the natural loop, imshow() alone with init()'s
    # default key delay, makes a live window.
    command = ([sys.executable, RECREATED] if language == "python"
               else [os.environ["TIRN_RECREATED_WINDOW"]])
    program = subprocess.Popen(command, env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        picture, mask = program_picture()
        x, y = locate_picture(display, picture, mask, tries=100)
        click(display, x + 80, y + 40)
        assert next_line(program, 20) == "clicked 1", "the first window took no click"
        # Destroyed and made again: found anew.
        on(display, "xdotool", "mousemove", "1590", "890")
        x, y = locate_picture(display, picture, mask, tries=100)
        click(display, x + 80, y + 40)
        assert next_line(program, 20) == "clicked 2", "the window made again took no click"
        assert program.wait(timeout=20) == 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
