"""TabloraApp's life cycle: build and the start-up thread, the single-player screen, start,
pause, resume and stop."""
import copy
import logging
import time
import types

import pytest

from quorvan.app.session_fakes import FakeClient, FakeTokenStore
from support.http_standin import Reply, gzip_bomb
from support.kivy_env import step_until
from support.threads import wait_for_background_calls

GOOGLE_LINK = "com.googleusercontent.apps.123-abc:/oauth2redirect?code=c&state=s"


class Recorder:
    """A callable that notes each call's arguments in a shared list of events."""

    def __init__(self, events, name, answer=None):
        self.events, self.name, self.answer = events, name, answer

    def __call__(self, *args, **kwargs):
        self.events.append((self.name, args, kwargs))
        return self.answer


def messages(caplog):
    return [r.getMessage() for r in caplog.records if r.name == "quorvan"]


@pytest.fixture
def events(quorvan, monkeypatch):
    """Recorders for the other areas' functions that the life cycle calls."""
    made = []
    for name in ("on_theme_selected", "hideshow_assign_button", "start_single_player_tour", "open_warning_popup"):
        monkeypatch.setattr(quorvan, name, Recorder(made, name), raising=False)
    monkeypatch.setattr(quorvan, "IS_FIRST_TIME_RUN", False)
    return made


def names(events):
    return [name for name, _, _ in events]


def test_build_shows_the_splash_screen_then_the_start_up_thread_opens_the_table(quorvan, app, events, clock,
                                                                                monkeypatch, kivy_window):
    monkeypatch.setattr(quorvan, "check_user_info", Recorder(events, "check_user_info"))
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", True)
    root = app.build()
    assert root is app.root_layout and isinstance(root, quorvan.AppBackground)
    assert app.sm.parent is root and app.sm.current == "splash" and app.sm.screen_names == ["splash"]
    assert isinstance(app.sm.transition, quorvan.SlideTransition) and app.sm.transition.direction == "up"
    assert isinstance(app.splash_screen, quorvan.SplashScreen)
    assert (app.title, app.icon) == (quorvan.window_title, quorvan.icon_file)
    assert tuple(kivy_window.size) == tuple(quorvan.RUNNING_WINDOW_SIZE)
    assert list(kivy_window.clearcolor) == list(quorvan.background_color)
    assert names(events) == []
    step_until(clock, lambda: app.sm.current == "single_player")  # the start-up thread sleeps in real time
    assert app.sm.screen_names == ["splash", "single_player"]
    assert names(events) == ["check_user_info", "on_theme_selected", "hideshow_assign_button", "open_warning_popup"]
    assert events[0][1] == (quorvan.token_manager, quorvan.api_client)
    assert events[1][1] == (None, quorvan.background_theme) and events[2][1] == (True,)


def test_the_first_run_takes_the_device_language_and_starts_the_tour(quorvan, app, events, clock, monkeypatch):
    saved = []
    monkeypatch.setattr(quorvan, "IS_FIRST_TIME_RUN", True)
    monkeypatch.setattr(quorvan, "detect_default_language", lambda: "CHN")
    monkeypatch.setattr(quorvan, "save_params", lambda params: saved.append(copy.deepcopy(params)))
    monkeypatch.setattr(quorvan, "language", "ENG")
    title_at_load = quorvan.window_title
    app.build()
    assert [(p["first_time_run"], p["language"]) for p in saved] == [(False, "CHN")]
    assert (quorvan.language, quorvan.preferred_language, quorvan.api_client.language) == ("CHN", "zh-hans", "zh-hans")
    assert app.title == title_at_load and quorvan.window_title != title_at_load
    app.load_gui_single()
    monkeypatch.setattr(quorvan, "language", "ENG")  # the tour takes the language of when it starts
    clock.step(0.45)
    assert "start_single_player_tour" not in names(events)
    clock.step(0.1)
    [tour] = [kwargs for name, _, kwargs in events if name == "start_single_player_tour"]
    assert tour == {"overlay": app.tour_overlay, "screen": app.single_player_screen, "language": "ENG"}


def test_load_gui_single_makes_the_screen_once_and_switches_back_to_it(quorvan, app, events, monkeypatch, caplog):
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", False)
    app.build()
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.load_gui_single()
        screen = app.single_player_screen
        app.sm.current = "splash"
        app.load_gui_single()
    assert app.single_player_screen is screen and app.sm.current == "single_player"
    assert app.sm.screen_names == ["splash", "single_player"]
    assert quorvan.GameScreen.game_app is screen
    assert [m for m in messages(caplog) if m.startswith("load_gui_single")] == [
        "load_gui_single: creating SinglePlayerScreen", "load_gui_single: SinglePlayerScreen already exists; just switching"]
    assert "open_warning_popup" not in names(events)


