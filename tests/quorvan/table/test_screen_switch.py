"""Moving between the single-player and the multiplayer table, and joining or creating tables."""
import types

import pytest

from support.kivy_env import step_until, ui_thread_answers
from support.threads import finish_round_resets


def switch(quorvan, clock, *directions):
    """GameScreen.screen_switch towards each of `directions` (true: the multiplayer table), asked
    at once, then frames until every switch, its round reset on a worker, is done."""
    for towards_multi in directions:
        quorvan.GameScreen.screen_switch(towards_multi)
    finish_round_resets(quorvan, clock.step)


@pytest.fixture
def app(quorvan, table, build_table, calls, monkeypatch):
    """A running application with its screen manager and the single-player screen on `table`."""
    from kivy.uix.screenmanager import Screen, ScreenManager

    def screen(name, root):
        made = Screen(name=name)
        made.root = root
        return made

    manager = ScreenManager()
    single = screen("single_player", table)
    manager.add_widget(single)
    running = types.SimpleNamespace(sm=manager, single_player_screen=single)
    monkeypatch.setattr(quorvan, "App", types.SimpleNamespace(get_running_app=lambda: running))
    made = []

    def multi_player_screen(name):
        made.append(screen(name, build_table()))
        return made[-1]
    monkeypatch.setattr(quorvan, "MultiPlayerScreen", multi_player_screen, raising=False)
    running.created = made
    running.cleared = calls("clear_game_state")
    running.switches = calls("hideshow_assign_button")
    running.themes = calls("on_theme_main_selected")
    quorvan.GameScreen.game_app = single
    return running


def test_the_first_switch_builds_the_multiplayer_screen_and_later_ones_reuse_it(quorvan, app, clock):
    # Asked for at once, as presses during a reset's pulse: each waits for the one before it.
    switch(quorvan, clock, True, False, True)
    assert len(app.created) == 1 and app.multi_player_screen is app.created[0]
    assert [s.name for s in app.sm.screens] == ["single_player", "multi_player"]
    assert app.sm.current == "multi_player" and quorvan.GameScreen.game_app is app.multi_player_screen
    assert len(app.cleared) == 3


def test_towards_the_multiplayer_table(quorvan, table, app, clock, monkeypatch):
    monkeypatch.setattr(quorvan, "theme_main", "Ocean")
    monkeypatch.setattr(quorvan, "bn_text_color", [0.1, 0.2, 0.3, 1])
    monkeypatch.setattr(quorvan, "button_color", [0.4, 0.5, 0.6, 1])
    monkeypatch.setattr(quorvan, "score_label_color", [0.9, 0.8, 0.7, 1])
    quorvan.GameScreen.update_trick_display([(1, [("A", "♠")])], 1)
    clock.step(0)
    quorvan.GameScreen.is_showing_bottom = 1
    switch(quorvan, clock, True)
    root = app.multi_player_screen.root
    assert all(box.children == [] for box in table.player_trick_box)  # the table it left
    assert app.sm.transition.direction == "up"
    assert app.switches == [((True,), {})] and app.themes == [((None,), {"theme_main_name": "Ocean"})]
    assert list(root.play_button.text_color) == [0.1, 0.2, 0.3, 1]
    assert list(root.calling_buttons[3].bg_color_value) == [0.4, 0.5, 0.6, 1]
    assert list(root.score_label_2.text_color) == [0.9, 0.8, 0.7, 1]
    assert root.message_label.text == "Waiting for friends to join ..."
    assert quorvan.GameScreen.is_showing_bottom == 0
    from kivy.uix.widget import Widget
    root.bottom_card_box.add_widget(Widget())  # a bottom left from an earlier round
    clock.step(0.11)
    assert root.bottom_card_box.children == []


@pytest.mark.parametrize("language, text", [("ENG", "Returned to single player mode."), ("CHN", "回到单人模式。")])
def test_back_to_the_single_player_table(quorvan, table, app, clock, monkeypatch, language, text):
    refreshed = []
    monkeypatch.setattr(quorvan.GameScreen, "update_ui", staticmethod(lambda: refreshed.append(1)))
    switch(quorvan, clock, True)
    clock.step(0.11)
    monkeypatch.setattr(quorvan, "language", language)
    table.save_button.disabled = False
    switch(quorvan, clock, False)
    assert app.sm.current == "single_player" and app.sm.transition.direction == "down"
    assert quorvan.GameScreen.game_app is app.single_player_screen
    assert table.message_label.text == text and table.save_button.disabled
    clock.step(0.11)
    assert refreshed == [1, 1]


def drawn_frame(clock):
    """One frame as the event loop runs it: the clock's events, then the window drawn when
    something on it changed. True when it drew."""
    from kivy.core.window import Window
    clock.step(0.02)
    drew = Window.canvas.needs_redraw
    if drew:
        Window.dispatch("on_draw")
        Window.dispatch("on_flip")
    return drew


def frames_of_the_coming_screen(app, clock, count=10):
    """For each of `count` frames: (screens made so far, the first one's size, the frame drew)."""
    seen = []
    for _ in range(count):
        drew = drawn_frame(clock)
        seen.append((len(app.created), tuple(app.created[0].size) if app.created else None, drew))
    return seen


