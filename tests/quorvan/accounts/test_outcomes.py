"""on_login_success and on_logout_success: the signed-in and signed-out states they leave, the
calls they make in order, and widget changes kept on the UI thread whoever calls them."""
import copy
import json
import os
import sys
import threading
import types
import uuid

import pytest

from quorvan.own_nicknames import OWN_NICKNAME_IDS, OWN_NICKNAMES
from support.http_standin import unused_port


class Calls(list):
    """Records (name, args, keywords) of every call made through it."""

    def recorder(self, name, action=None):
        def call(*args, **keywords):
            self.append((name, args, keywords))
            if action is not None:
                return action(*args, **keywords)
        return call

    def names(self):
        return [name for name, _, _ in self]


class TokenRecorder:
    def __init__(self, calls):
        self.save_tokens = calls.recorder("save_tokens")
        self.clear_tokens = calls.recorder("clear_tokens")


@pytest.fixture
def sign_in_calls(quorvan, monkeypatch):
    """The session check and the game parameters replaced by recorders; `check` decides what
    the session check leaves behind (signed in or not, a bonus or none)."""
    calls = Calls()
    outcome = types.SimpleNamespace(signed_in=True, bonus="")

    def check(token_manager, api_client):
        quorvan.IS_LOGGED_IN = outcome.signed_in
        if outcome.bonus:
            quorvan.exp_award_msg = outcome.bonus
    monkeypatch.setattr(quorvan, "token_manager", TokenRecorder(calls))
    monkeypatch.setattr(quorvan, "check_user_info", calls.recorder("check_user_info", check), raising=False)
    monkeypatch.setattr(quorvan, "set_game_parameters", calls.recorder("set_game_parameters"))
    calls.outcome = outcome
    return calls


REPLY = {"access_token": "access-1", "refresh_token": "refresh-1", "message": "Signed in."}
BONUS_NOW = "Consecutive login 2 days, bonus 200 exp awarded!"


@pytest.mark.parametrize("language, bonus_now, earlier, line", [
    ("ENG", BONUS_NOW, "", BONUS_NOW),
    ("CHN", "连续登录 2 天，奖励 200 经验值！", "", "连续登录 2 天，奖励 200 经验值！"),
    ("ENG", "", "Consecutive login 5 days, bonus 500 exp awarded!", "Successfully logged in."),
    ("CHN", "", "连续登录 5 天，奖励 500 经验值！", "登录成功"),
    ("ENG", "", "", "Successfully logged in."),
    ("CHN", "", "", "登录成功"),
])
def test_sign_in_shows_only_this_sign_ins_bonus(quorvan, table, sign_in_calls, caplog, monkeypatch, language,
                                                bonus_now, earlier, line):
    quorvan.language = language
    quorvan.exp_award_msg = earlier
    sign_in_calls.outcome.bonus = bonus_now
    for name in ("dashboard_button", "save_button", "load_button", "history_button"):
        getattr(table, name).disabled = True
    quorvan.on_login_success(dict(REPLY))
    assert sign_in_calls.names() == ["save_tokens", "check_user_info", "set_game_parameters"]
    assert sign_in_calls[0][1] == ("access-1", "refresh-1")
    assert sign_in_calls[1][1] == (quorvan.token_manager, quorvan.api_client)
    assert sign_in_calls[2][2] == {"apiclient": quorvan.api_client}
    assert table.message_label.text == line
    assert quorvan.IS_LOGGED_IN is True
    assert table.login_button.text == quorvan.logout_button_text
    assert [getattr(table, n).disabled for n in ("dashboard_button", "save_button", "load_button", "history_button")] \
        == [False] * 4
    assert "Logged in successfully." in [r.getMessage() for r in caplog.records]
    # The line is a notice: a line of the round that comes meanwhile does not take its place.
    monkeypatch.setattr(quorvan.GameScreen, "host_player", 1)
    quorvan.GameScreen.update_host_label()
    assert table.message_label.text == line


