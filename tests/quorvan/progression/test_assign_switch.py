"""The Assign and Play buttons take turns in their place, switched at the next frame."""
import threading

import pytest


def collapsed(button):
    return (button.opacity, button.disabled, button.size_hint_x, button.width) == (0, True, 0, 0)


def visible(button):
    return button.opacity == 1 and button.size_hint_x != 0


@pytest.fixture
def buttons(desk):
    return desk.table.assign_button, desk.table.play_button


def test_assign_shows_and_play_collapses_at_the_next_frame(quorvan, desk, buttons):
    assign, play = buttons
    quorvan.hideshow_assign_button(True)
    desk.clock.frame()
    quorvan.hideshow_assign_button(False)
    assert visible(play) and collapsed(assign)
    desk.clock.frame()
    assert visible(assign) and not assign.disabled
    assert collapsed(play)


def test_play_always_ends_visible_and_disabled(quorvan, desk, buttons):
    assign, play = buttons
    for _ in range(2):
        play.disabled = False
        quorvan.hideshow_assign_button(True)
        desk.clock.frame()
        assert visible(play) and play.disabled
        assert collapsed(assign)


def test_showing_a_visible_assign_leaves_it_as_it_is(quorvan, desk, buttons):
    assign, play = buttons
    quorvan.hideshow_assign_button(False)
    desk.clock.frame()
    assign.disabled = True
    quorvan.hideshow_assign_button(False)
    desk.clock.frame()
    assert assign.disabled and visible(assign)
    assert collapsed(play)


def test_two_requests_in_one_frame_apply_in_order(quorvan, desk, buttons):
    assign, play = buttons
    quorvan.hideshow_assign_button(False)
    quorvan.hideshow_assign_button(True)
    desk.clock.frame()
    assert visible(play) and collapsed(assign)


def test_without_a_table_screen_nothing_happens(quorvan, desk, buttons, caplog):
    assign, play = buttons
    quorvan.GameScreen.game_app = None
    before = (assign.opacity, play.opacity)
    quorvan.hideshow_assign_button(False)
    desk.clock.frame()
    assert (assign.opacity, play.opacity) == before
    assert "failed" not in caplog.text


def test_a_request_from_the_game_thread(quorvan, desk, buttons):
    assign, play = buttons
    worker = threading.Thread(target=quorvan.hideshow_assign_button, kwargs={"to_hide": False})
    worker.start()
    worker.join()
    desk.clock.frame()
    assert visible(assign) and collapsed(play)