@pytest.mark.parametrize("language, title, message", [
    ("ENG", "Sound Device", "No audio device found. Sound effects are disabled."),
    ("CHN", "声音设备", "未找到音频设备。音效已禁用。"),
    ("FRA", "声音设备", "未找到音频设备。音效已禁用。"),
])
def test_without_an_audio_device_the_table_warns(quorvan, app, events, monkeypatch, language, title, message):
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", True)
    monkeypatch.setattr(quorvan, "language", language)
    app.build()
    app.load_gui_single()
    assert [args for name, args, _ in events if name == "open_warning_popup"] == [(title, message)]


class FakeAdMob:
    def __init__(self, events):
        self.preloadRewarded = Recorder(events, "preloadRewarded")
        self.preloadInterstitial = Recorder(events, "preloadInterstitial")


@pytest.mark.parametrize("platform, connected, signed_in, expected", [
    ("linux", False, False, []),
    ("linux", True, False, ["check_user_info"]),
    ("linux", True, True, ["check_user_info", "set_game_parameters"]),
    ("android", True, True, ["check_user_info", "set_game_parameters", ("preloadRewarded", "android", "rwd_id_real")]),
    ("ios", True, False, ["check_user_info", ("preloadInterstitial", "ios", "int_id_real")]),
    ("android", False, False, []),
])
def test_the_start_up_thread_checks_the_user_and_the_server(quorvan, app, clock, monkeypatch, platform, connected,
                                                            signed_in, expected):
    calls = []
    for name, value in (("PLAT_FORM", platform), ("IS_MOBILE", platform != "linux"),
                        ("IS_ANDROID", platform == "android"), ("IS_IOS", platform == "ios"),
                        ("isConnected", connected), ("IS_LOGGED_IN", False), ("NO_AUDIO_DRIVER", False)):
        monkeypatch.setattr(quorvan, name, value)

    def check_user_info(token_manager, api_client):
        calls.append("check_user_info")
        quorvan.IS_LOGGED_IN = signed_in
    monkeypatch.setattr(quorvan, "check_user_info", check_user_info)
    monkeypatch.setattr(quorvan, "set_game_parameters", lambda apiclient: calls.append("set_game_parameters"))
    ads = []
    monkeypatch.setattr(quorvan, "AdMob", FakeAdMob(ads), raising=False)
    app.load_sounds_async = lambda: calls.append("load_sounds_async")
    app.load_gui_single = lambda: calls.append("load_gui_single")
    app.initialize_game_screen()
    assert [c for c in calls if c not in ("load_sounds_async", "load_gui_single")] == [
        e for e in expected if isinstance(e, str)]
    units = [(name, args) for name, args, _ in ads]
    assert units == [(name, (quorvan.game_params["ad"][part][key],)) for name, part, key in
                     (e for e in expected if isinstance(e, tuple))]
    assert "load_gui_single" not in calls  # handed to the UI thread, not run here
    clock.step(0.1)
    assert calls[-2:] == ["load_sounds_async", "load_gui_single"]


@pytest.mark.parametrize("refresh_token", [None, "refresh"], ids=["guest", "stored_sign_in"])
def test_an_offline_start_loads_the_guest_records_before_the_table_opens(quorvan, app, clock, monkeypatch, tmp_path,
                                                                        refresh_token):
    guest = dict(quorvan.player_records_default, current_exp=120, total_losing_rounds=3, worst_losing_score=95)
    records_file = tmp_path / ".player_records.dat"
    records_file.write_bytes(b"encrypted")
    store, client = FakeTokenStore(refresh_token=refresh_token, guest_file=guest), FakeClient([])
    for name, value in (("isConnected", False), ("NO_AUDIO_DRIVER", True), ("IS_LOGGED_IN", False),
                        ("token_manager", store), ("api_client", client), ("PLAYER_RECORD_PATH", str(records_file)),
                        ("player_records", copy.deepcopy(quorvan.player_records_default))):
        monkeypatch.setattr(quorvan, name, value)
    shown = []
    app.load_gui_single = lambda: shown.append(quorvan.player_records)
    app.initialize_game_screen()
    clock.step(0.1)
    assert shown == [guest]  # a stored sign-in cannot be resumed offline: the records on this device count
    assert store.calls == ["load_encrypted_local_json"] and client.calls == []


