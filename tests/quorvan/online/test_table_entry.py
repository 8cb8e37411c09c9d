"""Taking a seat at a table, leaving it, and the kick of a login elsewhere."""
import logging
import threading
import time
import types

import pytest

from support.kivy_env import step_until
from support.threads import finish_background_calls, finish_round_resets, wait_for_background_calls

from .conftest import on_thread, run_clock, until_real


class FakeTableManager:
    """GameTableWebSocketManager as on_enter_table builds it; `made` keeps every one, and
    `log` every start and disconnect with the screen shown at that moment."""

    made = []
    log = []

    def __init__(self, **keywords):
        self.keywords = keywords
        self.table_id = keywords["table_id"]
        FakeTableManager.made.append(self)

    def start(self):
        from QuorvCode import quorvan
        FakeTableManager.log.append(("start", self, quorvan.GameScreen.game_app.name))

    def disconnect(self):
        FakeTableManager.log.append(("disconnect", self, None))


class Server:
    """The server client's table calls, answering from `answers` after `delay` seconds (and once
    `gate`, when one is set, opens) and noting each call with the thread that made it."""

    def __init__(self, **answers):
        self.answers, self.calls, self.threads = answers, [], []
        self.delay = 0.0
        self.gate = None

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)

        def call(*args, **kwargs):
            self.calls.append((name, args, kwargs))
            self.threads.append(threading.current_thread())
            time.sleep(self.delay)
            if self.gate is not None:
                self.gate.wait()
            return self.answers.get(name, {"ok": True})
        return call


@pytest.fixture
def managers(quorvan, monkeypatch):
    FakeTableManager.made, FakeTableManager.log = [], []
    monkeypatch.setattr(quorvan, "GameTableWebSocketManager", FakeTableManager)
    return FakeTableManager


@pytest.fixture
def warnings(module_calls):
    return module_calls("open_warning_popup")


@pytest.fixture
def enter(quorvan, clock):
    """enter(...): on_enter_table from the UI thread, as a button calls it. Its server calls run
    on a worker; the answer is taken on the UI thread at the first frame after they are done."""
    def call(*args, **kwargs):
        quorvan.on_enter_table(*args, **kwargs)
        answer_taken(quorvan, clock)
    return call


def answer_taken(quorvan, clock):
    """Waits for the entries' workers to end, then runs the frames that take their answers and
    switch the table (after the switch's round reset, on a worker of its own)."""
    until_real(lambda: not [t for t in threading.enumerate() if t.name == "background Entering the table"])
    finish_background_calls(clock.step)
    finish_round_resets(quorvan, clock.step)


def serve(quorvan, monkeypatch, **answers):
    server = Server(**answers)
    monkeypatch.setattr(quorvan, "api_client", server)
    return server


