"""The tour over the single-player screen after the window is dragged to other sizes, in both
languages: no step's panel covers the table's message, and a new message moves the panel
shown off it."""
import pytest

from quorvan.tour.test_single_player_tour import table  # noqa: F401  (the screen under the overlay)
from support.resized_window import WINDOW_SIZES, resize_window, size_id  # noqa: F401

MESSAGES = {"ENG": "Cannot connect to server.", "CHN": "没法连接到服务器。"}


def message_rect(label):
    """Where the label draws its text: its texture, centred on it, in window coordinates."""
    x, y = label.to_window(label.center_x, label.center_y)
    width, height = label.texture_size
    return x - width / 2, y - height / 2, width, height


def panel_rect(overlay):
    return (*overlay.panel.pos, *overlay.panel.size)


def overlap(a, b):
    return min(a[0] + a[2], b[0] + b[2]) > max(a[0], b[0]) and min(a[1] + a[3], b[1] + b[3]) > max(a[1], b[1])


@pytest.mark.parametrize("language", ["ENG", "CHN"])
@pytest.mark.parametrize("size", WINDOW_SIZES, ids=size_id)
def test_no_step_covers_the_table_message(stage, table, quorvan, resize_window, size, language):
    message = table.root.message_label
    message.text = MESSAGES[language]
    resize_window(*size)
    quorvan.start_single_player_tour(overlay=stage.overlay, screen=table, language=language)
    stage.run(0.5)
    covered = []
    for number in range(1, 14):
        stage.run(0.35)  # taps further apart than the buttons' debounce
        assert stage.overlay.visible and len(stage.shows) == number
        if overlap(panel_rect(stage.overlay), message_rect(message)):
            covered.append((number, panel_rect(stage.overlay), message_rect(message)))
        stage.tap_widget(stage.overlay.btn_next)
    assert covered == []


def test_a_message_shown_during_a_step_moves_the_panel_off_it(stage, table, quorvan):
    message = table.root.message_label
    message.text = ""
    quorvan.start_single_player_tour(overlay=stage.overlay, screen=table, language="ENG")
    stage.run(0.5)
    for _ in range(11):  # to the Play button's step, whose panel stands over the message line
        stage.run(0.35)
        stage.tap_widget(stage.overlay.btn_next)
    stage.run(0.35)
    assert len(stage.shows) == 12
    message.text = MESSAGES["ENG"]
    stage.run(0.1)
    assert not overlap(panel_rect(stage.overlay), message_rect(message))
    target = stage.shows[-1][0]
    assert stage.overlay.panel.y > target[1] + target[3]  # still above the button it points at


def text_fits(button):
    """Whether the button's text, drawn whole at its font, is as high as the button at most: a
    lower button cuts the text at its edge."""
    label = button.lbl
    natural = type(label)(text=label.text, font_size=label.font_size, font_name=label.font_name, bold=label.bold)
    natural.texture_update()
    return natural.texture_size[1] <= button.height


@pytest.mark.parametrize("language", ["ENG", "CHN"])
@pytest.mark.parametrize("size", [(1280, 720), *WINDOW_SIZES], ids=size_id)
def test_skip_and_next_are_never_lower_than_their_text(stage, table, quorvan, resize_window, size, language):
    resize_window(*size)
    quorvan.start_single_player_tour(overlay=stage.overlay, screen=table, language=language)
    stage.run(0.85)
    assert stage.overlay.visible
    buttons = (stage.overlay.btn_skip, stage.overlay.btn_next)
    assert [text_fits(button) for button in buttons] == [True, True]
    resize_window(1280, 720)  # the step measured again at the size the fault was seen at
    stage.run(0.2)
    assert [text_fits(button) for button in buttons] == [True, True]
