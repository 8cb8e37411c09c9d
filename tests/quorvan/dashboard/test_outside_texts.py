"""The server's texts at a hostile length in the dashboard: the profile's nickname in the
greeting (cut to 20 code points) and a refused password change (cut to 80), each ending in
"…" inside the dashboard's own words."""
import pytest
from kivy.uix.label import Label

from quorvan.dashboard.helpers import button, fill, open_password_form, press
from support.http_standin import Reply
from support.kivy_env import finish_fill

FACES = "😀" * 5000
REFUSAL = "Refused. " * 600


def cut(text, length):
    return text[:length - 1] + "…"


@pytest.mark.parametrize("nickname, shown", [
    ("😀" * 60, cut("😀" * 60, 20)),  # a name the profile may hold, longer than the line
    (FACES, "Player "),  # no sane name at all: the default greets
], ids=["long", "insane"])
def test_the_greeting_shows_the_profiles_nickname_cut(quorvan, player, desk, nickname, shown):
    player.account.nickname = nickname
    popup = player.open_dashboard()
    [greeting] = [w for w in popup.walk() if isinstance(w, Label) and w.text.startswith("Hello")]
    assert greeting.text == "Hello, " + shown + "!"


@pytest.mark.parametrize("error", [REFUSAL, {"non_field_errors": [REFUSAL]}], ids=["error", "non_field_errors"])
def test_a_refused_password_change_shows_the_servers_text_cut(quorvan, player, desk, site_server, error):
    site_server.script("POST", "/auth/change_password_app/", Reply(status=400, json={"ok": False, "error": error}))
    form, entries, error_line = open_password_form(quorvan, player, desk)
    fill(entries, "wrong horse", "new horse 1", "new horse 1")
    press(button(form, "Confirm"))
    desk.settle()
    assert error_line.text == cut(REFUSAL, 80)


def leaderboard_panel(quorvan, player, desk, clock):
    from QuorvCode.rankboard import LeaderBoardPanel
    popup = player.open_dashboard()
    [tabs] = [w for w in popup.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    press(button(popup, "Leaderboard"))
    desk.settle()
    clock.step(0.1)
    [panel] = [child for child in desk.table.children if isinstance(child, LeaderBoardPanel)]
    return finish_fill(clock, panel)


def drawn(widget):
    """The texts of the widget's labels, each drawn as a frame would draw it."""
    texts = []
    for label in widget.walk():
        if isinstance(label, Label):
            label.texture_update()  # a text that cannot be encoded fails here
            texts.append(label.text)
    return texts


def test_lone_surrogates_and_control_characters_from_the_server_are_drawn_replaced(quorvan, player, desk,
                                                                                  site_server, clock):
    player.account.nickname = "Ada\ud800\x00!"
    popup = player.open_dashboard()
    assert "Hello, Ada\ufffd!!" in drawn(popup)
    popup.dismiss()
    entries = [{"rank": 1, "player": "Bo\udfff\x1b[0m", "level": 3, "score": "9\x009", "status": "on\u2028line",
                "user_id": 77}]
    # The stand-in writes JSON with escapes, as a server does: "\ud800" comes as its escape.
    site_server.script("GET", "/leaderboard/", json={"results_by_category": {"all": entries}})
    [row] = leaderboard_panel(quorvan, player, desk, clock).grid.children
    assert ascii((row.player, row.score, row.status)) == ascii(("Bo\ufffd[0m", "99", "on line"))
    drawn(row)


def test_a_leaderboard_of_thousands_shows_a_bounded_number_of_rows(quorvan, player, desk, site_server, clock):
    quorvan.game_params["ui"]["num_leaderboard_entries"] = 10 ** 6
    entries = [{"rank": n, "player": f"P{n}", "level": 1, "score": str(n), "user_id": -n}
               for n in range(1, 5001)]
    site_server.script("GET", "/leaderboard/", json={"results_by_category": {"all": entries}})
    panel = leaderboard_panel(quorvan, player, desk, clock)
    assert [row.player for row in reversed(panel.grid.children)] == [f"P{n}" for n in range(1, 101)]
    assert panel.info_label.text == "Showing 100 records"