def test_a_failed_session_check_leaves_the_player_signed_out(quorvan, table, sign_in_calls, caplog, monkeypatch):
    monkeypatch.setattr(quorvan, "IS_MOBILE", True)
    monkeypatch.setattr(quorvan, "AdMob", None, raising=False)  # any advertisement step would fail
    ok_button = quorvan.RoundedButtonImg(text="OK", disabled=True)
    quorvan.warning_popup_OK = ok_button
    quorvan.exp_award_msg = ""
    sign_in_calls.outcome.signed_in = False
    sign_in_calls.outcome.bonus = BONUS_NOW
    for language, text in (("ENG", "Sign-in could not be completed, please try again."), ("CHN", "登录未完成，请重试。")):
        quorvan.language = language
        caplog.clear()
        quorvan.on_login_success(dict(REPLY))
        assert table.message_label.text == text
        assert table.login_button.text == quorvan.login_button_text
        assert table.dashboard_button.disabled is True
        assert quorvan.IS_LOGGED_IN is False
        assert [r.levelname for r in caplog.records if "Sign-in not completed" in r.getMessage()] == ["WARNING"]
        assert "Logged in successfully." not in [r.getMessage() for r in caplog.records]
    assert "set_game_parameters" not in sign_in_calls.names() and "clear_tokens" not in sign_in_calls.names()
    assert ok_button.disabled is True


def test_a_reply_that_is_not_a_record_is_refused_before_anything_changes(quorvan, table, sign_in_calls):
    with pytest.raises(TypeError, match="reply record"):
        quorvan.on_login_success("access-1")
    assert sign_in_calls == [] and quorvan.IS_LOGGED_IN is False


def test_from_a_worker_the_widgets_change_on_the_ui_thread_in_order(quorvan, table, sign_in_calls, desk):
    ok_button = quorvan.RoundedButtonImg(text="OK", disabled=True)
    quorvan.warning_popup_OK = ok_button
    quorvan.exp_award_msg = ""
    changes = []
    watched = [(table.login_button.lbl, "text"), (table.dashboard_button, "disabled"), (table.save_button, "disabled"),
               (table.load_button, "disabled"), (table.message_label, "text"), (table.history_button, "disabled"),
               (ok_button, "disabled")]
    for widget, _ in watched[1:4] + [watched[5]]:
        widget.disabled = True
    table.message_label.text = ""
    # The button's caption lives on its inner label.
    for index, (widget, prop) in enumerate(watched):
        widget.bind(**{prop: lambda _w, value, index=index: changes.append((index, threading.current_thread()))})
    worker = threading.Thread(target=quorvan.on_login_success, args=(dict(REPLY),))
    worker.start()
    worker.join(10)
    assert sign_in_calls.names() == ["save_tokens", "check_user_info", "set_game_parameters"]
    assert changes == []  # everything was posted
    desk.clock.step(0)
    # Kivy may report a `disabled` change twice; the order of the first reports counts.
    assert list(dict.fromkeys(index for index, _ in changes)) == list(range(len(watched)))
    assert {thread for _, thread in changes} == {threading.main_thread()}
    assert table.message_label.text == "Successfully logged in."


@pytest.fixture
def ads(quorvan, monkeypatch):
    """The real advertisement bridge over a recording native layer; answers set per test."""
    import kivy.utils

    from QuorvCode import adgate

    class Native:
        def __init__(self):
            self.calls, self.answers = [], {}

        def __getattr__(self, name):
            def call(*args):
                self.calls.append((name, args))
                return self.answers.get(name)
            return call
    native = Native()

    def on(platform):
        monkeypatch.setattr(kivy.utils, "platform", platform)
        bridge = types.ModuleType("jnius" if platform == "android" else "pyobjus")
        bridge.autoclass = lambda name: native
        monkeypatch.setitem(sys.modules, bridge.__name__, bridge)
        monkeypatch.setattr(quorvan, "AdMob", adgate.QuorvanAdMobBridge, raising=False)
        monkeypatch.setattr(quorvan, "IS_MOBILE", True)
        monkeypatch.setattr(quorvan, "IS_ANDROID", platform == "android")
        monkeypatch.setattr(quorvan, "IS_IOS", platform == "ios")
        return native
    return on


@pytest.mark.parametrize("platform", ["android", "ios"])
@pytest.mark.parametrize("ready, allowed", [(True, True), (True, False), (False, True), (False, False)])
def test_mobile_sign_in_prepares_the_advertisements(quorvan, table, sign_in_calls, ads, platform, ready, allowed):
    native = ads(platform)
    native.answers = {"isInterstitialReady": ready, "canRequestAds": allowed}
    quorvan.game_params["ad"]["android"]["rwd_id_real"] = "rewarded-android"
    quorvan.game_params["ad"]["ios"]["rwd_id_real"] = "rewarded-ios"
    quorvan.on_login_success(dict(REPLY))
    expected = [("isInterstitialReady", ())] + [("clearInterstitial", ())] * ready + [("canRequestAds", ())]
    expected += [("preloadRewarded", (f"rewarded-{platform}",))] * allowed
    assert native.calls == expected


