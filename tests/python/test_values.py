"""Values through the module: handed in, returned in the caller's type, and changed by
sequences of mouse events over several frames, as the C++ suite drives them."""

import numpy as np
import pytest

import tirn


def test_a_click_is_a_release_over_the_button_wherever_the_press_began(kit):
    frame = kit.image
    # Press outside, hold, release over it: (frame by frame) no click, no click, click, none.
    kit.press(150, 80)
    assert not tirn.button(frame, 10, 10, 60, 30, "OK")
    kit.end_frame()
    kit.move(20, 20)
    assert not tirn.button(frame, 10, 10, 60, 30, "OK")
    kit.end_frame()
    kit.release(20, 20)
    assert tirn.button(frame, 10, 10, 60, 30, "OK")
    kit.end_frame()
    assert not tirn.button(frame, 10, 10, 60, 30, "OK")


def test_a_checkbox_flips_on_release_only(kit):
    state = False
    kit.press(15, 15)
    for _ in range(3):  # held over it for three frames
        state = tirn.checkbox(kit.image, 10, 10, "Edges", state)
        assert state is False
        kit.end_frame()
    kit.release(15, 15)
    state = tirn.checkbox(kit.image, 10, 10, "Edges", state)
    assert state is True
    kit.end_frame()
    assert tirn.checkbox(kit.image, 10, 10, "Edges", state) is True


@pytest.mark.parametrize(
    "value, step, x, expected",
    [
        (3, None, 12, 2),         # "-" by the default int step
        (3, 4, 12, -1),
        (1.5, None, 12, 1.0),     # "-" by the default float step
        (1.5, 0.25, 12, 1.25),
        (np.int64(7), None, 12, 6),
        (np.float32(0.5), None, 12, 0.0),
    ],
)
def test_a_counter_returns_its_value_in_the_values_type(kit, value, step, x, expected):
    kit.click(x, 15)
    result = tirn.counter(kit.image, 5, 5, value, step)
    assert result == expected
    assert type(result) is (int if isinstance(expected, int) else float)


def test_a_counter_plus_shows_a_frame_late_but_returns_at_once(kit):
    kit.click(90, 15)
    assert tirn.counter(kit.image, 5, 5, 10, format="n=%d") == 11


def test_a_trackbar_drag_over_frames(kit):
    # A 200-pixel trackbar at (0, 0): its range 0..10 spans x = 14 to 186.
    value = 5
    kit.move(100, 20)
    assert tirn.trackbar(kit.image, 0, 0, 200, value, 0, 10) == (False, 5)
    kit.end_frame()
    kit.press(5, 20)  # a margin pins it to min
    changed, value = tirn.trackbar(kit.image, 0, 0, 200, value, 0, 10)
    assert (changed, value) == (True, 0)
    kit.end_frame()
    kit.move(186, 20)
    assert tirn.trackbar(kit.image, 0, 0, 200, value, 0, 10) == (True, 10)
    kit.end_frame()
    kit.release(186, 20)
    kit.end_frame()
    kit.move(50, 20)  # released: moving changes nothing
    assert tirn.trackbar(kit.image, 0, 0, 200, 10, 0, 10) == (False, 10)


@pytest.mark.parametrize(
    "value, low, high, step, kind, expected",
    [
        (5, 0, 10, 1, int, 5),                   # x = 100 is 5.0
        (np.int16(5), np.int16(0), 10, 1, int, 5),
        (2.0, 0, 10, 1, float, 5.0),
        (2.0, 0.0, 1.0, 0.25, float, 0.5),
        (0, 0, 1000, 1, int, 500),
        (-3, -10, 10, 1, int, 0),
    ],
)
def test_a_trackbar_keeps_the_type_of_its_value(kit, value, low, high, step, kind, expected):
    kit.press(100, 20)
    changed, result = tirn.trackbar(kit.image, 0, 0, 200, value, low, high, step=step)
    assert type(result) is kind
    assert result == pytest.approx(expected)


def test_an_integer_trackbar_truncates_toward_zero(kit):
    # x = 101 is 5.0581...: an int takes 5, a float keeps the fraction.
    kit.press(101, 20)
    assert tirn.trackbar(kit.image, 0, 0, 200, 0, 0, 10)[1] == 5
    assert tirn.trackbar(kit.image, 0, 0, 200, 0.0, 0, 10)[1] == pytest.approx(5.0581395)


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda f: tirn.trackbar(f, 0, 0, 200, True, 0, 1), "int or a float, not bool"),
        (lambda f: tirn.trackbar(f, 0, 0, 200, "5", 0, 10), "int or a float, not str"),
        (lambda f: tirn.trackbar(f, 0, 0, 200, 5, 0.5, 10), "min must be an int"),
        (lambda f: tirn.trackbar(f, 0, 0, 200, 5, 0, 10, step=0.5), "step must be an int"),
        (lambda f: tirn.trackbar(f, 0, 0, 200, 0.5, 0, "1"), "max must be a number"),
        (lambda f: tirn.counter(f, 0, 0, False), "int or a float, not bool"),
        (lambda f: tirn.counter(f, 0, 0, 5, 0.5), "step must be an int"),
        (lambda f: tirn.counter(None), "int or a float, not NoneType"),
    ],
)
def test_values_of_the_wrong_type_are_refused(kit, call, words):
    with pytest.raises(TypeError, match=words):
        call(kit.image)


