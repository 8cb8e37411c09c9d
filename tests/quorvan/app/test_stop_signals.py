"""SIGINT, SIGHUP and SIGTERM end the application as its window's close does, whenever they
come: the event loop ends, the exit steps run, and the process exits with status 0."""
import pytest

# Runs inside the application's own interpreter. The signal comes from another thread, as one
# from outside would, once the round has reached `moment` (New is pressed again after a deal in
# which nobody called); or from the application's build, before the event loop has begun.
DRIVER = """
import os, random, signal, threading, time
from kivy.app import App
from kivy.clock import Clock

number = signal.{signal}
moment = {moment!r}
quorvan.IS_FIRST_TIME_RUN = False  # a later start: the first run's pause in the build is not what is tried
# A deal slow enough to be seen half done; to the tricks, the rounds go five times as fast.
quorvan._round_control.set_pace(0.1 if moment == "while dealing" else 0.02)
seen = {{"pressed": False, "sent_at": None}}
deadline = time.monotonic() + 90


def send():
    seen["sent_at"] = time.monotonic()
    threading.Thread(target=os.kill, args=(os.getpid(), number)).start()


if moment == "while building":
    built = quorvan.TabloraApp.build

    def build(self):
        send()
        time.sleep(0.2)  # the signal lands here
        return built(self)

    quorvan.TabloraApp.build = build


def reached():
    human = quorvan.GameScreen.human_player
    if moment == "while dealing":
        return human is not None and 3 <= len(human.hand) <= 12
    return bool(quorvan.trick_history) and not quorvan.is_game_over


def drive(dt):
    app = App.get_running_app()
    if seen["sent_at"] is not None:
        if time.monotonic() - seen["sent_at"] > 20:
            report(outcome="not ended by the signal")
            app.stop()
        return
    if time.monotonic() > deadline:
        report(outcome="never reached")
        app.stop()
        return
    if app is None or getattr(app, "sm", None) is None or app.sm.current != "single_player":
        return
    root = app.sm.get_screen("single_player").root
    quorvan.is_auto_play = True
    nobody_called = (quorvan.shutdown_flag.is_set() and not quorvan.GameScreen.is_called
                     and not quorvan._round_control.live_round_threads())
    if not seen["pressed"] or nobody_called:
        if not root.new_button.disabled:
            if not seen["pressed"]:
                random.seed(7)  # a deal in which a bot calls
            seen["pressed"] = True
            root.new_button.dispatch("on_release")
        return
    if reached():
        send()


Clock.schedule_interval(drive, 0.02)
quorvan.main()
report(main_returned=True)
"""


@pytest.mark.parametrize("name", ["SIGINT", "SIGHUP", "SIGTERM"])
@pytest.mark.parametrize("moment", ["while dealing", "during the tricks", "while building"])
def test_a_stop_signal_ends_the_game_with_its_exit_steps(tmp_path, name, moment):
    from quorvan.startup_runner import StartupRunner
    runner = StartupRunner(tmp_path, server_url=None)
    run = runner(DRIVER.format(signal=name, moment=moment), web_base=None, timeout=240)
    assert run.import_error is None
    assert run.returncode == 0, run.stderr[-3000:]
    assert "outcome" not in run.reports, run["outcome"]
    assert run["main_returned"]
    log = run.log
    assert f"{name} received: the game ends." in log
    assert "==== Bye! See you next time! ====" in log and "==== Tablora has exited. ====" in log
    assert "A round update failed" not in log and "Traceback" not in log