def test_desktop_sign_in_makes_no_advertisement_call(quorvan, table, sign_in_calls, monkeypatch):
    monkeypatch.setattr(quorvan, "IS_MOBILE", False)
    monkeypatch.setattr(quorvan, "AdMob", None, raising=False)
    quorvan.on_login_success(dict(REPLY))
    assert table.message_label.text == "Successfully logged in."


@pytest.fixture
def signed_in_player(quorvan, table, account, signed_in):
    """A signed-in player with settings and records of their own."""
    signed_in(account)
    quorvan.IS_LOGGED_IN = True
    quorvan.preferred_language = "zh-hans"
    quorvan.params["nickname"] = "小林"
    quorvan.params["avatar_files"][0] = "avatar_3.zip"
    quorvan.player_records["current_level"] = 7
    quorvan.player_records["total_winning_rounds"] = 12
    table.login_button.text = quorvan.logout_button_text
    for name in ("dashboard_button", "save_button", "load_button", "history_button"):
        getattr(table, name).disabled = False
    return account


def settings_file(quorvan):
    from QuorvCode import savedata
    with open(savedata.params_path(), encoding="utf-8") as f:
        return json.load(f)


def assert_signed_out(quorvan, table, language="ENG"):
    assert quorvan.IS_LOGGED_IN is False
    assert (quorvan.token_manager.access_token, quorvan.token_manager.refresh_token) == ("", "")
    assert quorvan.ws_mgr._session_id is None
    # save_params writes the music file back as text.
    defaults = dict(quorvan.params_default, music_file=str(quorvan.params_default["music_file"]))
    assert quorvan.params == defaults and quorvan.params is not quorvan.params_default
    assert quorvan.params["avatar_files"] is not quorvan.params_default["avatar_files"]
    assert quorvan.avatar_files is quorvan.params["avatar_files"]  # the seats start from the defaults too
    assert not os.path.exists(quorvan.PLAYER_RECORD_PATH)  # the guest's file holds none of the account's records
    assert quorvan._refused_profile_fields == frozenset()
    assert quorvan.player_records == quorvan.player_records_default
    assert quorvan.player_records is not quorvan.player_records_default
    assert settings_file(quorvan)["nickname"] == quorvan.params_default["nickname"]
    assert table.message_label.text == ("已登出游戏。" if language == "CHN" else "Logged out.")
    assert table.login_button.text == quorvan.login_button_text
    assert table.dashboard_button.disabled is True
    assert [getattr(table, n).disabled for n in ("save_button", "load_button", "history_button")] == [False] * 3
    assert table.player_name_label[0].text == quorvan.params_default["nickname"]


def test_sign_out_pushes_the_players_data_then_resets_and_ends_the_session(quorvan, signed_in_player, table,
                                                                           site_server, caplog):
    defaults = copy.deepcopy([quorvan.params_default, quorvan.player_records_default])
    seen = len(site_server.http.requests)
    quorvan.on_logout_success()
    paths = [(r.method, r.path) for r in site_server.http.requests[seen:]]
    assert paths == [("PATCH", "/api/profile/progress/"), ("PATCH", "/api/profile/update/"), ("POST", "/api/logout/")]
    progress, profile = (r.json() for r in site_server.http.requests[seen:seen + 2])
    assert (progress["current_level"], progress["total_winning_rounds"]) == (7, 12) and not progress.get("bonus_exp")
    assert profile == {"language": "zh-hans", "avatar": "avatar_3.zip", "nickname": "小林"}
    assert signed_in_player.progress["current_level"] == 7
    assert_signed_out(quorvan, table)
    assert "Logged out." in [r.getMessage() for r in caplog.records]
    # Playing and changing settings afterwards leaves the defaults as they were.
    quorvan.player_records["current_level"] = 2
    quorvan.params["avatar_files"][0] = "avatar_9.zip"
    assert [quorvan.params_default, quorvan.player_records_default] == defaults


def test_sign_out_after_account_deletion_pushes_nothing(quorvan, signed_in_player, table, site_server):
    quorvan.language = "CHN"
    seen = len(site_server.http.requests)
    quorvan.on_logout_success(account_deleted=True)
    assert [r.path for r in site_server.http.requests[seen:]] == ["/api/logout/"]
    assert_signed_out(quorvan, table, "CHN")


def test_sign_out_without_a_server_still_removes_the_tokens(quorvan, signed_in_player, table, monkeypatch):
    offline = quorvan.NetClient(base_url=f"http://127.0.0.1:{unused_port()}/api", token_manager=quorvan.token_manager)
    monkeypatch.setattr(quorvan, "api_client", offline)
    quorvan.on_logout_success(table.login_button)
    assert_signed_out(quorvan, table)


