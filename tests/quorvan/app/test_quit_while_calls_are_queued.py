"""Quitting the application while the friends panel has a load on its way and two refreshes
pressed behind it, the server never answering: the process ends within one call's deadline of
the quit, not after every call the panel had queued."""

from support.fresh_python import run_fresh_python

# The server client's deadline in that interpreter: ample for the sign-in, and three of them (a
# quit that waited for every call queued) well past one.
DEADLINE = 4.0

# Runs inside the application's own interpreter, the stand-in server in it. The exit handlers
# run once the interpreter has waited for the calls, and say how long after the quit that was.
SCRIPT = f"DEADLINE = {DEADLINE}\n" + r"""
import atexit, os, time, uuid
from support.gameserver import GameServer

server = GameServer()
os.environ["QUORVAN_WEB_BASE"] = server.url
from QuorvCode import quorvan
from QuorvCode.friendpanel import FriendsPanel
from QuorvCode.services import netclient
from support.kivy_env import when

quorvan.IS_FIRST_TIME_RUN = False
netclient._REQUEST_TIMEOUT = DEADLINE
email = f"{uuid.uuid4().hex[:8]}@example.com"
server.add_account(email, "secret77", nickname="Mei")
server.hold("GET", "/friends/")  # never answered: each load ends at the client's deadline
app = quorvan.TabloraApp()
stopped = []


def panel():
    return next((c for c in quorvan.GameScreen.game_app.root.children if isinstance(c, FriendsPanel)), None)


def sign_in_and_press_friends():
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    quorvan.GameScreen.game_app.root.friend_button.dispatch("on_release")
    when(lambda: panel() is not None and server.requests_to("/friends/"), refresh_twice_and_quit)


def refresh_twice_and_quit():
    panel().refresh_all()
    panel().refresh_all()
    stopped.append(time.monotonic())
    app.stop()


@atexit.register
def report_wait():
    print(f"exit after the quit: {time.monotonic() - stopped[0]:.1f} s", flush=True)


when(lambda: app.root is not None and quorvan.GameScreen.game_app is not None, sign_in_and_press_friends)
app.run()
"""


def test_quitting_with_calls_queued_behind_a_waiting_one_ends_within_one_deadline(tmp_path):
    printed = run_fresh_python(SCRIPT, timeout=180, HOME=str(tmp_path), XDG_DATA_HOME=str(tmp_path / "share"))
    [line] = [line for line in printed.splitlines() if line.startswith("exit after the quit:")]
    waited = float(line.split(":")[1].split()[0])
    assert waited < DEADLINE + 3, printed