def test_a_failing_check_still_opens_the_table(quorvan, app, clock, monkeypatch, caplog):
    def broken(token_manager, api_client):
        raise ValueError("the server sent no JSON")
    monkeypatch.setattr(quorvan, "isConnected", True)
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", True)
    monkeypatch.setattr(quorvan, "check_user_info", broken)
    opened = []
    app.load_gui_single = lambda: opened.append(True)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.initialize_game_screen()
        clock.step(0.1)
    assert opened == [True]
    assert any("the server sent no JSON" in m for m in messages(caplog))


class FakeSocket:
    def __init__(self, events, table_id="t-7"):
        self.table_id = table_id
        self.disconnect = Recorder(events, "table_ws.disconnect")


@pytest.fixture
def stop_world(quorvan, app, monkeypatch):
    """Fakes of what on_stop touches, all noting their calls in one list."""
    made = []
    monkeypatch.setattr(quorvan, "shutdown_flag", types.SimpleNamespace(set=Recorder(made, "shutdown_flag.set")))
    monkeypatch.setattr(quorvan, "ws_mgr", types.SimpleNamespace(stop=Recorder(made, "ws_mgr.stop"),
                                                                  start=Recorder(made, "ws_mgr.start")))
    monkeypatch.setattr(quorvan, "api_client",
                        types.SimpleNamespace(leave_game_table=Recorder(made, "leave_game_table")))
    app.stop_sounds = Recorder(made, "stop_sounds")
    return made


def test_an_error_in_a_handed_over_step_is_logged_not_raised(quorvan, app, stop_world, clock, caplog):
    def broken():
        raise KeyError("no such screen")
    app.stop_sounds = broken
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.on_stop()
        clock.step(0.1)
    [failure] = [r for r in caplog.records if r.getMessage().startswith("stop_sounds failed: ")]
    assert failure.exc_info


@pytest.mark.parametrize("at_table, human", [(False, False), (True, True), (True, False)])
def test_on_stop_order(quorvan, app, stop_world, clock, monkeypatch, caplog, at_table, human):
    if at_table:
        monkeypatch.setattr(quorvan, "table_ws", FakeSocket(stop_world))
    if human:
        player = types.SimpleNamespace(ready_to_play=types.SimpleNamespace(set=Recorder(stop_world, "ready_to_play")))
        monkeypatch.setattr(quorvan.GameScreen, "human_player", player)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.on_stop()
        assert quorvan.table_ws is None
        wait_for_background_calls()
    # The table is left on the account's worker, so the server's answer holds nothing up.
    left = [call for call in stop_world if call[0] in ("leave_game_table", "table_ws.disconnect")]
    assert names(left) == (["leave_game_table", "table_ws.disconnect"] if at_table else [])
    if at_table:
        assert left[0][2] == {"table_id": "t-7"}
    expected = ["shutdown_flag.set", "ws_mgr.stop"] + (["ready_to_play"] if human else [])
    assert [name for name in names(stop_world) if name not in names(left)] == expected
    assert "==== Bye! See you next time! ====" in messages(caplog)
    clock.step(0.1)
    assert names(stop_world)[-1] == "stop_sounds"


def test_pause_stops_and_resume_starts_the_presence_socket(quorvan, app, stop_world, monkeypatch):
    monkeypatch.setattr(quorvan, "PLAT_FORM", "linux")
    assert app.on_pause() is True
    assert app.on_resume() is True
    assert names(stop_world) == ["ws_mgr.stop", "ws_mgr.start"]


@pytest.mark.parametrize("in_progress, link, routed", [
    (False, GOOGLE_LINK, False),
    (True, None, False),
    (True, "quorvan://appleauth?apple_login_ticket=t&state=s", False),
    (True, GOOGLE_LINK, True),
])
def test_android_resume_picks_up_a_google_redirect_once(quorvan, app, stop_world, on_android, clock, monkeypatch,
                                                        in_progress, link, routed):
    oauth = types.SimpleNamespace(_oauth_in_progress=in_progress)
    monkeypatch.setattr(quorvan, "mobile_oauth", oauth)
    monkeypatch.setattr(quorvan, "on_deep_link_url", Recorder(stop_world, "on_deep_link_url"), raising=False)
    on_android.launched_by(link)
    intent = on_android.activity.intent
    assert app.on_resume() is True
    clock.step(0)
    if routed:
        assert on_android.activity.calls == ["getIntent", "setIntent"]
        assert intent.getData() is None and on_android.activity.intent is intent
        assert oauth._oauth_in_progress is False
        assert stop_world[-1] == ("on_deep_link_url", ("android", GOOGLE_LINK), {})
    else:
        assert "setIntent" not in on_android.activity.calls
        assert oauth._oauth_in_progress is in_progress
        assert "on_deep_link_url" not in names(stop_world)
    assert names(stop_world)[0] == "ws_mgr.start"


