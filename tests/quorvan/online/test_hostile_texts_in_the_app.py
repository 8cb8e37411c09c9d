"""Texts the display cannot take, from a hostile server or player at the table: a lone UTF-16
surrogate (which Python reads from JSON into a text no label can draw), NUL and other control
characters, a title level the game has no title for. The running application, signed in on the
stand-in game server and hosting a table with three friends, gets each as a raw socket frame,
then an ordinary chat line that must still arrive. A label holding a lone surrogate ends the
process on the next frame, so the application runs in an interpreter of its own."""
import json

import pytest

from support.fresh_python import run_fresh_python

SCRIPT = r"""
import json, os, uuid
from support.gameserver import GameServer
from support.gameserver.players import invited_friends

server = GameServer()
os.environ["QUORVAN_WEB_BASE"] = server.url
from QuorvCode import quorvan
quorvan._round_control.set_pace(0.05)  # the start-up's pause, which no case looks into
from support.kivy_env import when
from kivy.core.window import Window

HOSTILE = {hostile!r}
FRAMES = 10  # a label that cannot be drawn ends the process on the next frame
email = f"{{uuid.uuid4().hex[:8]}}@example.com"
me = server.add_account(email, "secret77", nickname="Mei")
friends = invited_friends(server)
app = quorvan.TabloraApp()
seen = {{"lines": []}}


def root():
    return quorvan.GameScreen.game_app.root


# then() once `count` more frames have been drawn.
def after_frames(count, then):
    left = iter(range(count))
    when(lambda: next(left, None) is None, then)


# What the hostile frame changes, as it stands now.
def shown(what, player):
    if what == "line":
        return root().message_label.text
    if what == "seat":
        return root().player_name_label[player].text
    return len(Window.children)


def sign_in():
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    when(lambda: all(a.user_id in server.presence for a, _ in friends) and me.user_id in server.presence, host)


def host():
    root().create_table_callback(together_list={{str(a.user_id): a.nickname for a, _ in friends}})
    when(lambda: all(seat["user_id"] is not None for seat in quorvan.table_seats.values()), send)


def send():
    root().message_label.bind(text=lambda label, text: seen["lines"].append(text))
    table_id = quorvan.table_ws.table_id
    seat = server.world.tables[table_id].seats[friends[2][0].user_id]
    player = seen["player"] = quorvan.seat_no_to_player_no(seat)
    frame = HOSTILE["frame"].replace("SEAT", str(seat))
    before = shown(HOSTILE["shown"], player)
    if HOSTILE["socket"] == "table":
        server.table_peer(table_id, me.user_id).send_raw(frame)
    else:
        server.presence[me.user_id][1].send_raw(frame)
    # The hostile text is drawn on the frames before the ordinary line comes.
    when(lambda: shown(HOSTILE["shown"], player) != before, lambda: after_frames(FRAMES, ordinary))


def ordinary():
    frame = json.dumps({{"type": "notify", "data": {{"event": "table.chat_message", "sender_name": "Friend1",
                                                      "message": "still here"}}}})
    server.table_peer(quorvan.table_ws.table_id, me.user_id).send_raw(frame)
    when(lambda: root().message_label.text == "Friend1 says: still here", arrived)


def arrived():
    player = seen["player"]
    seen["seat"] = [root().player_name_label[player].text, root().player_title_label[player].text]
    seen["popups"] = [w.text for popup in Window.children[:-1] for w in popup.walk()
                      if isinstance(getattr(w, "text", None), str)]
    after_frames(FRAMES, app.stop)  # the labels are drawn meanwhile


when(lambda: app.root is not None and quorvan.GameScreen.game_app is not None, sign_in)
app.run()
for _, player in friends:
    player.stop()
server.close()
seen["titles"] = list(quorvan.player_level_titles)
print("SEEN " + json.dumps(seen), flush=True)
"""


def chat(sender, message):
    return {"socket": "table", "shown": "line", "frame": '{"type": "notify", "data": {"event": "table.chat_message", "sender_name": "'
                                        + sender + '", "message": "' + message + '"}}'}


def seat_joined(nickname, title_level):
    return {"socket": "table", "shown": "seat", "frame": '{"type": "table_seat_update", "data": {"nickname": "' + nickname
                                        + '", "action": "joined", "seat_no": SEAT, "title_level": ' + title_level + "}}"}


def presence(event, field, value, shown="line"):
    return {"socket": "presence", "shown": shown, "frame": '{"type": "notify", "data": {"event": "' + event + '", "' + field
                                           + '": "' + value + '", "host_id": 7, "table_id": "t9"}}'}


def run_with(tmp_path, hostile):
    printed = run_fresh_python(SCRIPT.format(hostile=hostile), timeout=240, HOME=str(tmp_path),
                               XDG_DATA_HOME=str(tmp_path / "share"))
    [seen] = [json.loads(line[len("SEEN "):]) for line in printed.splitlines() if line.startswith("SEEN ")]
    return seen


# The frames hold JSON escapes as a server writes them: \ud800 is a lone surrogate.
@pytest.mark.parametrize("hostile, line", [
    (chat("Friend1", r"hi \ud800 there"), "Friend1 says: hi \ufffd there"),
    (chat(r"\udfffBo", "hello"), "\ufffdBo says: hello"),
    (chat(r"Nu\u0000ll", r"before\u0000after"), "Null says: beforeafter"),
    (chat("Bo", r"a\u0007b\u001b[1mc\u007fd\u0008e\u000bf\u000cg\u2028h\u2029i\u0085j\tk"),
     "Bo says: ab[1mcde f g h i j k"),
    (presence("invite.declined", "user_nickname", r"Ed\ud800"), "Ed\ufffd chooses not to join this time."),
], ids=["chat message", "chat sender", "NUL", "control characters", "invitation declined"])
def test_a_hostile_text_on_the_message_line_is_shown_drawable_and_the_game_goes_on(tmp_path, hostile, line):
    seen = run_with(tmp_path, hostile)
    assert line in seen["lines"]
    assert seen["lines"][-1] == "Friend1 says: still here"


@pytest.mark.parametrize("title_level, title", [("1", 1), ("1000000000000000000000000000000", -1), ("-1", 0),
                                                ("13", -1)], ids=["known", "10**30", "-1", "one past the last"])
def test_a_seat_with_a_hostile_name_or_title_level_is_drawn(tmp_path, title_level, title):
    seen = run_with(tmp_path, seat_joined(r"Mo\ud800\u0000x", title_level))
    assert "Mo\ufffdx joined the table." in seen["lines"]
    assert seen["seat"] == ["Mo\ufffdx", seen["titles"][title]]
    assert not any("could not be drawn" in line for line in seen["lines"])


def test_an_invitation_from_a_hostile_host_is_shown_drawable(tmp_path):
    seen = run_with(tmp_path, presence("table.invite", "host_name", r"Host\ud800\u001b", shown="popup"))
    assert "Host\ufffd is inviting you to play together! \nDo you want to join?" in seen["popups"]
