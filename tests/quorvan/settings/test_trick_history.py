"""The trick history popup: what it offers, its messages, and the replay it asks for after the
round (on a thread of its own, one at a time, ended by a new game) or during it (the game thread)."""
import threading
import types

import pytest

from quorvan.popup_desk import buttons_of

S = "♠"


def trick(number):
    return [(seat, [(str(2 + (number + seat) % 9), S)]) for seat in range(4)]


@pytest.fixture
def history(quorvan):
    def played(count, limit=20, over=True):
        quorvan.trick_history[:] = [trick(n) for n in range(1, count + 1)]
        quorvan.NUM_TRICKS_TO_SHOW = limit
        quorvan.is_game_over = over
    return played


class Popup:
    def __init__(self, quorvan, desk):
        self.desk = desk
        [self.popup] = desk.popups()
        self.confirm, self.cancel = buttons_of(self.popup)[-2:]
        spinners = [w for w in self.popup.content.walk(restrict=True) if isinstance(w, quorvan.StyledSpinner)]
        self.spinner = spinners[0] if spinners else None
        self.labels = [w for w in self.popup.content.walk(restrict=True)
                       if type(w).__name__ == "Label" and not isinstance(w.parent, quorvan.RoundedButtonImg)]

    def press(self, button):
        button.dispatch("on_release")
        self.desk.settle()

    @property
    def is_open(self):
        return self.popup in self.desk.popups()


@pytest.fixture
def open_history(quorvan, desk, table):
    def open_popup():
        quorvan.show_trick_history(None)
        desk.settle()
        return Popup(quorvan, desk)
    return open_popup


@pytest.fixture
def replays(quorvan, monkeypatch):
    """GameScreen.replay_tricks as a recorder that holds each replay until `release` is set."""
    made = types.SimpleNamespace(calls=[], release=threading.Event(), started=threading.Event())

    def replay(trick_history, trick_in_progress=None):
        thread = threading.current_thread()
        made.calls.append((trick_history, trick_in_progress, thread is threading.main_thread(), thread.daemon))
        made.started.set()
        made.release.wait(10)
    monkeypatch.setattr(quorvan.GameScreen, "replay_tricks", staticmethod(replay))
    yield made
    made.release.set()
    quorvan._round_control.wait_for_stopped_rounds(5)


@pytest.mark.parametrize("finished, values", [
    (1, ["1"]),
    (2, ["1", "2"]),
    (3, ["1", "3"]),
    (4, ["1", "4"]),
    (10, ["1", "4", "7", "10"]),
    (20, ["1", "4", "7", "10", "13", "16", "19", "20"]),
    (25, ["1", "4", "7", "10", "13", "16", "19", "20"]),
])
def test_the_counts_offered_end_on_what_can_be_shown(quorvan, history, open_history, finished, values):
    history(finished)
    popup = open_history()
    assert (popup.spinner.values, popup.spinner.text) == (values, values[-1])
    assert popup.popup.title == quorvan.history_button_text


@pytest.mark.parametrize("language, before, after, widths", [
    ("ENG", "You chose to show recent", " tricks.", (0.65, 0.15)),
    ("CHN", "你选择显示最近", " 条出牌记录。", (0.45, 0.35)),
])
def test_the_count_line_reads_in_the_language(quorvan, history, open_history, language, before, after, widths):
    quorvan.language = language
    history(7)
    popup = open_history()
    assert [(label.text, label.size_hint_x) for label in popup.labels] == [(before, widths[0]), (after, widths[1])]
    assert (popup.confirm.text, popup.cancel.text) == (("Confirm", "Cancel") if language == "ENG" else ("确定", "取消"))


@pytest.mark.parametrize("finished, limit, language, message", [
    (0, 20, "ENG", "No tricks in history yet."),
    (0, 20, "CHN", "没有记录可以显示。"),
    (5, 0, "ENG", "Please activate your account then logging in."),
    (5, 0, "CHN", "请先激活账号再登录。"),
])
def test_without_tricks_to_show_a_message_stands_and_confirm_only_closes(
        quorvan, history, open_history, replays, finished, limit, language, message):
    quorvan.language = language
    history(finished, limit)
    chosen = quorvan.num_tricks_chosen
    popup = open_history()
    assert popup.spinner is None and [label.text for label in popup.labels] == [message]
    popup.press(popup.confirm)
    assert not popup.is_open
    assert (quorvan.num_tricks_chosen, replays.calls) == (chosen, [])


def test_after_the_round_the_last_tricks_replay_on_a_thread_of_their_own(quorvan, history, open_history, replays):
    history(25)
    popup = open_history()
    popup.spinner.text = "4"
    popup.press(popup.confirm)
    assert replays.started.wait(5)
    assert not popup.is_open and quorvan.num_tricks_chosen == 4
    assert replays.calls == [([trick(n) for n in range(22, 26)], None, False, True)]


def test_while_a_replay_runs_confirm_only_closes(quorvan, history, open_history, replays):
    history(10)
    first = open_history()
    first.press(first.confirm)
    assert replays.started.wait(5)
    second = open_history()
    second.spinner.text = "1"
    second.press(second.confirm)
    assert not second.is_open
    assert len(replays.calls) == 1 and quorvan.num_tricks_chosen == 10
    replays.release.set()
    quorvan._post_round_replay.join(5)
    third = open_history()
    third.press(third.confirm)
    quorvan._post_round_replay.join(5)  # the replay is released, so it ends once it has begun
    assert len(replays.calls) == 2


def test_a_new_game_ends_the_replay_after_the_round(quorvan, desk, history, open_history):
    history(12)
    quorvan._round_control.set_pace(1.0)
    popup = open_history()
    popup.press(popup.confirm)
    replay = quorvan._post_round_replay
    desk.after(0.5)
    assert replay.is_alive()
    quorvan.clear_game_state()
    replay.join(2)
    assert not replay.is_alive()
    desk.table.message_label.text = "New round"
    desk.after(2)
    assert desk.message == "New round"  # what the stopped replay had posted is dropped


def test_during_the_round_the_game_thread_is_asked_with_the_count_set_first(quorvan, history, open_history, replays):
    history(9, over=False)
    seen = []

    class Request(threading.Event):
        def set(self):
            seen.append(quorvan.num_tricks_chosen)
            super().set()
    quorvan.GameScreen.human_player = types.SimpleNamespace(ready_to_show_trick_history=Request())
    popup = open_history()
    popup.spinner.text = "7"
    popup.press(popup.confirm)
    assert seen == [7] and quorvan.GameScreen.human_player.ready_to_show_trick_history.is_set()
    assert replays.calls == [] and not popup.is_open


def test_cancel_closes_and_asks_for_nothing(quorvan, history, open_history, replays):
    history(6)
    chosen = quorvan.num_tricks_chosen
    popup = open_history()
    popup.spinner.text = "4"
    popup.press(popup.cancel)
    assert not popup.is_open and (quorvan.num_tricks_chosen, replays.calls) == (chosen, [])