def test_the_first_switch_builds_the_screen_during_the_reset_in_frames_that_draw_nothing(quorvan, app, clock,
                                                                                         held_pulse):
    app.sm.size = (1280, 720)
    quorvan.GameScreen.screen_switch(True)
    assert held_pulse.began.wait(10)
    drawn_frame(clock)  # the switch's own frame: what it closed and stopped is drawn
    seen = frames_of_the_coming_screen(app, clock)
    made = next(i for i, (count, _, _) in enumerate(seen) if count)
    laid_out = next(i for i, (_, size, _) in enumerate(seen) if size == (1280, 720))
    assert made < laid_out and not seen[made][2] and not seen[laid_out][2]
    assert app.sm.current == "single_player" and getattr(app, "multi_player_screen", None) is None
    held_pulse.release()
    finish_round_resets(quorvan, clock.step)
    assert app.created == [app.multi_player_screen] and [s.name for s in app.sm.screens][-1] == "multi_player"
    assert app.sm.current == "multi_player" and quorvan.GameScreen.game_app is app.multi_player_screen


def test_while_the_window_draws_every_frame_the_build_waits_for_the_switch(quorvan, app, clock, held_pulse,
                                                                         on_window):
    from kivy.clock import Clock
    from kivy.graphics import Color
    from kivy.uix.widget import Widget
    moving = on_window(Widget())
    with moving.canvas:
        shade = Color(1, 1, 1, 1)
    ticking = Clock.schedule_interval(lambda _dt: setattr(shade, "a", 1.5 - shade.a), 0)
    try:
        app.sm.size = (1280, 720)
        quorvan.GameScreen.screen_switch(True)
        assert held_pulse.began.wait(10)
        assert {count for count, _, _ in frames_of_the_coming_screen(app, clock)} == {0}
        held_pulse.release()
        finish_round_resets(quorvan, clock.step)
    finally:
        ticking.cancel()
    [screen] = app.created
    assert app.multi_player_screen is screen and tuple(screen.size) == (1280, 720)
    assert app.sm.current == "multi_player"


def test_a_screen_built_before_a_language_switch_is_built_again_at_the_switch(quorvan, app, clock, held_pulse,
                                                                            monkeypatch):
    quorvan.GameScreen.screen_switch(True)
    assert held_pulse.began.wait(10)
    frames_of_the_coming_screen(app, clock)
    assert len(app.created) == 1
    monkeypatch.setattr(quorvan, "language", "CHN")
    held_pulse.release()
    finish_round_resets(quorvan, clock.step)
    assert len(app.created) == 2 and app.multi_player_screen is app.created[1]
    assert [s.name for s in app.sm.screens] == ["single_player", "multi_player"]


def test_the_round_reset_pulses_off_the_ui_thread_before_the_switch_goes_on(quorvan, app, clock, held_pulse,
                                                                          monkeypatch):
    """The reset and its pulse, then the switch: the window keeps running its frames meanwhile."""
    monkeypatch.setattr(quorvan.GameScreen, "clear_trick_display",
                        staticmethod(lambda: held_pulse.steps.append("switch")))
    quorvan.GameScreen.screen_switch(True)
    assert held_pulse.steps == [("reset", False)] and held_pulse.began.wait(10)
    assert ui_thread_answers(clock) and held_pulse.steps == [("reset", False)]
    assert app.sm.current == "single_player"
    held_pulse.release()
    finish_round_resets(quorvan, clock.step)
    assert held_pulse.steps == [("reset", False), "switch"] and app.sm.current == "multi_player"


class TestTableCallbacks:
    @pytest.fixture
    def entered(self, calls):
        return calls("on_enter_table")

    @pytest.mark.parametrize("friends, expected", [
        (None, []), ({}, []),
        ({"u7": "Bo"}, [((), {"table_id": None, "is_host": True, "together_list": {"u7": "Bo"}})]),
    ])
    def test_creating_a_table_with_friends(self, quorvan, table, entered, friends, expected):
        table.create_table_callback(together_list=friends)
        assert entered == expected

    @pytest.mark.parametrize("answer, message, enters", [
        ({"ok": True, "source": None, "status": "approved"},
         "Request submitted successfully, waiting for table host to respond ...", False),
        ({"ok": True, "source": "invite", "status": "approved"},
         "You are already on the invitation list for the table.", True),
        ({"ok": True, "source": "invite", "status": "waiting"}, "Waiting for current game to finish...", False),
        ({"ok": True, "source": "invite"}, "You are already on the invitation list for the table.", False),
        ({"ok": False, "message": "", "error": "Failed to request join game table."},
         "Failed to submit the request. Try again later.", False),
    ])
    def test_joining_a_table(self, quorvan, table, entered, monkeypatch, clock, answer, message, enters):
        asked = []
        client = types.SimpleNamespace(request_join_game_table=lambda *a: asked.append(a) or answer)
        monkeypatch.setattr(quorvan, "api_client", client)
        monkeypatch.setitem(quorvan.params, "nickname", "Mei")
        table.join_table_callback(table_id="t-42")
        step_until(clock, lambda: table.message_label.text)
        assert asked == [("t-42", "Mei")] and table.message_label.text == message
        assert entered == ([((), {"table_id": "t-42", "is_host": False})] if enters else [])
        # The answer is a notice: a line of the single-player round meanwhile does not take its place.
        monkeypatch.setattr(quorvan.GameScreen, "host_player", 1)
        quorvan.GameScreen.update_host_label()
        assert table.message_label.text == message

    def test_joining_without_a_table_id_does_nothing(self, quorvan, table, entered, monkeypatch):
        monkeypatch.setattr(quorvan, "api_client", None)
        table.join_table_callback()
        assert entered == [] and table.message_label.text == ""
