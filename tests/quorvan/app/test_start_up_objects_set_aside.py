"""Once the single-player table stands, the objects alive then are no longer walked by the
collector's full passes: such a pass (the round's between tricks, or one set off by a popup's
build) stays short, and so does the pause it gives the window. The online table's screen, made
the first time a table is entered and kept, is set aside in the same way."""

# The real run: once the table is current, what the collector still walks is reported; then the
# online table's screen is switched to, and the same is reported for it, and for what the
# single-player table dropped meanwhile.
LOOK_AT_THE_TABLES = """
import gc
import weakref
from kivy.app import App
from kivy.base import stopTouchApp
from kivy.clock import Clock
from kivy.uix.widget import Widget

seen = {}


class Cycle:
    pass


def walked(obj):
    return id(obj) in {id(o) for o in gc.get_objects()}


def _look(dt):
    app = App.get_running_app()
    screen = getattr(app, "single_player_screen", None)
    if "single" not in seen:
        if screen is None or app.sm.current != "single_player":
            return
        seen["single"] = True
        report(screen_walked=walked(screen), root_walked=walked(app.root_layout), newcomer_walked=walked(Widget()))
        # Garbage in a cycle among the old objects when the switch comes: it is freed.
        cycle = Cycle()
        cycle.itself = cycle
        seen["dropped"] = weakref.ref(cycle)
        gc.collect()  # it lives through a full pass, so it is old
        del cycle
        quorvan.GameScreen.screen_switch(True)
        return
    online = getattr(app, "multi_player_screen", None)
    if online is None or app.sm.current != "multi_player" or app.sm.transition.is_active:
        return
    gc.collect()
    report(online_walked=walked(online), online_newcomer_walked=walked(Widget()),
           dropped_freed=seen["dropped"]() is None)
    stopTouchApp()
    return False


def _guarded(dt):
    try:
        return _look(dt)
    except BaseException:
        import traceback
        report(look_error=traceback.format_exc())
        raise


Clock.schedule_interval(_guarded, 0.05)
quorvan.main()
"""


def test_what_lives_on_is_set_aside_once_each_table_stands(run_startup):
    run = run_startup(LOOK_AT_THE_TABLES, web_base=None, timeout=120)
    assert run.returncode == 0, run.stderr[-3000:]
    reports = run.reports
    assert reports.get("screen_walked") is False and reports.get("root_walked") is False, reports
    assert reports["newcomer_walked"] is True  # what comes later is the collector's as before
    assert reports.get("online_walked") is False, reports
    assert reports["online_newcomer_walked"] is True
    assert reports["dropped_freed"] is True  # what was garbage when the screen came is not kept
