"""Card faces: readable in a fanned hand, in the right colours, every one its own picture."""
import pytest
from PIL import Image, ImageChops

from assets.helpers import CARD_FACES, PACKAGE, RANKS, SUIT_DIGITS

RED_SUITS = {SUIT_DIGITS["♥"], SUIT_DIGITS["♦"]}
JOKERS = ["cards/BJ.png", "cards/RJ.png"]
# The hand overlaps cards so that only a strip on the left of each stays in sight; the index lives there.
INDEX_BOX = (0.0, 0.0, 0.22, 0.30)


def load(name):
    return Image.open(PACKAGE / name).convert("RGBA")


def on_white(image):
    """The picture as seen on a white table: faint edge pixels of any colour count for little."""
    flat = Image.new("RGBA", image.size, (255, 255, 255, 255))
    flat.alpha_composite(image)
    return flat.convert("RGB")


def crop(image, box):
    w, h = image.size
    return image.crop((round(box[0] * w), round(box[1] * h), round(box[2] * w), round(box[3] * h)))


def red_ink(image):
    """Pixels that are clearly red: strong red, little green and blue."""
    return sum(1 for r, g, b, a in image.get_flattened_data() if a > 200 and r > 150 and g < 90 and b < 90)


def dark_ink(image):
    return sum(1 for r, g, b, a in image.get_flattened_data() if a > 200 and max(r, g, b) < 80)


@pytest.fixture(scope="module")
def faces():
    return {name: load(name) for name in CARD_FACES + JOKERS}


def test_every_face_is_its_own_picture(faces):
    assert len({image.tobytes() for image in faces.values()}) == len(faces)


def test_faces_and_back_share_one_size(faces):
    sizes = {image.size for image in faces.values()} | {load("images/cardback.png").size}
    assert len(sizes) == 1
    width, height = sizes.pop()
    assert 0.65 < width / height < 0.8


@pytest.mark.parametrize("name", CARD_FACES)
def test_index_colour_follows_the_suit(faces, name):
    index = crop(faces[name], INDEX_BOX)
    if name[-5] in RED_SUITS:
        assert red_ink(index) > 50 and dark_ink(index) == 0
    else:
        assert dark_ink(index) > 50 and red_ink(index) == 0


@pytest.mark.parametrize("name", CARD_FACES + JOKERS)
def test_index_stands_in_both_corners(faces, name):
    image = faces[name]
    top_left = crop(image, INDEX_BOX)
    bottom_right = crop(image.transpose(Image.Transpose.ROTATE_180), INDEX_BOX)
    difference = ImageChops.difference(on_white(top_left).convert("L"), on_white(bottom_right).convert("L"))
    assert max(difference.get_flattened_data()) < 60


@pytest.mark.parametrize("digit", SUIT_DIGITS.values())
def test_visible_strips_tell_the_ranks_apart(faces, digit):
    strips = [crop(faces[f"cards/{rank}{digit}.png"], INDEX_BOX).tobytes() for rank in RANKS]
    assert len(set(strips)) == len(RANKS)


def test_jokers_differ_in_colour(faces):
    black, red = faces["cards/BJ.png"], faces["cards/RJ.png"]
    assert red_ink(crop(black, INDEX_BOX)) == 0 and dark_ink(crop(black, INDEX_BOX)) > 50
    assert red_ink(crop(red, INDEX_BOX)) > 50


def test_cards_are_opaque_with_rounded_corners(faces):
    for image in list(faces.values()) + [load("images/cardback.png")]:
        w, h = image.size
        assert image.getpixel((0, 0))[3] == 0
        assert image.getpixel((w // 2, h // 2))[3] == 255
        assert image.getpixel((w // 2, 2))[3] == 255


def test_back_shows_no_face(faces):
    back = load("images/cardback.png")
    assert red_ink(back) == 0
    for image in faces.values():
        assert ImageChops.difference(on_white(back), on_white(image)).getbbox() is not None