def test_an_int_counter_holds_32_bits_and_a_trackbar_64(kit):
    assert tirn.counter(kit.image, 0, 0, 2**31 - 1) == 2**31 - 1
    with pytest.raises(ValueError, match="32 bits"):
        tirn.counter(kit.image, 0, 0, 2**31)
    assert tirn.trackbar(kit.image, 0, 0, 200, 2**40, 0, 2**62)[1] == 2**40
    with pytest.raises(OverflowError):
        tirn.trackbar(kit.image, 0, 0, 200, 2**63, 0, 10)


def test_mouse_queries_and_iarea_follow_the_events(kit):
    kit.press(30, 40)
    assert tirn.mouse() == (30, 40)
    assert tirn.mouse(tirn.MOUSE_PRESSED)
    assert tirn.mouse(kit.window, tirn.LEFT_BUTTON, tirn.MOUSE_HELD)
    assert not tirn.mouse(tirn.RIGHT_BUTTON, tirn.MOUSE_HELD)
    assert tirn.iarea(20, 30, 20, 20) == tirn.MOUSE_PRESSED
    assert tirn.iarea(31, 30, 20, 20) == tirn.MOUSE_OUTSIDE
    kit.end_frame()
    assert not tirn.mouse(kit.window, tirn.MOUSE_PRESSED)  # a frame later
    assert tirn.mouse(kit.window, tirn.MOUSE_HELD)
    kit.release(30, 40)
    assert tirn.mouse(tirn.LEFT_BUTTON, tirn.MOUSE_RELEASED)
    assert tirn.iarea(20, 30, 20, 20) == tirn.MOUSE_CLICKED
    kit.end_frame()
    assert tirn.iarea(20, 30, 20, 20) == tirn.MOUSE_HOVERING
    # A window never watched answers false, its cursor at the origin.
    assert tirn.mouse("never-watched") == (0, 0)
    assert not tirn.mouse("never-watched", tirn.MOUSE_HELD)


def test_the_mouse_constants_are_enums_and_misuse_names_the_valid_values(kit):
    assert isinstance(tirn.LEFT_BUTTON, tirn.Button) and tirn.LEFT_BUTTON == 0
    assert isinstance(tirn.MOUSE_HELD, tirn.Query)
    assert isinstance(tirn.MOUSE_OUTSIDE, tirn.Interaction)
    kit.press(30, 40)
    answer = tirn.iarea(20, 30, 20, 20)
    assert answer is tirn.Interaction.PRESSED
    assert answer == tirn.MOUSE_PRESSED  # an interaction compares as the query of its number
    # Plain numbers of valid values keep working.
    assert tirn.mouse(7) and tirn.mouse(0, 2)

    # A button where a query goes, and the reverse: a TypeError.
    for call in (lambda: tirn.mouse(tirn.LEFT_BUTTON),
                 lambda: tirn.mouse(kit.window, tirn.RIGHT_BUTTON),
                 lambda: tirn.mouse(tirn.LEFT_BUTTON, tirn.LEFT_BUTTON),
                 lambda: tirn.mouse(True), lambda: tirn.mouse(None), lambda: tirn.mouse(2.0)):
        with pytest.raises(TypeError, match=r"queryType must be a tirn\.Query: PRESSED \(2\)"):
            call()
    for call in (lambda: tirn.mouse(tirn.MOUSE_HELD, tirn.MOUSE_HELD),
                 lambda: tirn.mouse(kit.window, tirn.Interaction.OUTSIDE, tirn.MOUSE_HELD)):
        with pytest.raises(TypeError, match=r"button must be a tirn\.Button: LEFT \(0\)"):
            call()
    # Numbers that are none of the valid values: a ValueError that names them.
    for call, words in ((lambda: tirn.mouse(12345), "queryType must be a tirn.Query"),
                        (lambda: tirn.mouse(tirn.MOUSE_HOVERING), "queryType must be a tirn.Query"),
                        (lambda: tirn.mouse(3, tirn.MOUSE_HELD), "button must be a tirn.Button"),
                        (lambda: tirn.mouse("w", -1, tirn.MOUSE_HELD), "button must be a tirn.Button")):
        with pytest.raises(ValueError, match=words.replace(".", r"\.")) as raised:
            call()
        assert "RIGHT (2)" in str(raised.value) or "HELD (7)" in str(raised.value)


