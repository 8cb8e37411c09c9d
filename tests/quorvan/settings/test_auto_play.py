"""The auto play button of the single-player screen: the flag, its caption, the history button."""
import logging

import pytest


@pytest.fixture
def auto_button(table):
    table.auto_play_button.disabled = False
    table.history_button.disabled = False
    return table.auto_play_button


def press(button, desk, caplog):
    caplog.clear()
    button.dispatch("on_release")
    desk.settle()
    return [r.getMessage() for r in caplog.records if r.name == "quorvan" and r.getMessage().startswith("Toggling")]


def test_presses_switch_between_the_bot_and_the_player(quorvan, desk, table, auto_button, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    assert press(auto_button, desk, caplog) == ["Toggling auto play from False to True"]
    assert (quorvan.is_auto_play, auto_button.text, table.history_button.disabled) == (
        True, quorvan.manual_button_text, True)
    desk.after(0.5)
    assert press(auto_button, desk, caplog) == ["Toggling auto play from True to False"]
    assert (quorvan.is_auto_play, auto_button.text, table.history_button.disabled) == (
        False, quorvan.auto_button_text, False)


def test_a_second_press_within_half_a_second_is_dropped(quorvan, desk, auto_button, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    press(auto_button, desk, caplog)  # the press and its settling take 0.4 s of the clock
    assert press(auto_button, desk, caplog) == []
    assert quorvan.is_auto_play is True


def test_after_the_thinking_time_ran_out_one_press_hands_the_seat_back(quorvan, desk, table, auto_button, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    quorvan.is_auto_play = True
    auto_button.text = quorvan.manual_button_text
    table.history_button.disabled = True
    assert press(auto_button, desk, caplog) == ["Toggling auto play from True to False"]
    assert (auto_button.text, table.history_button.disabled) == (quorvan.auto_button_text, False)
