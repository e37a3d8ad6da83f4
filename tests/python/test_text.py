"""Text in any language: a TrueType font set with tirn.setFont() for every text the kit
draws, the built-in font back with an empty path, and the errors of a font that cannot be
loaded. Also the error of image buttons of different sizes."""

import numpy as np
import pytest

import tirn

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # Debian's fonts-dejavu-core


@pytest.fixture(autouse=True)
def built_in_font():
    tirn.setFont("")
    yield
    tirn.setFont("")


def written(label):
    picture = np.zeros((40, 140, 3), np.uint8)
    tirn.button(picture, 0, 0, label)
    return picture


def test_a_truetype_font_shows_letters_the_built_in_one_has_not(kit):
    assert tirn.fontAvailable()
    # The built-in font draws "?" for every letter past ASCII.
    assert np.array_equal(written("Üï"), written("Öë"))
    tirn.setFont(FONT)
    assert not np.array_equal(written("Üï"), written("Öë"))


def test_an_empty_path_gives_back_the_built_in_pictures(kit):
    before = written("Save & quit")
    tirn.setFont(FONT)
    assert not np.array_equal(written("Save & quit"), before)
    tirn.setFont("")
    assert np.array_equal(written("Save & quit"), before)


def test_a_font_that_cannot_be_loaded_raises_and_the_font_before_stays(kit, tmp_path):
    tirn.setFont(FONT)
    before = written("Ünï")
    with pytest.raises(FileNotFoundError, match="tirn.setFont: cannot read the font file"):
        tirn.setFont(str(tmp_path / "missing.ttf"))
    no_font = tmp_path / "no-font.ttf"
    no_font.write_text("no font in here\n")
    with pytest.raises(ValueError, match="is not a font"):
        tirn.setFont(str(no_font))
    assert np.array_equal(written("Ünï"), before)


def test_image_buttons_of_different_sizes_say_which_and_what_to_do(kit):
    idle = np.full((8, 12, 3), 1, np.uint8)
    wider = np.full((8, 13, 3), 2, np.uint8)
    with pytest.raises(ValueError, match=r"tirn\.button: the pressed image is 13 by 8 pixels "
                                         r"and the idle one 12 by 8\. Give the three images"):
        tirn.button(kit.image, 0, 0, idle, idle, wider)
    assert not kit.image.any()