def test_a_quick_drag_keeps_its_press_and_release_points(kit):
    # All before one frame, and the cursor moved on after the release.
    kit.press(10, 20)
    kit.move(60, 50)
    kit.release(80, 70)
    kit.move(150, 90)
    assert tirn.mouse() == (150, 90)
    assert tirn.mousePressedAt() == (10, 20)
    assert tirn.mouseReleasedAt(kit.window) == (80, 70)
    kit.end_frame()
    assert tirn.mousePressedAt(kit.window) == (10, 20)
    assert tirn.mousePressedAt("never-watched") == (0, 0)


@pytest.mark.parametrize(
    "value, format",
    [(5, "%s"), (5, "%d %d"), (5, ""), (5, "%ld"), (5, "%*d"), (5, "%99999d"), (5, "%f"),
     (5.0, "%d"), (5.0, "%Lf"), (5.0, "%n"), (5.0, "%.2f %s")],
)
def test_a_counter_format_printf_cannot_take_is_refused(kit, value, format):
    # A Python string reaches printf: "%s" would read memory that is not there. The kit
    # refuses it as a trackbar's format: the same error.
    with pytest.raises(tirn.Error, match="Invalid counter format") as raised:
        tirn.counter(kit.image, 0, 0, value, None, format)
    assert raised.value.code == 9
    assert not kit.image.any()


@pytest.mark.parametrize(
    "value, format", [(5, "n=%d"), (5, "%5.2d"), (5, "%x %%"), (5.0, "%lf"), (5.0, "%10.3e")])
def test_a_counter_format_of_one_conversion_draws(kit, value, format):
    before = kit.image.copy()
    assert tirn.counter(kit.image, 0, 0, value, None, format) == value
    assert not np.array_equal(kit.image, before)


@pytest.mark.parametrize(
    "key, fires",
    [(ord("q"), True), (ord("Q"), True), (ord("w"), False), (0xFF51, False), (-1, False)],
    ids=["q", "Q", "another letter", "Left, 'Q' in its low byte", "none"],
)
def test_a_key_handed_over_fires_the_shortcut(kit, key, fires):
    tirn.setKeyPressed(key)
    assert tirn.lastKeyPressed() == key
    assert tirn.button(kit.image, 0, 0, "&Quit") is fires


@pytest.mark.parametrize("owned, clicks", [(False, True), (True, False)])
def test_press_ownership_keeps_a_drag_from_the_picture_off_the_button(kit, owned, clicks):
    tirn.setPressOwnership(owned, kit.window)
    kit.press(150, 80)  # on the picture
    kit.end_frame()
    kit.move(20, 20)
    kit.release(20, 20)  # over the button
    assert tirn.button(kit.image, 10, 10, 60, 30, "OK") is clicks
    tirn.setPressOwnership(False, kit.window)


def test_a_cover_hides_its_mouse_from_the_components_drawn_under_it(kit):
    kit.press(30, 40)
    tirn.cover((20, 30, 50, 50))
    assert not tirn.mouse(tirn.MOUSE_PRESSED)
    assert not tirn.mouse(kit.window, tirn.LEFT_BUTTON, tirn.MOUSE_HELD)
    assert tirn.iarea(20, 30, 20, 20) == tirn.MOUSE_OUTSIDE
    assert tirn.mouse() == (30, 40)  # the true cursor
    tirn.uncover()
    assert tirn.mouse(tirn.MOUSE_PRESSED)
    assert tirn.iarea(20, 30, 20, 20) == tirn.MOUSE_PRESSED
    tirn.cover([20, 30, 50, 50], kit.window)  # any sequence of four ints
    assert not tirn.mouse(tirn.MOUSE_HELD)
    kit.end_frame()
    assert tirn.mouse(tirn.MOUSE_HELD)  # update() ended the cover
    with pytest.raises(TypeError):
        tirn.cover((20, 30, 50))


def test_init_headless_sets_up_a_window_that_only_feed_mouse_feeds(kit):
    tirn.setKeyPressed(65)
    tirn.initHeadless("python-headless")
    assert tirn.currentContext() == "python-headless"
    assert tirn.lastKeyPressed() == -1
    tirn.feedMouse(1, 4, 5)  # cv2.EVENT_LBUTTONDOWN, to the current window
    assert tirn.mouse("python-headless", tirn.MOUSE_PRESSED)
    assert not tirn.mouse(kit.window, tirn.MOUSE_PRESSED)
    tirn.initHeadless("python-headless")
    assert not tirn.mouse(tirn.MOUSE_HELD)
    assert tirn.mouse() == (0, 0)
