"""Fixtures of the table's tests.

table, build_table
    A GameScreen carrying the named widgets the table reads (the screens build the real ones),
    shown as the active table (GameScreen.game_app.root) on a 1000 x 800 window, with a fake
    human seat as GameScreen.human_player.
human
    That seat: the attributes and events the table reads and sets.
calls
    calls(name) replaces the module function `name` with a recorder and returns its list of
    (args, kwargs).
rounds
    The round control with a fast pace, and run(work) to run `work` on a round thread while
    the test drives the clock; stops every round afterwards.
"""
import threading
import time
import types

import pytest

WINDOW = (1000, 800)


class Human(types.SimpleNamespace):
    """The human seat's attributes as the table uses them."""

    def __init__(self, hand=()):
        super().__init__(
            player_id=0, hand=list(hand), selected_cards=[], has_anti_called=False, skip_anti_call=False,
            is_flush_failed=False, flush_failed_cards=[], anti_suits=[],
            ready_to_play=threading.Event(), ready_to_assign_bottom=threading.Event(),
            ready_to_show_trick_history=threading.Event())


def _build_table(quorvan):
    from kivy.uix.boxlayout import BoxLayout
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.image import Image
    from kivy.uix.label import Label

    table = quorvan.GameScreen(size_hint=(None, None), size=WINDOW, pos=(0, 0))
    button = quorvan.RoundedButtonImg

    def put(name, widget):
        setattr(table, name, widget)
        table.add_widget(widget)
        return widget

    put("top_bar", BoxLayout(size_hint=(None, None), size=(WINDOW[0], 60), pos=(0, WINDOW[1] - 60)))
    put("bottom_bar", BoxLayout(size_hint=(None, None), size=(WINDOW[0], 50), pos=(0, 0)))
    put("hand_layout", FloatLayout(size_hint=(None, None), size=WINDOW, pos=(0, 0)))
    put("bottom_card_box", FloatLayout(size_hint=(None, None), size=(300, 200), pos=(350, 300)))
    put("deck_img", Image(size_hint=(None, None)))
    put("message_label", Label(size_hint=(None, None), size=(600, 40), pos=(200, 200)))
    put("score_label_2", button(size_hint=(None, None), size=(80, 40), pos=(10, 740)))
    put("called_img", button(size_hint=(None, None), size=(40, 40), pos=(100, 740)))
    put("trump_img", button(size_hint=(None, None), size=(40, 40), pos=(150, 740)))
    for name in ("play_button", "assign_button", "save_button", "history_button", "auto_play_button",
                 "help_button", "new_button"):
        put(name, button(size_hint=(None, None), size=(80, 40), disabled=True))
    table.calling_buttons = [put(f"calling_button_{i}", button(size_hint=(None, None), size=(40, 40),
                                                               pos=(600 + 45 * i, 100), disabled=True))
                             for i in range(6)]
    for name in ("player_name_label", "player_title_label", "player_host_label"):
        setattr(table, name, [put(f"{name}_{i}", Label(size_hint=(None, None))) for i in range(4)])
    avatars = [(450, 60), (900, 350), (450, 650), (20, 350)]
    table.player_img = [put(f"player{i}_img", Image(size_hint=(None, None), size=(60, 60), pos=pos))
                        for i, pos in enumerate(avatars)]
    table.player_trick_box = [put(f"player{i}_trick_box", FloatLayout(size_hint=(None, None), size=(300, 120)))
                              for i in range(4)]
    table.translatable_widgets = [table.play_button, table.assign_button, table.message_label]
    return table


@pytest.fixture
def window(quorvan, monkeypatch):
    monkeypatch.setattr(type(quorvan.Window), "size", property(lambda self: WINDOW))
    return WINDOW


@pytest.fixture
def human(quorvan):
    seat = Human()
    quorvan.GameScreen.human_player = seat
    return seat


@pytest.fixture
def build_table(quorvan):
    """Builds another table widget like `table`'s (e.g. the multiplayer screen's)."""
    return lambda: _build_table(quorvan)


@pytest.fixture
def table(quorvan, window, human, on_window):
    root = on_window(_build_table(quorvan))
    quorvan.GameScreen.game_app = types.SimpleNamespace(root=root)
    return root


@pytest.fixture
def calls(quorvan, monkeypatch):
    def record(name, result=None):
        made = []

        def recorder(*args, **kwargs):
            made.append((args, kwargs))
            return result
        monkeypatch.setattr(quorvan, name, recorder, raising=False)
        return made
    return record


class Rounds:
    """Round threads at a fast pace, with the clock driven by the test."""

    PACE = 0.01

    def __init__(self, control, clock):
        self.control = control
        self.clock = clock
        self.outcome = {}

    def run(self, work):
        done = threading.Event()

        def target():
            try:
                self.outcome["result"] = work()
            except BaseException as error:
                self.outcome["error"] = error
                raise
            finally:
                done.set()
        self.control.start_round_thread(target)
        return done

    def pump(self, until, timeout=10.0):
        """Runs clock frames (0.01 s of clock time each) until `until()` holds."""
        deadline = time.monotonic() + timeout
        while not until():
            assert time.monotonic() < deadline, "the round did not get there"
            time.sleep(0.002)
            self.clock.step(0.01)
        self.clock.step(0.2)


@pytest.fixture
def rounds(quorvan, clock):
    control = quorvan._round_control
    control.set_pace(Rounds.PACE)
    yield Rounds(control, clock)
    control.stop_rounds()
    assert control.wait_for_stopped_rounds(5.0)
    control.set_pace(1.0)
    quorvan.shutdown_flag.clear()
