"""The scenes of tirn-python-scenes (tests/python/scenes.cpp), drawn through the module: the
same calls and the same mouse events, printf forms as text with Python's formatting."""

import math

import cv2
import numpy as np

import tirn


class Mouse:
    def __init__(self, window):
        self.window = window
        tirn.context(window)

    def event(self, code, x, y):
        tirn.feedMouse(code, x, y, 0, self.window)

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


def gradient_tile():
    y, x = np.mgrid[0:20, 0:20]
    return np.dstack([12 * x, 12 * y, np.full((20, 20), 90)]).astype(np.uint8)


def window_scene(picture, mouse):
    tirn.window(picture, 5, 5, 150, 60, "Panel")
    with tirn.column(picture, 160, 5, padding=2):
        tirn.window(70, 20, "Folded")
        tirn.window(70, 40, "Open")
    return []


def rect_scene(picture, mouse):
    tirn.rect(picture, 5, 5, 60, 40, 0xFFFFFF, 0x4080C0)
    tirn.rect(picture, 30, 20, 60, 40, 0x00FF00, 0x80FF0000)
    tirn.rect(picture, 100, 60, -30, -20, 0xFF00FF, 0xFF000000)
    tirn.beginRow(picture, 120, 70, -1, -1, 3)
    tirn.rect(30, 20, 0xFFFFFF, 0x202020)
    tirn.rect(20, 30, 0x00FFFF, 0xD00000FF)
    tirn.endRow()
    return []


def image_scene(picture, mouse):
    tile = gradient_tile()
    tirn.image(picture, 5, 5, tile)
    tirn.image(picture, 100, 5, tile[:, :, 0].copy())  # converted to the picture's channels
    with tirn.row(picture, 40, 40, padding=4):
        tirn.image(tile)
        tirn.image(tile)
    return []


def text_scene(picture, mouse):
    tirn.text(picture, 5, 5, "Plain text")
    tirn.text(picture, 5, 30, "Scaled", 0.7, 0x75BFFF)
    tirn.text(picture, 5, 70, f"{12.5:.1f} fps")
    with tirn.column(picture, 120, 5, padding=2):
        tirn.text(f"Formatted {42}")
        tirn.text("Second", 0.5, 0xFF0000)
        tirn.text(f"{'small'} and {7}", fontScale=0.3, color=0x00FF00)
    return []


def button_scene(picture, mouse):
    idle = np.full((20, 20, 3), (60, 90, 60), np.uint8)
    over = np.full((20, 20, 3), (60, 160, 60), np.uint8)
    held = np.full((20, 20, 3), (30, 60, 30), np.uint8)
    values = []
    mouse.move(20, 15)
    values.append(tirn.button(picture, 5, 5, "&Quit"))
    values.append(tirn.button(picture, 150, 5, idle, over, held))
    mouse.end_frame()

    mouse.press(10, 55)
    with tirn.row(picture, 5, 50, padding=4):
        values.append(tirn.button(64, 24, "Pa&use"))
        values.append(tirn.button(idle, over, held))
        values.append(tirn.button("Plain"))
    mouse.end_frame()

    mouse.release(10, 55)
    values.append(tirn.button(picture, 5, 50, 64, 24, "Pa&use"))
    mouse.end_frame()
    mouse.move(155, 10)
    values.append(tirn.button(picture, 150, 5, idle, over, held))
    return values


def checkbox_scene(picture, mouse):
    edges, boxes, third = True, False, True
    mouse.move(8, 8)
    edges = tirn.checkbox(picture, 5, 5, "Edges", edges)
    values = [edges]
    mouse.end_frame()

    mouse.click(8, 43)
    with tirn.column(picture, 5, 40, padding=5):
        boxes = tirn.checkbox("Boxes", boxes, 0x75BFFF)
        third = tirn.checkbox("Third", third)
    return values + [boxes, third, edges]


def counter_scene(picture, mouse):
    whole, part = 3, 1.5
    mouse.click(10, 15)
    whole = tirn.counter(picture, 5, 5, whole)
    values = [whole]
    mouse.end_frame()

    mouse.click(90, 50)
    with tirn.row(picture, 5, 40, padding=4):
        part = tirn.counter(part, 0.25, "%.2f")
        whole = tirn.counter(whole, 5, "n=%d")
    values += [part, whole]
    mouse.end_frame()
    part = tirn.counter(picture, 5, 80, part)
    return values + [whole, part]


def sparkline_scene(picture, mouse):
    tirn.sparkline(picture, [1, 3, 2, 5, 4, math.nan, 2, 6], 5, 5, 100, 40, 0x75BFFF)
    with tirn.column(picture, 120, 5, padding=4):
        tirn.sparkline([], 100, 20)
        tirn.sparkline(np.array([2.0]), 100, 20)
        tirn.sparkline((1, 1, 1), 100, 20)
    return []


def trackbar_scene(picture, mouse):
    whole, part = 5, 0.5
    values = []
    mouse.press(60, 25)
    changed, whole = tirn.trackbar(picture, 5, 5, 200, whole, 0, 10, 5, "%.0Lf")
    values += [changed, whole]
    mouse.end_frame()
    mouse.move(150, 25)
    changed, whole = tirn.trackbar(picture, 5, 5, 200, whole, 0, 10, 5, "%.0Lf")
    values += [changed, whole]
    mouse.release(150, 25)
    mouse.end_frame()

    mouse.press(120, 75)
    with tirn.column(picture, 5, 60):
        changed, part = tirn.trackbar(200, part, 0.0, 1.0, 4, "%.2Lf",
                                      tirn.TRACKBAR_SNAP_TO_STEP, 0.25)
    assert isinstance(whole, int) and isinstance(part, float)
    return values + [changed, part]


def channels_scene(picture, mouse):
    mouse.move(20, 40)
    tirn.window(picture, 5, 5, 230, 110, "Channels")
    with tirn.column(picture, 12, 30, padding=4):
        values = [tirn.button("&Run"), tirn.checkbox("Edges", False, 0x75BFFF)]
        changed, _ = tirn.trackbar(200, 3, 0, 10, 2, "%.0Lf")
    tirn.rect(picture, 150, 30, 40, 20, 0xFFFFFF, 0x80FF8000)
    return values + [changed]


SCENES = {
    "window": window_scene,
    "rect": rect_scene,
    "image": image_scene,
    "text": text_scene,
    "button": button_scene,
    "checkbox": checkbox_scene,
    "counter": counter_scene,
    "sparkline": sparkline_scene,
    "trackbar": trackbar_scene,
    "grey": channels_scene,
    "bgra": channels_scene,
}
CHANNELS = {"grey": 1, "bgra": 4}  # the others: 3


def draw(name):
    """The scene's picture and the values its components returned."""
    channels = CHANNELS.get(name, 3)
    picture = np.full((120, 240, channels), (49, 52, 49, 7)[:channels], np.uint8)
    if channels == 1:
        picture = picture[:, :, 0].copy()
    values = SCENES[name](picture, Mouse(f"scene-{name}"))
    return picture, [float(v) for v in values]
