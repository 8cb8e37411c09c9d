"""Quitting the application while a single-player round runs: at every moment of the round the
process ends cleanly, with exit status 0 and no abort of a thread that outlived the interpreter.
The Escape key pressed at such a moment ends nothing: the round goes on until the window is
closed."""
import pytest

# Runs inside the application's own interpreter, started without an audio driver as a player's
# would be: a clock driver presses New once the table is up, calls with the first calling button
# when the moment needs the person as host, and once the round has reached the moment quits as the
# player would: the window's close, at once or half a second after the Escape key.
DRIVER = """
import random, time
from kivy.app import App
from kivy.base import EventLoop
from kivy.clock import Clock
from kivy.core.window import Window
from kivy.uix.modalview import ModalView

quorvan._round_control.set_pace({pace})
screen = quorvan.GameScreen
moment, how = {moment!r}, {how!r}
seen = {{"pressed": False, "called": False, "quit": None, "quit_at": None}}
deadline = time.monotonic() + {limit}


def press_escape():
    # As the window delivers a key: on_keyboard only when no on_key_down handler took it.
    if not Window.dispatch("on_key_down", 27, 41, "\\x1b", []):
        Window.dispatch("on_keyboard", 27, 41, "\\x1b", [])
    Window.dispatch("on_key_up", 27, 41)


def close_window():
    # What the window does with the system's close request.
    if not Window.dispatch("on_request_close"):
        EventLoop.quit = True


def close_after_the_escape(dt):
    report(after_escape={{"running": App.get_running_app() is not None, "stopped": quorvan.shutdown_flag.is_set(),
                         "round_threads": quorvan._round_control.live_round_threads(),
                         "game_over": quorvan.is_game_over}})
    close_window()


def reached(root):
    human = screen.human_player
    if human is None or any(isinstance(widget, ModalView) for widget in Window.children):
        return False  # an open popup would take the Escape key for itself
    if moment == "dealing":
        return not screen.is_called and not quorvan.shutdown_flag.is_set() and 3 <= len(human.hand) <= 12
    if moment == "waiting_for_the_bottom":
        return screen.host_player == 0 and len(human.hand) == 33 and not human.ready_to_assign_bottom.is_set()
    in_tricks = screen.game_state is not None and quorvan.trick_history is not None and not quorvan.is_game_over
    if moment == "waiting_for_a_play":
        return (in_tricks and not quorvan.is_auto_play and screen.current_player == 0
                and not human.ready_to_play.is_set() and root.message_label.text == quorvan.play_message_0)
    if moment == "during_the_bots_turns":
        return in_tricks and screen.current_player in (1, 2, 3) and len(screen.trick_in_progress) > 0
    return False  # the records popup's opening quits


def drive(dt):
    app = App.get_running_app()
    if app is None or getattr(app, "sm", None) is None or app.sm.current != "single_player":
        return
    root = app.sm.get_screen("single_player").root
    if seen["quit"]:
        if time.monotonic() - seen["quit_at"] > 20:  # the quit did not end the application
            seen["quit"], seen["quit_at"] = "not ended by the quit", float("inf")
            app.stop()
        return
    if time.monotonic() > deadline:
        seen["quit"], seen["quit_at"] = "never reached", float("inf")
        app.stop()
        return
    nobody_called = (quorvan.shutdown_flag.is_set() and not screen.is_called
                     and not quorvan._round_control.live_round_threads())
    if not seen["pressed"] or nobody_called:
        if not root.new_button.disabled:
            if not seen["pressed"]:
                random.seed({seed})
            seen["pressed"] = True
            root.new_button.dispatch("on_release")
        return
    if moment == "waiting_for_the_bottom" and not screen.is_called and not seen["called"]:
        for button in root.calling_buttons[:4]:
            if not button.disabled:
                seen["called"] = True
                button.dispatch("on_release")
                return
    # Auto play carries the round to its tricks; the person plays by hand once they run.
    quorvan.is_auto_play = screen.game_state is None or moment in ("during_the_bots_turns", "records_popup_on_its_way")
    if moment == "records_popup_on_its_way" and quorvan.trick_history and not seen.get("tricks_begun"):
        seen["tricks_begun"] = True
        quorvan._round_control.set_pace(0.005)  # only the round's end is looked for: its tricks go faster
    if reached(root):
        quit_now()


def quit_now():
    seen["quit"], seen["quit_at"] = moment, time.monotonic()
    if how == "escape_then_close":
        press_escape()
        Clock.schedule_once(close_after_the_escape, 0.5)
    else:
        close_window()


if moment == "records_popup_on_its_way":
    # In the frame that builds the round's records popup, two frames before it shows.
    open_records_popup = quorvan.open_records_popup

    def open_then_quit(*args):
        open_records_popup(*args)
        if not seen["quit"]:
            quit_now()
    quorvan.open_records_popup = open_then_quit


Clock.schedule_interval(drive, 0.02)
quorvan.main()
report(quit=seen["quit"])
"""


@pytest.mark.parametrize("moment, how", [
    ("dealing", "escape_then_close"),
    ("dealing", "close"),
    ("waiting_for_the_bottom", "escape_then_close"),
    ("waiting_for_a_play", "close"),
    ("during_the_bots_turns", "escape_then_close"),
    ("records_popup_on_its_way", "escape_then_close"),
    ("records_popup_on_its_way", "close"),
])
def test_quitting_in_the_middle_of_a_round_exits_cleanly(tmp_path, moment, how):
    from quorvan.startup_runner import StartupRunner
    runner = StartupRunner(tmp_path, server_url=None)
    # A slower pace for the deal, so that the quit lands while cards are still being dealt; the
    # fastest for the round's end, which only the whole round played out reaches.
    pace = {"dealing": 0.3, "records_popup_on_its_way": 0.01}.get(moment, 0.05)
    run = runner(DRIVER.format(pace=pace, seed=7, moment=moment, how=how, limit=150), web_base=None,
                 env={"SDL_AUDIODRIVER": None}, timeout=240)
    assert run.import_error is None
    assert run["quit"] == moment, run["quit"]
    if how == "escape_then_close":
        kept = run.reports.get("after_escape")
        assert kept is not None, "the Escape key ended the application"
        assert kept["running"] and not kept["stopped"] and (kept["round_threads"] == 1 or kept["game_over"]), kept
    assert "terminate called" not in run.stderr, run.stderr[-3000:]
    assert run.returncode == 0, run.stderr[-3000:]
    assert "==== Tablora has exited. ====" in run.log
