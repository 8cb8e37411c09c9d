"""The application run for real in a fresh interpreter (for the run_startup fixture) until its
single-player table is up, then stopped.

open_table_code(before_run="", at_table="") gives the code to hand to run_startup: it runs
`before_run` after the import, starts the application with quorvan.main() (with launcher=True
as the launcher starts it, its exit included), and once the table is up runs `at_table` on the
UI thread (`app` and `root`, the table widget, are at hand there).
`at_table` may set done = False to be run again on the next frame, until it is done. The
start-up's own pause runs at a twentieth of its length; the round pace (which before_run may
set) is back once the table is up. The run reports table_open (false when the table did not
open in time), the seat of the player (seat_nickname, seat_avatar, seat_title) and
IS_LOGGED_IN (logged_in)."""
import textwrap

_DRIVER = """
import time
from kivy.app import App
from kivy.clock import Clock

{before_run}

_deadline = time.monotonic() + {limit}
# The start-up's pause before the table at a twentieth; the pace before_run set once it is up.
_pace_after_start = [quorvan._round_control.pace()]
quorvan._round_control.set_pace(0.05)


def _at_table(app, root):
    done = True
{at_table}
    return done


def _drive(dt):
    app = App.get_running_app()
    if time.monotonic() > _deadline:
        report(table_open=False)
        app.stop()
        return False
    if app is None or getattr(app, "sm", None) is None or app.sm.current != "single_player":
        return
    if quorvan.GameScreen.game_app is None:
        return
    if _pace_after_start:
        quorvan._round_control.set_pace(_pace_after_start.pop())
    root = quorvan.GameScreen.game_app.root
    if not _at_table(app, root):
        return
    report(table_open=True, seat_nickname=root.player0_nickname_label.text, seat_avatar=root.player0_img.source,
           seat_title=root.player0_title_label.text, logged_in=quorvan.IS_LOGGED_IN)
    app.stop()
    return False


Clock.schedule_interval(_drive, 0)
{start}
"""
# The game started as the launcher starts it, its exit included.
_LAUNCHED = "import QuorvCode.__main__ as _launcher\n_launcher.leave(_launcher.main())"


def open_table_code(before_run="", at_table="", limit=60, launcher=False):
    body = textwrap.indent(textwrap.dedent(at_table), "    ") if at_table.strip() else "    pass"
    return _DRIVER.format(before_run=textwrap.dedent(before_run), at_table=body, limit=limit,
                          start=_LAUNCHED if launcher else "quorvan.main()")


# For the code a run hands to the application: round_settled() holds once no round thread runs and
# every update the rounds posted to the UI thread has run.
ROUND_SETTLED = """
def round_settled():
    from kivy.clock import Clock
    if quorvan._round_control.live_round_threads():
        return False
    return not [event for event in Clock.get_events()
                if getattr(getattr(event.get_callback(), "func", None), "__name__", None) == "run_round_update"]
"""