def test_android_resume_swallows_a_bridge_error(quorvan, app, stop_world, on_android, monkeypatch, caplog):
    monkeypatch.setattr(quorvan, "mobile_oauth", types.SimpleNamespace(_oauth_in_progress=True))
    monkeypatch.setattr(quorvan, "PythonActivity", types.SimpleNamespace())
    with caplog.at_level(logging.INFO, logger="quorvan"):
        assert app.on_resume() is True
    assert messages(caplog) == []


def test_resume_without_a_sign_in_object_starts_only_the_socket(quorvan, app, stop_world, on_android, monkeypatch):
    monkeypatch.setattr(quorvan, "mobile_oauth", None)
    on_android.launched_by(GOOGLE_LINK)
    assert app.on_resume() is True
    assert on_android.activity.calls == [] and names(stop_world) == ["ws_mgr.start"]


@pytest.mark.parametrize("in_progress", [False, True])
def test_ios_resume_consumes_the_pending_link_of_an_open_sign_in(quorvan, app, stop_world, on_ios, monkeypatch,
                                                                 in_progress):
    oauth = types.SimpleNamespace(_oauth_in_progress=in_progress)
    monkeypatch.setattr(quorvan, "mobile_oauth", oauth)
    monkeypatch.setattr(quorvan, "ios_consume_pending_deeplink", Recorder(stop_world, "consume"), raising=False)
    assert app.on_resume() is True
    assert stop_world[1:] == ([("consume", ("ios",), {})] if in_progress else [])
    assert oauth._oauth_in_progress is False


def test_an_ios_resume_error_is_logged(quorvan, app, stop_world, on_ios, monkeypatch, caplog):
    def broken(platform):
        raise RuntimeError("user defaults unavailable")
    monkeypatch.setattr(quorvan, "mobile_oauth", types.SimpleNamespace(_oauth_in_progress=True))
    monkeypatch.setattr(quorvan, "ios_consume_pending_deeplink", broken, raising=False)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        assert app.on_resume() is True
    assert messages(caplog) == ["iOS on_resume deep link fallback error: user defaults unavailable"]


def test_on_start_checks_the_version_and_pings_the_install_record(quorvan, app, site_server, monkeypatch, caplog):
    monkeypatch.setattr(site_server.world, "server_version", "9.0")
    monkeypatch.setattr(quorvan, "app_version_msg", "")
    before = len(site_server.requests_to("/ping/"))
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.on_start()
    [ping] = site_server.requests_to("/ping/")[before:]
    assert ping.json() == quorvan.install_meta and ping.headers["content-type"] == "application/json"
    assert "9.0" in quorvan.app_version_msg
    assert messages(caplog)[-1] == "Install meta Pinged successfully."


@pytest.mark.parametrize("reply, level, line", [
    (Reply(status=503, body=b"maintenance"), logging.WARNING, "Failed to Ping install meta: 503 maintenance"),
    (Reply(drop=True), logging.ERROR, "Error: "),
    (Reply(json={"ok": True}, delay=3.0), logging.ERROR, "Error: "),
    (Reply(json={"ok": True, "padding": "x" * 300}, drip=0.2), logging.ERROR, "Error: "),  # a minute of bytes
    (gzip_bomb(), logging.ERROR, "Error: the answer is longer than"),
], ids=["503", "dropped", "late", "dripping", "gzip bomb"])
def test_a_failed_ping_is_only_logged(quorvan, app, site_server, caplog, reply, level, line):
    site_server.script("POST", "/ping/", reply)
    started = time.monotonic()
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.on_start()
    assert time.monotonic() - started < 8  # the ping's 2 s limit and the checks before it
    last = [r for r in caplog.records if r.name == "quorvan"][-1]
    assert last.levelno == level and last.getMessage().startswith(line)


def test_on_start_offline_sends_nothing(quorvan, app, site_server, monkeypatch):
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: False)
    before = len(site_server.http.requests)
    app.on_start()
    assert site_server.http.requests[before:] == []


def test_the_first_switch_to_online_play_adds_the_multiplayer_screen(quorvan, app, events, clock):
    app.build()
    app.load_gui_single()
    quorvan.GameScreen.screen_switch(True)
    step_until(clock, lambda: app.sm.current == "multi_player")
    assert app.sm.screen_names == ["splash", "single_player", "multi_player"]
    assert quorvan.GameScreen.game_app is app.multi_player_screen
    quorvan.GameScreen.screen_switch(False)
    step_until(clock, lambda: app.sm.current == "single_player")
    assert quorvan.GameScreen.game_app is app.single_player_screen
