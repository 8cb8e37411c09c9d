"""A chat line of megabytes from another player at the table: the running application, signed in
on the stand-in game server and hosting a table with three friends, shows it cut on the message
line and goes on. A label of 4 MB of text ends the process inside the toolkit's text rendering,
so the application runs in an interpreter of its own under the test display."""
import json

from support.fresh_python import run_fresh_python

SCRIPT = r"""
import json, os, threading, uuid
from support.gameserver import GameServer
from support.gameserver.players import invited_friends

server = GameServer()
os.environ["QUORVAN_WEB_BASE"] = server.url
from QuorvCode import quorvan
from kivy.clock import Clock
from support.kivy_env import when

email = f"{uuid.uuid4().hex[:8]}@example.com"
me = server.add_account(email, "secret77", nickname="Mei")
friends = invited_friends(server)
app = quorvan.TabloraApp()
seen = {}
lines = []


def started():
    return app.root is not None and quorvan.GameScreen.game_app is not None


def sign_in():
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    when(lambda: all(a.user_id in server.presence for a, _ in friends) and me.user_id in server.presence, host)


def host():
    quorvan.GameScreen.game_app.root.create_table_callback(together_list={str(a.user_id): a.nickname for a, _ in friends})
    when(lambda: all(seat["user_id"] is not None for seat in quorvan.table_seats.values()), chat)


def chat():
    # Every line is taken as it is set: a friend's "joined" line sent before the chat can still
    # come after it and replace it in the same frame.
    quorvan.GameScreen.game_app.root.message_label.bind(text=lambda label, text: lines.append(text))
    table_id = quorvan.table_ws.table_id
    sender = friends[0][1].client
    threading.Thread(target=lambda: sender.send_table_message(table_id=table_id, sender_nickname="Friend1",
                                                              message="W" * 4_000_000), daemon=True).start()
    when(lambda: any(line.startswith("Friend1 says: ") for line in lines), shown)


def shown():
    seen["line"] = next(line for line in lines if line.startswith("Friend1 says: "))
    Clock.schedule_once(lambda dt: app.stop(), 2.0)  # the line is drawn meanwhile


when(started, sign_in)
app.run()
for _, player in friends:
    player.stop()
server.close()
print("SEEN " + json.dumps(seen), flush=True)
"""


def test_a_chat_line_of_megabytes_is_shown_cut_and_the_application_goes_on(tmp_path):
    printed = run_fresh_python(SCRIPT, timeout=240, HOME=str(tmp_path), XDG_DATA_HOME=str(tmp_path / "share"))
    [seen] = [json.loads(line[len("SEEN "):]) for line in printed.splitlines() if line.startswith("SEEN ")]
    assert seen == {"line": "Friend1 says: " + "W" * 99 + "…"}
