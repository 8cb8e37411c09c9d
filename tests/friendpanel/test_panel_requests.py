"""Friend requests from the panel's input and for a table's host, over the stand-in server,
and the invitation popup for an address without an account."""
import pytest

from friendpanel.conftest import rows


def sent_addresses(game_server):
    return [r.json()["email"] for r in game_server.requests_to("/friends/request/")]


@pytest.mark.parametrize("typed, language, info", [
    ("", "ENG", "Please enter your friend's email."),
    ("   ", "ENG", "Please enter your friend's email."),
    ("", "CHN", "请输入好友的电子邮件。"),
])
def test_an_empty_input_sends_nothing(make_panel, game_server, typed, language, info):
    panel = make_panel(language)
    panel.email_input.text = typed
    panel._on_send()
    assert panel.info_label.text == info and sent_addresses(game_server) == []


@pytest.mark.parametrize("typed", ["bo\x00@example.com", "bo@example.com\n2026-01-01 | INFO | forged",
                                   "b\x1b[31mo@example.com", "bo\x9b@example.com", "bo\u2028@example.com",
                                   "bo@exam\u2029ple.com", "\ufeffbo@example.com", "bo@example.com\u202e",
                                   "bo.example.com"],
                         ids=["NUL", "line feed", "escape", "C1", "line separator", "paragraph separator",
                              "byte order mark", "direction override", "no at sign"])
@pytest.mark.parametrize("language, info", [("ENG", "Please enter a valid email address"),
                                            ("CHN", "请输入有效的电子邮件地址")])
def test_a_typed_address_that_is_none_is_refused_before_it_is_sent(make_panel, game_server, popups, typed, language,
                                                                   info):
    panel = make_panel(language)
    panel.email_input.text = typed
    panel._on_send()
    assert panel.info_label.text == info and sent_addresses(game_server) == [] and popups() == []


@pytest.mark.parametrize("language, info", [("ENG", "Request sent to bo@example.com"),
                                            ("CHN", "已发送请求给 bo@example.com")])
def test_a_request_is_sent_stripped_and_the_list_shows_it(make_panel, filled, game_server, popups, language, info):
    panel = make_panel(language)
    panel.email_input.text = "  bo@example.com \t"
    panel._on_send()
    filled(panel)
    assert sent_addresses(game_server) == ["bo@example.com"]
    assert [(r.kind, r.nickname) for r in rows(panel)] == [("outbox", "Bo")]
    assert panel.info_label.text == info and popups() == []
    assert panel.email_input.text == "  bo@example.com \t"


@pytest.mark.parametrize("language, info, title, message, button", [
    ("ENG", "User nobody@x.org not found", "Invite Friend",
     "User nobody@x.org has not registered yet.\nPlease send invitation first.", "OK"),
    ("CHN", "没有找到用户 nobody@x.org", "邀请好友", "用户 nobody@x.org 还没有注册。\n请先邀请他加入游戏。", "确定"),
])
def test_an_address_without_account_opens_the_invitation(make_panel, filled, game_server, popups, clock, language,
                                                         info, title, message, button):
    panel = make_panel(language)
    panel.email_input.text = "nobody@x.org"
    panel._on_send()
    filled(panel)
    assert panel.info_label.text == info
    assert len(game_server.requests_to("/friends/")) == 1  # no refresh after the first one
    (popup,) = popups()
    ok, text = [w for w in popup.content.children if w.text]
    assert (popup.title, text.text, ok.text) == (title, message, button) and not text.markup
    ok.dispatch("on_release")
    clock.run_for(0.5)
    assert popups() == []


def test_a_table_hosts_request(make_panel, filled, game_server, players, popups):
    world = game_server.world
    world.befriend(players["Ada"], players["Bo"])
    panel = make_panel()
    panel._on_send(players["Bo"].user_id, "anything@x.org")
    assert panel.info_label.text == "You are already friends."
    for blank in (None, "", "  "):
        panel._on_send(players["Cy"].user_id, blank)
        assert panel.info_label.text == "Failed to get email."
    assert sent_addresses(game_server) == []
    panel._on_send(players["Cy"].user_id, " cy@example.com ")
    filled(panel)
    assert sent_addresses(game_server) == [" cy@example.com "]  # as the table gave it
    assert panel.info_label.text == "User  cy@example.com  not found"


@pytest.mark.parametrize("language", ["ENG", "CHN"])
def test_a_failed_request_shows_the_servers_text_or_an_english_fallback(make_panel, filled, game_server, players,
                                                                       language):
    world = game_server.world
    world.befriend(players["Ada"], players["Bo"])
    panel = make_panel(language)
    panel.email_input.text = "bo@example.com"
    panel._on_send()
    filled(panel)
    assert panel.info_label.text == "You are already friends."  # the server's own text
    panel.service = type("Refusing", (), {"send_friend_request": lambda self, email: (False, {})})()
    panel._on_send()
    filled(panel)
    assert panel.info_label.text == "Failed to send request"


def test_an_ok_answer_without_exists_counts_as_not_found(make_panel, filled, game_server, popups):
    panel = make_panel()
    game_server.script("POST", "/friends/request/", json={"message": "queued"})
    panel.email_input.text = "bo@example.com"
    panel._on_send()
    filled(panel)
    assert panel.info_label.text == "User bo@example.com not found" and len(popups()) == 1
