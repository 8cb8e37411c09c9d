"""A Save that the server refuses while the disk has filled keeps the round saved before: its file
stood aside until the new one was registered and comes back without needing room, so the file
and the server still name the same round and Load resumes it. A real start signed in at the
stand-in, its home on a small tmpfs in a mount namespace of the game's own, and under a file size
limit."""
import threading

import pytest

from quorvan.app.test_full_disk import FULL_DISK, can_mount_a_tmpfs, tmpfs_home_wrapper
from quorvan.startup_runner import signed_in_at_the_next_start
from quorvan.table_opening import open_table_code

SAVE = "/profile/gamestate/"

# In the game: a round on auto play is saved once (the round saved before); once `go_file`
# exists it is saved again later in the round, the disk filled while its registration is on
# its way. After the refusal the space comes back and Load is pressed.
DRIVER = """
import os, random
from kivy.core.window import Window

way, go_file, filler = {way!r}, {go_file!r}, os.path.join(os.environ["HOME"], "filler")
quorvan._round_control.set_pace(0.02)
_st = {{"step": "new"}}
""" + FULL_DISK + """

def saved_id():
    return (quorvan.load_game_state() or {{}}).get("game_state_id")


_register = quorvan.api_client.update_game_state


def registered(fill):
    def register(**fields):
        quorvan.api_client.update_game_state = _register
        if fill:
            fill_the_disk(filler, 0)
        answer = _register(**fields)
        _st["answered"] = True
        return answer
    return register


def save(fill):
    _st.pop("answered", None)
    quorvan.api_client.update_game_state = registered(fill)
    _st["pressed"] = quorvan.GameScreen.game_state["game_state_id"]
    quorvan.save_game_state_local(None)
"""
AT_TABLE = """
human = quorvan.GameScreen.human_player
state = quorvan.GameScreen.game_state
step = _st["step"]
done = False
if step == "new" and not root.new_button.disabled:
    random.seed(7)  # a deal in which a bot calls
    root.new_button.dispatch("on_release")
    _st["step"] = "play"
elif step in ("play", "again"):
    quorvan.is_auto_play = step == "play" or len(human.hand) > 13  # then the round waits for the player
    ready = (quorvan.IS_LOGGED_IN and state is not None and human is not None and bool(quorvan.trick_history)
             and state["game_state_id"] != _st.get("pressed"))
    if step == "play" and ready and len(human.hand) > 14:
        quorvan.is_auto_play = False
        save(fill=False)
        _st["step"] = "first saved"
    elif step == "again" and ready and 9 < len(human.hand) < 14 and os.path.exists(go_file):
        quorvan.is_auto_play = False
        save(fill=True)
        _st["step"] = "second saved"
elif step == "first saved" and _st.get("answered"):
    _st["first"] = _st["pressed"]
    _st["step"] = "again"
elif step == "second saved" and any(getattr(w, "title", "") == "Save Game" for w in Window.children):
    _st["refused"] = (_st["pressed"], saved_id())
    free_the_disk()
    quorvan.load_game(None)
    _st["step"] = "loading"
elif step == "loading" and "loaded 1 times" in root.message_label.text:
    report(first=_st["first"], second=_st["refused"][0], file_after_refusal=_st["refused"][1],
           line=root.message_label.text)
    done = True
"""


@pytest.mark.parametrize("way", ["tmpfs", "file size limit"])
def test_a_save_refused_on_a_full_disk_keeps_the_round_saved_before_and_load_resumes_it(
        run_startup, site_server, account, tmp_path, way):
    if way == "tmpfs" and not can_mount_a_tmpfs(tmp_path):
        pytest.skip("no tmpfs can be mounted here; the file size limit stands in for it")
    signed_in_at_the_next_start(run_startup, site_server, account)
    go_file = tmp_path / "go"

    def refuse_the_second_save():  # once the server holds the first save
        while not account.game_state["game_state_id"]:
            threading.Event().wait(0.05)
        site_server.script("PATCH", SAVE, status=400, json={"detail": "refused"})
        go_file.write_text("")
    threading.Thread(target=refuse_the_second_save, daemon=True).start()

    saved = tmp_path / "home-before"
    saved.mkdir()
    wrapper = tmpfs_home_wrapper(run_startup.home, saved) if way == "tmpfs" else ()
    code = open_table_code(DRIVER.format(way=way, go_file=str(go_file)), AT_TABLE, limit=180)
    run = run_startup(code, wrapper=wrapper, timeout=240)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"]
    assert run["first"] != run["second"]
    assert run["file_after_refusal"] == run["first"] == account.game_state["game_state_id"]
    assert account.game_state["game_state_load_count"] == 1
