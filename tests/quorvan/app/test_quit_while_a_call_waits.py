"""Quitting the application while a server call waits on its worker: the process ends with exit
status 0 once the call has ended, and no thread takes the interpreter back while it finalizes."""
from support.fresh_python import run_fresh_python

# Runs inside the application's own interpreter, the stand-in server in it: the friends panel's
# first load is held, the application stops, and the answer comes a second later, on a daemon
# timer that nothing waits for but the call. The exit handlers run before the interpreter
# finalizes and list the calls still running.
SCRIPT = r"""
import atexit, os, threading, uuid
from support.gameserver import GameServer

server = GameServer()
os.environ["QUORVAN_WEB_BASE"] = server.url
from QuorvCode import quorvan
from support.kivy_env import when

quorvan.IS_FIRST_TIME_RUN = False
email = f"{uuid.uuid4().hex[:8]}@example.com"
server.add_account(email, "secret77", nickname="Mei")
gate = server.hold("GET", "/friends/")
app = quorvan.TabloraApp()


def sign_in_and_press_friends():
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    quorvan.GameScreen.game_app.root.friend_button.dispatch("on_release")
    when(lambda: server.requests_to("/friends/"), quit_while_held)


def quit_while_held():
    answer = threading.Timer(1.0, gate.set)
    answer.daemon = True  # nothing but the call itself waits for it
    answer.start()
    app.stop()


@atexit.register
def report_calls_left():
    left = [t.name for t in threading.enumerate() if t.name.startswith("background ")]
    print("background calls at exit:", left, flush=True)


when(lambda: app.root is not None and quorvan.GameScreen.game_app is not None, sign_in_and_press_friends)
app.run()
print("stopped with the call on its way:", not gate.is_set(), flush=True)
"""


def test_quitting_while_the_friends_lists_load_exits_cleanly(tmp_path):
    printed = run_fresh_python(SCRIPT, timeout=120, HOME=str(tmp_path), XDG_DATA_HOME=str(tmp_path / "share"))
    assert "stopped with the call on its way: True" in printed
    assert "background calls at exit: []" in printed  # the interpreter waited for the call
