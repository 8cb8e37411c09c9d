"""Once the single-player table stands, the objects alive then are no longer walked by the
collector's full passes: such a pass (the round's between tricks, or one set off by a popup's
build) stays short, and so does the pause it gives the window."""

# The real run: once the table is current, what the collector still walks is reported.
LOOK_AT_THE_TABLE = """
import gc
from kivy.app import App
from kivy.base import stopTouchApp
from kivy.clock import Clock


def _look(dt):
    app = App.get_running_app()
    screen = getattr(app, "single_player_screen", None)
    if screen is None or app.sm.current != "single_player":
        return
    walked = {id(o) for o in gc.get_objects()}
    report(screen_walked=id(screen) in walked, root_walked=id(app.root_layout) in walked,
           newcomer_walked=id(App()) in {id(o) for o in gc.get_objects()})
    stopTouchApp()
    return False


Clock.schedule_interval(_look, 0.05)
quorvan.main()
"""


def test_the_start_up_objects_are_set_aside_once_the_table_stands(run_startup):
    run = run_startup(LOOK_AT_THE_TABLE, web_base=None, timeout=120)
    assert run.returncode == 0, run.stderr[-2000:]
    assert run.reports.get("screen_walked") is False and run.reports.get("root_walked") is False, run.reports
    assert run.reports["newcomer_walked"] is True  # what comes later is the collector's as before
