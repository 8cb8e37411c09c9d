"""What an overlapped hand shows of each card: the strip at the left of the face, drawn as the table
draws it (the face stretched over the card's box, sampled by the graphics card). In that strip each
suit must stand apart from the other suit of its colour."""
import math

import pytest
from PIL import Image, ImageChops, ImageStat

from assets.helpers import PACKAGE, RANKS, SUIT_DIGITS

# A card's box and the strip of it left in sight in a host hand of 33 cards, which the table squeezes
# clear of the person's seat, in window pixels: the desktop window of 800x600 and a 720x1600 phone.
WINDOWS = {"800x600": (65, 75, 11), "720x1600": (58.5, 160, 10)}
# How far apart two strips must stay at their best alignment, in pixels of full contrast: about an
# eighth of the suit mark's area at that size.
APART = {"800x600": 12, "720x1600": 22}
PHASES = (0, 0.25, 0.5, 0.75)  # where the card's edge falls within a pixel
REACH = 2  # pixels the two strips may be shifted against each other to match best
SAME_COLOUR = [("♠", "♣"), ("♥", "♦")]


@pytest.fixture(scope="module")
def shown(kivy_window):
    """shown(card file, window, phase): the strip of that face as the table draws it, in RGB."""
    from kivy.core.image import Image as CoreImage
    from kivy.graphics import ClearBuffers, ClearColor, Color, Fbo, Rectangle
    textures = {}

    def draw(name, window, phase):
        width, height, strip = WINDOWS[window]
        if name not in textures:
            textures[name] = CoreImage(str(PACKAGE / name)).texture
        size = (strip, math.ceil(height))
        fbo = Fbo(size=size)
        with fbo:
            ClearColor(1, 1, 1, 1)
            ClearBuffers()
            Color(1, 1, 1, 1)
            Rectangle(texture=textures[name], pos=(phase, 0), size=(width, height))
        fbo.draw()
        return Image.frombytes("RGBA", size, fbo.pixels).convert("RGB")
    return draw


def apart(a, b):
    """The smallest difference of two strips over the shifts within REACH, in full-contrast pixels."""
    width, height = a.size
    best = math.inf
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            overlap_a = a.crop((max(0, dx), max(0, dy), width + min(0, dx), height + min(0, dy)))
            overlap_b = b.crop((max(0, -dx), max(0, -dy), width + min(0, -dx), height + min(0, -dy)))
            difference = ImageStat.Stat(ImageChops.difference(overlap_a, overlap_b)).sum
            best = min(best, sum(difference) / (3 * 255))
    return best


@pytest.mark.parametrize("window", WINDOWS)
@pytest.mark.parametrize("suits", SAME_COLOUR, ids=["spade-club", "heart-diamond"])
def test_the_strip_in_sight_tells_the_suits_of_one_colour_apart(shown, window, suits):
    first, second = (SUIT_DIGITS[suit] for suit in suits)
    alike = {}
    for rank in RANKS:
        closest = min(apart(shown(f"cards/{rank}{first}.png", window, phase),
                            shown(f"cards/{rank}{second}.png", window, phase)) for phase in PHASES)
        if closest < APART[window]:
            alike[rank] = round(closest, 1)
    assert not alike, f"{suits[0]} and {suits[1]} look alike at {window} (difference by rank): {alike}"
