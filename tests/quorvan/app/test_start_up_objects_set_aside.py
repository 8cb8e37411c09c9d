"""Once the single-player table stands, the objects alive then are no longer walked by the
collector's full passes: such a pass (the round's between tricks, or one set off by a popup's
build) stays short, and so does the pause it gives the window. The online table's screen, made
the first time a table is entered and kept, is set aside in the same way."""

import pytest

# The end of each run: its _look, called every few frames from the start on, until it is done.
LOOKED_AT_EACH_FRAME = """

def online_table_shown(app):
    online = getattr(app, "multi_player_screen", None)
    if online is None or app.sm.current != "multi_player" or app.sm.transition.is_active:
        return None
    return online


def finish(**values):
    report(**values)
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
    online = online_table_shown(app)
    if online is None:
        return
    gc.collect()
    return finish(online_walked=walked(online), online_newcomer_walked=walked(Widget()),
                  dropped_freed=seen["dropped"]() is None)

""" + LOOKED_AT_EACH_FRAME


def test_what_lives_on_is_set_aside_once_each_table_stands(run_startup):
    run = run_startup(LOOK_AT_THE_TABLES, web_base=None, timeout=120)
    assert run.returncode == 0, run.stderr[-3000:]
    reports = run.reports
    assert reports.get("screen_walked") is False and reports.get("root_walked") is False, reports
    assert reports["newcomer_walked"] is True  # what comes later is the collector's as before
    assert reports.get("online_walked") is False, reports
    assert reports["online_newcomer_walked"] is True
    assert reports["dropped_freed"] is True  # what was garbage when the screen came is not kept


# The window resized once the online table's screen is built ahead: the switch drops that screen
# and makes one at the new size. What the dropped screen leaves as garbage is not set aside
# with what lives on; set aside, it could never be freed.
RESIZE_BEFORE_THE_SWITCH = """
import gc
from kivy.app import App
from kivy.base import stopTouchApp
from kivy.clock import Clock
from kivy.core.window import Window

seen = {}


def _look(dt):
    app = App.get_running_app()
    if "switched" not in seen:
        if getattr(app, "single_player_screen", None) is None or app.sm.current != "single_player":
            return
        seen["switched"] = True
        quorvan._round_control.set_pace(5.0)  # a reset's pause a loaded machine builds the screen within
        quorvan.GameScreen.screen_switch(True)
        return
    coming = getattr(app, "_coming_multi_player_screen", None)
    if "resized" not in seen and coming is not None and str(coming.stage) == "built":
        seen["resized"] = True
        Window.size = (Window.size[0] - 40, Window.size[1] - 20)
    online = online_table_shown(app)
    if online is None:
        return
    gc.collect()
    gc.unfreeze()  # what was set aside and is garbage by now is found by the next pass
    gc.set_debug(gc.DEBUG_SAVEALL)
    gc.collect()
    return finish(resized="resized" in seen, set_aside_garbage=len(gc.garbage))

""" + LOOKED_AT_EACH_FRAME


def test_a_screen_dropped_before_the_switch_is_not_set_aside(run_startup):
    run = run_startup(RESIZE_BEFORE_THE_SWITCH, web_base=None, timeout=120)
    assert run.returncode == 0, run.stderr[-3000:]
    reports = run.reports
    assert reports.get("resized") is True, reports
    # The start-up table's own moment keeps a dozen or so (a few canvas instructions); the
    # dropped screen would leave thousands (its properties' bindings to the display metrics).
    assert reports["set_aside_garbage"] < 100, reports


# A warning popup open when the online table is first entered (the one about a missing sound
# device, say), closing itself once the table is in.
POPUP_OPEN_AT_THE_SWITCH = """
import gc
import weakref
from kivy.app import App
from kivy.base import stopTouchApp
from kivy.clock import Clock
from kivy.core.window import Window
from kivy.uix.modalview import ModalView

seen = {}


def _look(dt):
    app = App.get_running_app()
    if "popup" not in seen:
        if getattr(app, "single_player_screen", None) is None or app.sm.current != "single_player":
            return
        quorvan.open_warning_popup("Warning", "A warning.", dismiss_timer=600.0)
        seen["popup"] = weakref.ref(next(w for w in Window.children if isinstance(w, ModalView)))
        quorvan.GameScreen.screen_switch(True)
        return
    if online_table_shown(app) is None:
        return
    popup = seen["popup"]()
    if popup is not None and "closed" not in seen:
        seen["closed"] = True  # as its timer would, once the table is in: after the set-aside however slow
        popup.dismiss()
    # Closed, and its close handled: the module lets go of its OK button then.
    if popup is not None and (popup.parent is not None or quorvan.warning_popup_OK is not None):
        return
    del popup
    gc.collect()
    return finish(popup_freed=seen["popup"]() is None)

""" + LOOKED_AT_EACH_FRAME


@pytest.mark.xfail(strict=True, reason="what is alive at the first entry is set aside for good")
def test_a_popup_open_at_the_switch_is_freed_once_closed(run_startup):
    run = run_startup(POPUP_OPEN_AT_THE_SWITCH, web_base=None, timeout=120)
    assert run.returncode == 0, run.stderr[-3000:]
    assert run.reports.get("popup_freed") is True, run.reports