@pytest.mark.parametrize("breakage", ["settings without avatars", "save fails", "seat refresh fails", "stop fails"])
def test_sign_out_always_completes(quorvan, signed_in_player, table, site_server, monkeypatch, caplog, breakage):
    def fail(*args, **keywords):
        raise OSError("disk full")
    if breakage == "settings without avatars":
        del quorvan.params["avatar_files"]
    elif breakage == "save fails":
        monkeypatch.setattr(quorvan, "save_params", fail)
    elif breakage == "seat refresh fails":
        monkeypatch.setattr(quorvan.GameScreen, "update_player_local_display", staticmethod(fail))
    else:
        monkeypatch.setattr(quorvan, "ws_mgr", types.SimpleNamespace(stop=fail, _session_id="s-1"))
    seen = len(site_server.http.requests)
    quorvan.on_logout_success()
    assert site_server.http.requests[-1].path == "/api/logout/" and len(site_server.http.requests) > seen
    assert (quorvan.token_manager.access_token, quorvan.IS_LOGGED_IN) == ("", False)
    assert quorvan.params["nickname"] == quorvan.params_default["nickname"]
    assert table.message_label.text == "Logged out."
    assert [r.levelname for r in caplog.records if "failed" in r.getMessage()] == ["ERROR"]


def test_a_kick_signs_out_on_the_presence_thread(quorvan, signed_in_player, table, site_server, monkeypatch, desk,
                                                 wait_for):
    from QuorvCode.services import sockethub
    monkeypatch.setenv("QUORVAN_WEB_BASE", site_server.url)
    finished = []

    def kicked(*args):
        quorvan.on_logout_success()
        finished.append(threading.current_thread())
    manager = sockethub.PresenceWebSocketManager(
        api_client=quorvan.api_client, device_id="device-1", ws_path="/ws/presence/", ping_interval=30,
        on_status=lambda *a: None, on_event=lambda *a: None, on_kicked=kicked)
    manager._session_id = site_server.open_session(signed_in_player, "device-1")
    monkeypatch.setattr(quorvan, "ws_mgr", manager)
    manager.start()
    newer = sockethub.PresenceWebSocketManager(
        api_client=quorvan.api_client, device_id="device-2", ws_path="/ws/presence/", ping_interval=30,
        on_status=lambda *a: None, on_event=lambda *a: None, on_kicked=lambda *a: None)
    try:
        wait_for(lambda: signed_in_player.user_id in site_server.presence)
        newer._session_id = site_server.open_session(signed_in_player, "device-2")
        newer.start()
        wait_for(lambda: finished)
        assert finished[0] is not threading.main_thread()
        desk.clock.step(0)
        assert_signed_out(quorvan, table)
    finally:
        newer.stop()
        manager.stop()


def test_a_whole_sign_in_and_out_on_the_stand_in_server(quorvan, table, account, site_server, monkeypatch, wait_for):
    import datetime
    monkeypatch.setenv("QUORVAN_WEB_BASE", site_server.url)  # the presence socket follows the stand-in
    account.last_login_date = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
    account.consecutive_login_days = 2
    reply = quorvan.api_client.login(account.email, "secret77").json()
    try:
        quorvan.on_login_success(reply)
        assert quorvan.IS_LOGGED_IN is True
        assert table.message_label.text == "Consecutive login 3 days, bonus 300 exp awarded!"
        wait_for(lambda: account.user_id in site_server.presence)
        quorvan.on_login_success(quorvan.api_client.login(account.email, "secret77").json())
        assert table.message_label.text == "Successfully logged in."  # the bonus was today's already
    finally:
        quorvan.on_logout_success()
    wait_for(lambda: account.user_id not in site_server.presence)
    assert_signed_out(quorvan, table)


SETTINGS_FIELDS = {"language": "zh-hans", "avatar": "avatar_3.zip", "nickname": "小林"}


@pytest.mark.parametrize("refused", [{"nickname": 5}, {"avatar": "a" * 3000}, {"language": ["en"]},
                                     {"nickname": "N" * 101, "avatar": 7, "language": "l" * 65},
                                     {"nickname": "Ann\u202eBee"}],
                         ids=["nickname", "avatar", "language", "all three", "nickname with a direction override"])
def test_sign_out_sends_no_local_value_over_a_profile_value_the_game_refused(quorvan, signed_in_player, table,
                                                                            site_server, refused):
    quorvan.update_local_params({**SETTINGS_FIELDS, **refused}, quorvan.api_client)
    seen = len(site_server.http.requests)
    quorvan.on_logout_success()
    sent = [r.json() for r in site_server.http.requests[seen:] if r.path == "/api/profile/update/"]
    kept = {field: value for field, value in SETTINGS_FIELDS.items() if field not in refused}
    assert sent == ([kept] if kept else [])
    assert_signed_out(quorvan, table, quorvan.language)