class TestEntering:
    @pytest.mark.parametrize("answer, seat", [
        ({"ok": True, "table_id": 17, "seat_no": 0}, 0),
        ({"table_id": 17, "seat_no": 2}, 2),  # an answer without "ok" is no refusal
        ({"ok": True, "table_id": 17}, None),
    ])
    def test_a_created_table_opens_its_socket_and_seats_the_host(self, quorvan, tables, managers, enter, monkeypatch,
                                                                 answer, seat):
        server = serve(quorvan, monkeypatch, create_game_table=answer)
        enter(table_id=None, is_host=True, together_list={"u7": "Bo"})
        assert server.calls == [("create_game_table", ({"u7": "Bo"},), {})]
        (manager,) = managers.made
        assert manager.keywords == {"api_client": server, "table_id": 17, "ws_path_tpl": "/ws/gametable/17/",
                                    "ping_interval": 70, "on_status": quorvan.on_table_ws_status,
                                    "on_event": quorvan.on_table_ws_event}
        assert list(manager.keywords) == ["api_client", "table_id", "ws_path_tpl", "ping_interval", "on_status",
                                          "on_event"]
        assert quorvan.table_ws is manager and (quorvan.my_seat_no, quorvan.is_table_host) == (seat, True)
        root = quorvan.GameScreen.game_app.root
        assert quorvan.GameScreen.game_app is tables.multi
        assert (root.start_button.disabled, root.mute_button.disabled) == (False, False)
        human = quorvan.GameScreen.human_player
        assert isinstance(human, quorvan.HumanPlayer) and human.player_id == 0 and human.hand == []
        assert (quorvan.GameScreen.trump_suit, quorvan.GameScreen.trump_rank) == (None, "7")
        # The socket opens once the table that shows its messages is up.
        assert managers.log == [("start", manager, "multi_player")]

    @pytest.mark.parametrize("answer, line", [
        ({"ok": False, "message": "", "error": "Failed to create game table."},
         "Failed to create table: Failed to create game table."),
        ({"ok": 0, "table_id": 5}, "Failed to create table: None"),
        ({"ok": True, "seat_no": 0}, "Failed to get table_id from response: {'ok': True, 'seat_no': 0}"),
    ])
    def test_a_refused_creation_is_logged_and_changes_nothing(self, quorvan, tables, managers, enter, monkeypatch, caplog,
                                                              answer, line):
        serve(quorvan, monkeypatch, create_game_table=answer)
        enter(is_host=True, together_list={"u7": "Bo"})
        assert managers.made == [] and quorvan.table_ws is None
        assert (quorvan.my_seat_no, quorvan.is_table_host) == (None, False)
        assert quorvan.GameScreen.game_app is tables.single
        assert [(r.levelname, r.getMessage()) for r in caplog.records if r.name == "quorvan"] == [("ERROR", line)]

    def test_a_guest_takes_the_seat_it_was_given_and_cannot_start_or_mute(self, quorvan, tables, managers, enter,
                                                                          monkeypatch):
        server = serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 3})
        enter("t-9")
        assert server.calls == [("join_game_table", (), {"table_id": "t-9"})]
        assert managers.made[0].keywords["ws_path_tpl"] == "/ws/gametable/t-9/"
        assert (quorvan.my_seat_no, quorvan.is_table_host) == (3, False)
        root = tables.multi.root
        assert (root.start_button.disabled, root.mute_button.disabled) == (True, True)

    @pytest.mark.parametrize("language, title, message", [("ENG", "Join Table", "Unable to join table."),
                                                          ("CHN", "加入牌桌", "无法加入牌桌.")])
    @pytest.mark.parametrize("answer", [{"ok": 1, "seat_no": 1}, {"ok": False, "message": "", "error": "full"},
                                        {"seat_no": 1}])
    def test_a_join_without_a_true_ok_is_refused_with_a_warning(self, quorvan, tables, managers, enter, warnings,
                                                                monkeypatch, caplog, answer, language, title,
                                                                message):
        monkeypatch.setattr(quorvan, "language", language)
        serve(quorvan, monkeypatch, join_game_table=answer)
        enter(table_id="t-9", is_host=False)
        assert managers.made == [] and quorvan.my_seat_no is None
        assert warnings.of("open_warning_popup") == [(title, message)]
        assert "Failed to join table t-9." in caplog.messages

    def test_a_refused_join_from_the_presence_thread_warns_on_the_ui_thread(self, quorvan, tables, managers,
                                                                          warnings, monkeypatch, clock):
        serve(quorvan, monkeypatch, join_game_table={"ok": False})
        on_thread(quorvan.on_enter_table, "t-9")
        until_real(lambda: not [t for t in threading.enumerate() if t.name == "background Entering the table"])
        assert warnings.of("open_warning_popup") == []
        clock.step(0)
        assert warnings.of("open_warning_popup") == [("Join Table", "Unable to join table.")]

    def test_from_the_presence_thread_the_entry_waits_for_no_answer_and_the_table_is_shown_on_the_ui_thread(
            self, quorvan, tables, managers, monkeypatch, clock):
        server = serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 1})
        server.gate = threading.Event()
        try:
            on_thread(quorvan.on_enter_table, "t-3")  # the socket's thread goes on with its next messages
            assert managers.made == [] and quorvan.table_ws is None
        finally:
            server.gate.set()
        answer_taken(quorvan, clock)
        (manager,) = managers.made
        assert quorvan.table_ws is manager and quorvan.my_seat_no == 1
        assert quorvan.GameScreen.game_app is tables.multi and managers.log == [("start", manager, "multi_player")]
        assert isinstance(quorvan.GameScreen.human_player, quorvan.HumanPlayer)

    def test_a_seated_user_entering_another_table_leaves_the_old_socket(self, quorvan, tables, managers, enter,
                                                                       monkeypatch):
        serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 1})
        enter("t-1")
        enter("t-2")
        first, second = managers.made
        assert [(what, made) for what, made, _ in managers.log] == [("start", first), ("disconnect", first),
                                                                     ("start", second)]
        assert quorvan.table_ws is second


    @pytest.mark.parametrize("from_ui", [True, False], ids=["ui_thread", "socket_thread"])
    def test_moving_to_another_table_leaves_the_one_the_user_sits_at(self, quorvan, tables, managers, enter,
                                                                      monkeypatch, clock, from_ui):
        server = serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 1})
        enter("t-1")
        first = quorvan.table_ws
        if from_ui:
            enter("t-2")
        else:
            on_thread(quorvan.on_enter_table, "t-2")  # an approved join request on the presence socket
            answer_taken(quorvan, clock)
        # The seat sat at is left once the new one is granted.
        assert [(name, kwargs) for name, _, kwargs in server.calls] == [
            ("join_game_table", {"table_id": "t-1"}), ("join_game_table", {"table_id": "t-2"}),
            ("leave_game_table", {"table_id": "t-1"})]
        second = quorvan.table_ws
        assert [(what, made) for what, made, _ in managers.log] == [("start", first), ("disconnect", first),
                                                                     ("start", second)]
        assert second.table_id == "t-2" and quorvan.GameScreen.game_app is tables.multi

    @pytest.mark.parametrize("from_ui", [True, False], ids=["ui_thread", "socket_thread"])
    def test_a_refused_move_leaves_the_user_at_the_table_they_sit_at(self, quorvan, tables, managers, enter,
                                                                      warnings, monkeypatch, clock, from_ui):
        server = serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 1})
        enter("t-1")
        first, human = quorvan.table_ws, quorvan.GameScreen.human_player
        server.answers["join_game_table"] = {"ok": False}
        if from_ui:
            enter("t-2")
        else:
            on_thread(quorvan.on_enter_table, "t-2")
            answer_taken(quorvan, clock)
        assert [name for name, _, _ in server.calls] == ["join_game_table", "join_game_table"]
        assert quorvan.table_ws is first and quorvan.GameScreen.game_app is tables.multi
        assert quorvan.GameScreen.human_player is human and managers.log == [("start", first, "multi_player")]
        assert warnings.of("open_warning_popup") == [("Join Table", "Unable to join table.")]

    @pytest.mark.parametrize("table_id, path", [
        ("t.4", "t.4"), (17, "17"), ("%2e%2e", "%252e%252e"), ("..%2F..%2Fx", "..%252F..%252Fx"),
        ("t1?x=1#f", "t1%3Fx%3D1%23f"), ("t 1", "t%201"), ("tè", "t%C3%A8"), ("...", "..."),
    ])
    def test_a_table_id_stands_in_the_socket_address_as_one_segment(self, quorvan, tables, managers, enter,
                                                                     monkeypatch, table_id, path):
        serve(quorvan, monkeypatch, create_game_table={"ok": True, "table_id": table_id, "seat_no": 0})
        enter(is_host=True, together_list={"u7": "Bo"})
        (manager,) = managers.made
        assert manager.keywords["ws_path_tpl"] == f"/ws/gametable/{path}/" and manager.table_id == table_id
        assert quorvan.table_ws is manager and quorvan.GameScreen.game_app is tables.multi

    # Ids that would not stay one segment of the socket's address once a server decodes it.
    @pytest.mark.parametrize("table_id", ["", "..", ".", "a/b", "../../ws/presence", "a\\b", "t\x001", "t\r\n"])
    def test_a_created_table_without_an_id_to_address_is_left_and_the_user_told(self, quorvan, tables, managers,
                                                                                enter, warnings, monkeypatch,
                                                                                caplog, table_id):
        server = serve(quorvan, monkeypatch, create_game_table={"ok": True, "table_id": table_id, "seat_no": 0})
        enter(is_host=True, together_list={"u7": "Bo"})
        assert managers.made == [] and quorvan.table_ws is None
        assert [(name, kwargs) for name, _, kwargs in server.calls][1:] == [
            ("leave_game_table", {"table_id": table_id})]
        assert (quorvan.my_seat_no, quorvan.is_table_host) == (None, False)
        assert quorvan.GameScreen.game_app is tables.single and tables.single.root.message_label.text == ""
        assert warnings.of("open_warning_popup") == [("Join Table", "Unable to join table.")]
        assert f"Refused identifier for a request path: {table_id!r}" in caplog.messages


