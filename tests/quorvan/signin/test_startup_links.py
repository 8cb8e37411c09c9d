"""A sign-in link that launches the application on Android, through the real start-up: the
receiver hands it on at the first clock tick, before any screen exists, and its outcome waits
for the table screen instead of ending the application."""

ANDROID = """
import sys, types, kivy.utils
sys.path.insert(0, "tests")
for name in ("savedata", "resfinder", "widgetset", "cardrules", "layoutboot", "services.tokenstore",
             "services.netclient", "services.sockethub"):
    __import__("QuorvCode." + name)
from support.bridges import AndroidBridge
bridge = AndroidBridge()
bridge.classes["org.quorvan.ads.AdGate"] = types.SimpleNamespace(initialize=lambda debug_eea: None)
bridge.launched_by({link!r})
sys.modules.update(bridge.modules())
kivy.utils.platform = "android"
"""

RUN = """
import time, types
from kivy.clock import Clock
from kivy.uix.label import Label
def ticks(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        Clock.tick()
        time.sleep(0.02)
ticks(0.5)
report(last=quorvan._last_deeplink, screen=quorvan.GameScreen.game_app is None)
label = Label(text="")
quorvan.GameScreen.game_app = types.SimpleNamespace(root=types.SimpleNamespace(message_label=label))
ticks(0.5)
report(shown=label.text)
"""


def test_a_launch_link_waits_for_the_first_screen(run_startup, secrets):
    secrets.add("launch-ticket")
    link = "quorvan:/appleauth?apple_login_ticket=launch-ticket&state=before-restart"
    run = run_startup(RUN, before_import=ANDROID.format(link=link))
    assert run.returncode == 0, run.import_error or run.stderr[-2000:]
    assert (run["last"], run["screen"]) == (link, True)
    assert run["shown"] == "state_mismatch"  # the flow that made the link ended with the old process
    assert "launch-ticket" not in run.log