@pytest.mark.parametrize("nickname", [5, ["Bo"], {"name": "Bo"}, True, 1e308, "Y" * 150, "e" + "\u0301" * 300],
                         ids=["number", "list", "object", "true", "1e308", "150 characters", "300 combining marks"])
def test_an_account_with_refused_profile_values_keeps_them_and_takes_nothing_of_the_account_before(
        quorvan, table, site_server, monkeypatch, desk, wait_for, nickname):
    monkeypatch.setenv("QUORVAN_WEB_BASE", site_server.url)  # the presence socket follows the stand-in
    x = site_server.add_account(f"x-{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Xavier",
                                avatar="avatar_5.zip")
    y = site_server.add_account(f"y-{uuid.uuid4().hex[:8]}@example.com", "secret77")
    with site_server.world.lock:
        y.avatar, y.nickname = "a" * 100_000, nickname
    seats = []
    try:
        for account in (x, y):
            quorvan.on_login_success(quorvan.api_client.login(account.email, "secret77").json())
            desk.settle()  # the session check redraws the seat on the UI thread
            seats.append((table.player0_nickname_label.text, table.player0_img.source.rsplit("/", 1)[-1]))
            quorvan.on_logout_success()
            wait_for(lambda: account.user_id not in site_server.presence)
    finally:
        with site_server.world.lock:
            for account in (x, y):
                site_server.world.accounts.pop(account.user_id, None)
    assert seats == [("Xavier", "avatar_5.zip"), ("Player", "avatar_47.zip")]
    assert (y.avatar, y.nickname) == ("a" * 100_000, nickname)
    assert (x.avatar, x.nickname) == ("avatar_5.zip", "Xavier")
    assert_signed_out(quorvan, table)


# A nickname with a control, line separator or format character is refused where it comes in:
# the seat keeps the local one, "Player".
REFUSED_OWN_NICKNAMES = {"NUL", "line breaks and a tab"}


@pytest.mark.parametrize("nickname, shown", [
    *[(nickname, "Player" if name in REFUSED_OWN_NICKNAMES else shown)
      for (nickname, shown), name in zip(OWN_NICKNAMES, OWN_NICKNAME_IDS)],
    ("Ann\u202eBee", "Player"),
], ids=[*OWN_NICKNAME_IDS, "a direction override"])
def test_a_sign_in_draws_the_servers_nickname_on_the_own_seat_as_other_players_names_are(
        quorvan, table, account, site_server, monkeypatch, desk, wait_for, nickname, shown):
    monkeypatch.setenv("QUORVAN_WEB_BASE", site_server.url)
    monkeypatch.setitem(quorvan.params, "nickname", "Player")
    with site_server.world.lock:
        account.nickname = nickname
    try:
        quorvan.on_login_success(quorvan.api_client.login(account.email, "secret77").json())
        desk.settle()
        assert table.player0_nickname_label.text == shown
    finally:
        quorvan.on_logout_success()
    wait_for(lambda: account.user_id not in site_server.presence)


def test_the_records_a_round_kept_in_the_guests_file_go_with_the_sign_out(quorvan, table, site_server, monkeypatch,
                                                                          desk, wait_for):
    monkeypatch.setenv("QUORVAN_WEB_BASE", site_server.url)
    x = site_server.add_account(f"x-{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Xavier")
    y = site_server.add_account(f"y-{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Yvonne")
    with site_server.world.lock:
        x.last_login_date = "2020-01-01"  # an account of long standing: the sign-in takes its records
        x.progress.update(current_level=6, current_exp=50)
    try:
        quorvan.update_player_records(True, False, 100, 4)  # a guest's round, kept in the guest's file
        guests = quorvan.token_manager.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH)
        quorvan.on_login_success(quorvan.api_client.login(x.email, "secret77").json())
        quorvan.update_player_records(True, False, 100, 4)  # below the reminder level, yet X's: not kept there
        assert quorvan.token_manager.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH) == guests
        quorvan.on_logout_success()
        wait_for(lambda: x.user_id not in site_server.presence)
        quorvan.on_login_success(quorvan.api_client.login(y.email, "secret77").json())  # Y's first sign-in
        assert quorvan.player_records["current_level"] == y.progress["current_level"] == 1
        quorvan.on_logout_success()
        wait_for(lambda: y.user_id not in site_server.presence)
    finally:
        with site_server.world.lock:
            for account in (x, y):
                site_server.world.accounts.pop(account.user_id, None)