class TestEnteringFromTheUIThread:
    """A button or a popup calls on_enter_table on the UI thread: the server calls run on a
    worker meanwhile, the table says it is loading, and the answer is taken on the UI thread."""

    @pytest.mark.parametrize("language, line", [("ENG", "Loading the game table..."), ("CHN", "正在加载牌桌...")])
    def test_a_slow_server_does_not_hold_the_ui_thread(self, quorvan, tables, managers, enter, monkeypatch, clock,
                                                        language, line):
        monkeypatch.setattr(quorvan, "language", language)
        server = serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 3})
        server.delay = 1.0
        started = time.monotonic()
        quorvan.on_enter_table("t-9")
        assert time.monotonic() - started < 0.5
        assert tables.single.root.message_label.text == line
        clock.step(0.1)
        assert managers.made == [] and quorvan.GameScreen.game_app is tables.single
        until_real(lambda: server.calls)
        assert server.threads[0] is not threading.main_thread()
        answer_taken(quorvan, clock)
        (manager,) = managers.made
        assert quorvan.GameScreen.game_app is tables.multi and managers.log == [("start", manager, "multi_player")]
        assert (quorvan.my_seat_no, quorvan.table_ws) == (3, manager)


class TestLeaving:
    def test_leave_while_an_entry_waits_for_its_answer_leaves_that_seat(self, quorvan, tables, managers,
                                                                       monkeypatch, clock):
        server = serve(quorvan, monkeypatch, join_game_table={"ok": True, "seat_no": 3})
        server.delay = 0.5
        quorvan.on_enter_table("t-9")
        quorvan.on_leave_table(None)
        wait_for_background_calls()
        run_clock(clock, 0.5)
        assert [call[0] for call in server.calls] == ["join_game_table", "leave_game_table"]
        assert server.calls[-1][2] == {"table_id": "t-9"}
        assert managers.made == [] and quorvan.table_ws is None
        assert quorvan.GameScreen.game_app is tables.single

    def test_leaving_tells_the_server_closes_the_socket_and_returns(self, quorvan, tables, managers, enter, monkeypatch,
                                                                    clock):
        server = serve(quorvan, monkeypatch, create_game_table={"ok": True, "table_id": 17, "seat_no": 2})
        enter(is_host=True, together_list={"u7": "Bo"})
        (manager,) = managers.made
        quorvan.on_leave_table(None)
        finish_background_calls(clock.step)
        assert server.calls[-1] == ("leave_game_table", (), {"table_id": 17})
        assert managers.log[-1] == ("disconnect", manager, None)
        assert quorvan.table_ws is None and quorvan.is_table_host is False
        assert quorvan.GameScreen.human_player is None and quorvan.my_seat_no == 2
        assert quorvan.GameScreen.game_app is tables.single
        assert tables.single.root.message_label.text == "Returned to single player mode."

    def test_a_slow_server_does_not_hold_leave_and_hears_of_it_before_the_next_entry(
            self, quorvan, tables, managers, enter, monkeypatch, clock):
        server = serve(quorvan, monkeypatch, create_game_table={"ok": True, "table_id": 17, "seat_no": 2},
                       join_game_table={"ok": True, "seat_no": 1})
        enter(is_host=True, together_list={"u7": "Bo"})
        (manager,) = managers.made
        server.delay = 1.0
        started = time.monotonic()
        quorvan.on_leave_table(None)
        assert time.monotonic() - started < 0.5
        assert quorvan.table_ws is None
        step_until(clock, lambda: quorvan.GameScreen.game_app is tables.single)  # the server still busy
        enter(table_id=17)  # back at once, to the same table
        wait_for_background_calls()
        assert [name for name, _, _ in server.calls] == ["create_game_table", "leave_game_table", "join_game_table"]
        assert server.threads[1] is not threading.main_thread()
        assert managers.log[1] == ("disconnect", manager, None)

    def test_leaving_without_a_socket_asks_no_server(self, quorvan, tables, monkeypatch, clock):
        server = serve(quorvan, monkeypatch)
        tables.to_multi()
        quorvan.on_leave_table(None)
        finish_background_calls(clock.step)
        assert server.calls == [] and quorvan.GameScreen.game_app is tables.single
        assert quorvan.GameScreen.human_player is None

    def test_leaving_during_the_deal_stops_the_deal_sound_and_frees_leave(self, quorvan, tables, sounds, socket,
                                                                          monkeypatch, clock):
        serve(quorvan, monkeypatch)
        root = tables.to_multi()
        root.leave_button.disabled = True
        sounds.sound_deal_cards.loop = True
        sounds.sound_deal_cards.play()
        quorvan.on_leave_table(root.leave_button)
        clock.step(0)
        assert sounds.sound_deal_cards.loop is False and sounds.sound_deal_cards.state == "stop"
        assert root.leave_button.disabled is False


