"""The table laid out anew after the window is dragged from the 800 x 600 it opens at to other
sizes, in both languages: the hand's faces keep the "10" corner index readable, no text of a
button or a caption is cut inside a word, and the message line keeps its text above the
calling row beneath it."""
import re

import pytest

from support.resized_window import WINDOW_SIZES, resize_window, size_id  # noqa: F401

LANGUAGES = ["ENG", "CHN"]


@pytest.fixture
def shown_table(quorvan, build_screen, kivy_window, clock, package_fonts):
    """show(kind, language) lays a new table screen on the window as the shown table, at the
    window's size, and gives its table widget."""
    shown = []

    def show(kind="single", language="ENG"):
        screen = build_screen(kind, language=language)
        kivy_window.add_widget(screen)
        shown.append(screen)
        quorvan.GameScreen.game_app = screen
        clock.step(0, frames=4)
        return screen.root
    yield show
    for screen in shown:
        kivy_window.remove_widget(screen)


# The "10" corner index ------------------------------------------------------------------------

# Hearts from the ace down, then the other suits: the ten of hearts lies fifth, overlapped as in play.
HAND = [(rank, "♥") for rank in ("A", "K", "Q", "J", "10", "9", "8", "7")] + \
       [(rank, suit) for suit in ("♠", "♣", "♦") for rank in ("A", "K", "Q", "J", "9", "8")]


def ink_runs(flags):
    """The runs of True in a list of flags, as (start, length)."""
    runs, start = [], None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            runs.append((start, i - start))
            start = None
    return runs


def drawn_ten(button):
    """The "10" of a face's upper corner index as the button draws it: the runs of its ink
    across, as (start, width), and the height of its ink, in pixels."""
    texture = button.export_as_image().texture
    width, height = texture.size
    pixels = texture.pixels  # the export's rows run from the top down

    def red(x, row):
        i = (row * width + x) * 4
        r, g, b, a = pixels[i:i + 4]
        return a > 128 and r > 140 and g < 120 and b < 120

    # The rank fills rows 8 to 52 of the face's 280 and the first fifth of its width; the suit
    # mark starts below it.
    rows = range(int(height * 6 / 280), int(height * 54 / 280) + 1)
    columns = range(int(width * 0.2))
    across = ink_runs([any(red(x, y) for y in rows) for x in columns])
    down = ink_runs([any(red(x, y) for x in columns) for y in rows])
    return across, sum(length for _, length in down[:1])


@pytest.mark.parametrize("size", WINDOW_SIZES, ids=size_id)
def test_the_ten_in_the_hand_is_not_squeezed_into_strokes(quorvan, shown_table, resize_window, size):
    shown_table()
    human = quorvan.HumanPlayer(0, None, "7")
    human.hand = list(HAND)
    quorvan.GameScreen.human_player = human
    quorvan.GameScreen.update_hand_display()
    resize_window(*size)
    root = quorvan.GameScreen.game_app.root
    ten = next(b for b in root.hand_layout.walk(restrict=True) if getattr(b, "card", None) == ("10", "♥"))
    across, height = drawn_ten(ten)
    assert across and height > 0
    (left, _), (last, last_width) = across[0], across[-1]
    shown = (across, height, tuple(ten.size))
    # Undistorted, the "10" is about 0.6 times as wide as tall; squeezed below 0.4 its
    # glyphs read as strokes, "10" as "ll".
    assert last + last_width - left >= 0.4 * height, shown
    if height >= 10:  # drawn large enough to tell its glyphs apart
        assert len(across) == 2, shown


# Words kept whole ----------------------------------------------------------------------------

# What a line may end within: the runs between spaces, ideographs and full-width forms apart.
WORD = re.compile(r"[^\s\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef\U00020000-\U0003ffff]+")


def drawn_lines(label):
    label.texture_update()
    return ["".join(word.text for word in line.words) for line in label._label._cached_lines]


def cut_words(label):
    """The words of a label's text that no drawn line holds whole."""
    lines = drawn_lines(label)
    return [word for word in WORD.findall(label.text) if not any(word in line for line in lines)]


@pytest.mark.parametrize("language", LANGUAGES)
@pytest.mark.parametrize("size", WINDOW_SIZES, ids=size_id)
@pytest.mark.parametrize("kind", ["single", "multi"])
def test_no_button_or_caption_cuts_a_word(quorvan, shown_table, resize_window, kind, size, language):
    from kivy.uix.label import Label
    root = shown_table(kind, language)
    resize_window(*size)
    # Every label that wraps its text; the seats' names are cut at their end on purpose.
    labels = [w for w in root.walk(restrict=True)
              if isinstance(w, Label) and w.text and w.text_size[0] and not w.shorten]
    assert any(label.text == quorvan.play_button_text for label in labels)
    cut = {label.text: cut_words(label) for label in labels if cut_words(label)}
    assert cut == {}


# The message line ----------------------------------------------------------------------------

MESSAGES = {"ENG": "Please log in first, then try your saved game again.", "CHN": "请先登入账号。"}


@pytest.mark.parametrize("language", LANGUAGES)
@pytest.mark.parametrize("size", WINDOW_SIZES, ids=size_id)
@pytest.mark.parametrize("kind", ["single", "multi"])
def test_the_message_text_stays_in_its_bar_above_the_calling_row(quorvan, shown_table, resize_window, clock,
                                                                  kind, size, language):
    root = shown_table(kind, language)
    resize_window(*size)
    label, bar, row = root.message_label, root.message_bar, root.calling_layout
    label.text = MESSAGES[language]
    clock.step(0, frames=3)
    text_height = label.texture_size[1]
    text_bottom, text_top = label.center_y - text_height / 2, label.center_y + text_height / 2
    assert text_height > 0
    # The row beneath is drawn over the bar: the text's descent must end above the row's top.
    assert text_bottom >= row.top and text_top <= bar.top, (text_bottom, text_top, row.top, bar.top)