class TestKick:
    @pytest.mark.parametrize("language, title, message", [
        ("ENG", "Multiple Login", "You have been logged out due to \nlatest login from another device or browser."),
        ("CHN", "多次登录", "你已被登出,因为你 \n已在其他设备或浏览器上登录。"),
    ])
    def test_a_kick_leaves_signs_out_and_says_why_on_the_ui_thread(self, quorvan, tables, module_calls, clock,
                                                                   monkeypatch, language, title, message):
        calls = module_calls("on_leave_table", "on_logout_success", "open_warning_popup")
        monkeypatch.setattr(quorvan, "language", language)
        monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
        on_thread(quorvan.on_ws_kicked, "signed_in_elsewhere", 4001)
        assert calls.names() == []
        clock.step(0)
        # The sign-out runs on the account's worker, after the calls before it, the leave's among them.
        finish_background_calls(lambda: clock.step(0))
        made = [(name, args) for name, args, _ in calls.calls]
        assert made[0] == ("on_leave_table", (None,))
        assert sorted(made[1:]) == [("on_logout_success", ()), ("open_warning_popup", (title, message))]

    def test_a_kick_while_playing_alone_still_signs_out(self, quorvan, tables, module_calls, monkeypatch):
        calls = module_calls("on_logout_success", "open_warning_popup")
        serve(quorvan, monkeypatch)
        monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
        quorvan.on_ws_kicked("signed_in_elsewhere", 4001)
        wait_for_background_calls()
        assert quorvan.GameScreen.game_app is tables.single
        made = [name for name in calls.names() if name not in ("clear_trick_display", "clear_host_label")]
        assert made[0] == "clear_game_state" and sorted(made[1:]) == ["on_logout_success", "open_warning_popup"]
