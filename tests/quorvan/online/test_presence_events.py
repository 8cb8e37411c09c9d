"""The presence socket's handler: the envelope, invitations and join requests, and the user's
side of a round (hand, bottom, counter-call offer, turn and result)."""
import threading
import types

import pytest

from support.threads import finish_background_calls

H, S, C, D = "♥", "♠", "♣", "♦"


def notify(event=None, **data):
    """The presence socket's event, with the fields the server sends."""
    payload = dict(data)
    if event is not None:
        payload["event"] = event
    return types.SimpleNamespace(type="notify", data=payload)


def cards(*pairs):
    return [list(pair) for pair in pairs]


@pytest.fixture
def seated(seat_user):
    """The user at the multi-player table, seat 2; the turn handlers and popups recorded."""
    return seat_user(2, True, "on_table_invite_popup", "on_join_request_popup", "on_enter_table", "on_assign_bottom",
                     "on_play_cards", "on_round_results", "open_anticall_popup", "hideshow_assign_button")


def ask_to_join(quorvan, root, clock, monkeypatch, table_id="t5", answer=None):
    """The user's own request to join `table_id` from the friends panel, the server's `answer`
    (taken, waiting for the host) shown; the message line back at "before"."""
    answer = {"ok": True, "source": None} if answer is None else answer
    monkeypatch.setattr(quorvan.api_client, "request_join_game_table", lambda table_id, nickname: answer)
    root.join_table_callback(table_id=table_id)
    finish_background_calls(lambda: clock.step(0.02))
    root.message_label.text = "before"


def presence(event, **data):
    return types.SimpleNamespace(type="notify", data={"event": event, **data})


APPROVED = presence("table.join_request_result", decision="approve", host_nickname="Mei", table_id="t5",
                    status="approved")
WAITING = presence("table.join_request_result", decision="approve", host_nickname="Mei", table_id="t5",
                   status="waiting")
REJECTED = presence("table.join_request_result", decision="reject", host_nickname="Mei", table_id="t5")
READY = presence("table.join_request_ready", table_id="t5")


class TestEnvelope:
    @pytest.mark.parametrize("message", [
        types.SimpleNamespace(type="table_state", data={"event": "invite.declined", "user_nickname": "Bo"}),
        types.SimpleNamespace(type="Notify", data={"event": "invite.declined", "user_nickname": "Bo"}),
        types.SimpleNamespace(type="notify", data=None),
        types.SimpleNamespace(type="notify", data={}),
        notify("table.unknown", user_nickname="Bo"),
        notify(None, user_nickname="Bo"),
    ])
    def test_messages_that_name_no_handled_event_change_nothing(self, quorvan, seated, clock, message):
        seated.root.message_label.text = "before"
        quorvan.on_ws_event(message)
        clock.step(0.2)
        assert seated.root.message_label.text == "before" and seated.calls.calls == []

    def test_a_notify_while_the_table_screen_is_still_being_built_waits_for_it(self, quorvan, seated, clock):
        """A start signed in by stored tokens opens the socket before the screen is built."""
        screen = quorvan.GameScreen.game_app
        quorvan.GameScreen.game_app = None
        built = threading.Timer(0.3, lambda: setattr(quorvan.GameScreen, "game_app", screen))
        built.start()
        quorvan.on_ws_event(notify("table.invite", table_id="t5", host_id=11, host_name="Mei"))
        built.join()
        clock.step(0)
        assert seated.calls.of("on_table_invite_popup") == [
            (("host_id", 11), ("host_name", "Mei"), ("table_id", "t5"))]

    def test_the_status_callback_changes_nothing(self, quorvan):
        assert quorvan.on_ws_status("connected") is None


class TestInvitationsAndJoinRequests:
    @pytest.mark.parametrize("data, name", [({"host_name": "Mei"}, "Mei"), ({}, "Host"), ({"host_name": ""}, "Host"),
                                            ({"host_name": None}, "Host")])
    def test_an_invitation_opens_its_popup_on_the_ui_thread(self, quorvan, seated, clock, data, name):
        quorvan.on_ws_event(notify("table.invite", table_id="t5", host_id=11, **data))
        assert seated.calls.calls == []
        clock.step(0)
        assert seated.calls.of("on_table_invite_popup") == [
            (("host_id", 11), ("host_name", name), ("table_id", "t5"))]

    @pytest.mark.parametrize("request_id, opened", [("r1", True), (0, False), ("", False), (None, False)])
    def test_a_join_request_needs_a_request_id(self, quorvan, seated, clock, request_id, opened):
        quorvan.on_ws_event(notify("table.join_request", request_id=request_id))
        clock.step(0)
        expected = [(("request_id", request_id), ("requester_nickname", "Requester"))] if opened else []
        assert seated.calls.of("on_join_request_popup") == expected

    @pytest.mark.parametrize("language, data, line, entered, new_disabled", [
        ("ENG", {"event": "invite.declined", "user_nickname": "Bo"}, "Bo chooses not to join this time.", False, False),
        ("CHN", {"event": "invite.declined", "user_nickname": "Bo"}, "Bo 选择这次不加入牌桌。", False, False),
        ("ENG", {"event": "table.join_request_result", "decision": "reject", "host_nickname": "Mei"},
         "Mei rejected your join request.", False, False),
        ("CHN", {"event": "table.join_request_result", "decision": "reject", "host_nickname": "Mei"},
         "Mei 拒绝了您的加入请求。", False, False),
        ("ENG", {"event": "table.join_request_result", "decision": "approve", "host_nickname": "Mei",
                 "table_id": "t5", "status": "approved"}, "Mei accepted your join request.", True, False),
        ("ENG", {"event": "table.join_request_result", "decision": "approve", "host_nickname": "Mei",
                 "table_id": "t5", "status": "waiting"}, "Waiting for current game to finish...", False, True),
        ("CHN", {"event": "table.join_request_result", "decision": "approve", "host_nickname": "Mei",
                 "table_id": "t5"}, "等待当前牌局结束...", False, True),
        ("ENG", {"event": "table.join_request_result", "decision": "Approve", "host_nickname": "Mei",
                 "table_id": "t5", "status": "approved"}, "before", False, False),
        ("ENG", {"event": "table.join_request_ready", "table_id": "t5"}, "Joining table ...", True, False),
        ("CHN", {"event": "table.join_request_ready", "table_id": "t5"}, "加入牌桌 。。。", True, False),
    ])
    def test_answers_to_the_users_requests(self, quorvan, tables, module_calls, monkeypatch, clock, language,
                                           data, line, entered, new_disabled):
        calls = module_calls("on_enter_table")
        root = tables.single.root
        ask_to_join(quorvan, root, clock, monkeypatch)
        root.new_button.disabled = False
        monkeypatch.setattr(quorvan, "language", language)
        quorvan.on_ws_event(types.SimpleNamespace(type="notify", data=data))
        assert calls.of("on_enter_table") == ([("t5",)] if entered else [])  # joined on the socket's thread
        clock.step(0)
        assert root.message_label.text == line and root.new_button.disabled is new_disabled


    # What the server says after the user's request (taken, waiting for the host), in order, and
    # the tables the user is sent to: an answer counts once, for a request still waiting.
    @pytest.mark.parametrize("asked, events, entered", [
        (False, [APPROVED], []),
        (False, [READY], []),
        (True, [APPROVED, APPROVED], ["t5"]),
        (True, [APPROVED, READY], ["t5"]),
        (True, [WAITING, READY, READY], ["t5"]),
        (True, [WAITING, APPROVED, READY], ["t5"]),
        (True, [REJECTED, APPROVED], []),
        (True, [REJECTED, READY], []),
        (True, [presence("table.join_request_result", decision="approve", table_id="t6", status="approved")], []),
    ], ids=["approved_unasked", "ready_unasked", "approved_twice", "approved_then_ready", "ready_twice",
            "waiting_approved_ready", "rejected_then_approved", "rejected_then_ready", "another_table"])
    def test_an_answer_moves_the_user_once_for_a_request_still_waiting(self, quorvan, tables, module_calls,
                                                                      monkeypatch, clock, caplog, asked, events,
                                                                      entered):
        calls = module_calls("on_enter_table")
        if asked:
            ask_to_join(quorvan, tables.single.root, clock, monkeypatch)
        for event in events:
            quorvan.on_ws_event(event)
        assert [args[0] for args in calls.of("on_enter_table")] == entered

    @pytest.mark.parametrize("answer", [{"ok": False}, {"ok": True, "source": "invitation", "status": "approved"}],
                             ids=["refused", "entered_at_once"])
    def test_a_request_the_server_answered_itself_waits_for_nothing(self, quorvan, tables, module_calls,
                                                                    monkeypatch, clock, answer):
        calls = module_calls("on_enter_table")
        ask_to_join(quorvan, tables.single.root, clock, monkeypatch, answer=answer)
        entered_at_once = len(calls.of("on_enter_table"))
        quorvan.on_ws_event(APPROVED)
        quorvan.on_ws_event(READY)
        assert len(calls.of("on_enter_table")) == entered_at_once

    def test_a_sign_out_forgets_the_requests(self, quorvan, tables, module_calls, monkeypatch, clock):
        calls = module_calls("on_enter_table")
        ask_to_join(quorvan, tables.single.root, clock, monkeypatch)
        quorvan.on_logout_success()
        finish_background_calls(lambda: clock.step(0.02))
        quorvan.on_ws_event(APPROVED)
        assert calls.of("on_enter_table") == []

    @pytest.mark.parametrize("event", [APPROVED, READY], ids=["approved", "ready"])
    def test_an_answer_for_the_table_the_user_sits_at_moves_nobody(self, quorvan, seated, monkeypatch, clock,
                                                                   event):
        seated.socket.table_id = "t5"
        ask_to_join(quorvan, seated.root, clock, monkeypatch)
        quorvan.on_ws_event(event)
        clock.step(0)
        assert seated.calls.of("on_enter_table") == [] and seated.calls.of("on_table_invite_popup") == []

    @pytest.mark.parametrize("event", [APPROVED, READY], ids=["approved", "ready"])
    def test_an_answer_during_a_round_asks_the_user_instead_of_moving_them(self, quorvan, seated, monkeypatch,
                                                                          clock, event):
        ask_to_join(quorvan, seated.root, clock, monkeypatch)
        quorvan.on_table_ws_event({"type": "notify", "data": {"event": "deal.started", "round": 1}})
        quorvan.on_ws_event(event)
        clock.step(0)
        assert seated.calls.of("on_enter_table") == []
        [(host_id, host_name, table_id)] = seated.calls.of("on_table_invite_popup")
        assert table_id == ("table_id", "t5") and host_id == ("host_id", None)
        assert host_name == ("host_name", "Mei" if event is APPROVED else "Host")

    def test_after_the_round_an_answer_moves_the_user(self, quorvan, seated, monkeypatch, clock):
        ask_to_join(quorvan, seated.root, clock, monkeypatch)
        quorvan.on_table_ws_event({"type": "notify", "data": {"event": "deal.started", "round": 1}})
        clock.step(0.2)
        quorvan.on_table_ws_event({"type": "notify", "data": {"event": "round.ended", "round": 1,
                                                              "reason": "finished"}})
        quorvan.on_ws_event(APPROVED)
        assert seated.calls.of("on_enter_table") == [("t5",)]

    def test_waiting_at_the_multi_player_table_says_so_without_a_new_game_button(self, quorvan, seated,
                                                                                 monkeypatch, clock):
        ask_to_join(quorvan, seated.root, clock, monkeypatch)
        assert not hasattr(seated.root, "new_button")
        quorvan.on_ws_event(WAITING)
        clock.step(0)
        assert seated.root.message_label.text == "Waiting for current game to finish..."


class TestDealAndBottom:
    @pytest.mark.usefixtures("dealt")
    def test_a_dealt_card_sets_the_counts_and_the_suit_buttons_while_nobody_called(self, quorvan, seated, clock):
        buttons = seated.root.calling_buttons
        for button, disabled in zip(buttons, [True, False, False, True, False, True]):
            button.disabled = disabled
        counts = {S: 1, H: 2, C: 0, "BJ": 1}
        quorvan.on_ws_event(notify("card.dealt", hand=cards(("7", S), ("7", H), ("7", H), ("BJ", "BJ")),
                                   calling_card_counts=counts))
        assert seated.human.calling_card_counts is not None and seated.human.calling_card_counts == counts
        clock.step(0)
        assert [b.disabled for b in buttons] == [False, True, False, True, False, True]
        assert seated.human.hand == [("BJ", "BJ"), ("7", S), ("7", H), ("7", H)]
        clock.step(0.02)
        assert seated.calls.of("animate_pickup_bottom") == [(0, quorvan.GameScreen.deal_wait_time, "linear")]
        assert seated.calls.of("update_hand_display") == []
        clock.step(0.08)
        assert seated.calls.of("update_hand_display") == [()]

    @pytest.mark.usefixtures("dealt")
    def test_once_called_a_dealt_card_only_updates_the_hand(self, quorvan, seated, clock):
        quorvan.GameScreen.is_called = True
        before = dict(seated.human.calling_card_counts)
        quorvan.on_ws_event(notify("card.dealt", hand=cards(("2", C)), calling_card_counts={S: 1}))
        clock.step(0.1)
        assert seated.human.calling_card_counts == before and seated.root.calling_buttons[0].disabled
        assert seated.human.hand == [("2", C)] and seated.calls.of("update_hand_display") == [()]

    @pytest.mark.parametrize("event", ["card.dealt", "deal.finished", "card.bottom", "bottom.timeout",
                                       "anti_call.called"])
    def test_an_event_without_cards_in_its_hand_changes_nothing(self, quorvan, seated, clock, event):
        seated.human.hand = [("A", S)]
        quorvan.on_ws_event(notify(event, hand=[], calling_card_counts={S: 1}, anti_called_trump=H, is_baguo=True))
        clock.step(1)
        assert seated.human.hand == [("A", S)] and seated.calls.calls == []
        assert quorvan.GameScreen.is_baguo is False and seated.root.calling_buttons[0].disabled

    @pytest.mark.usefixtures("dealt")
    def test_the_bottom_starts_the_hosts_turn_at_the_next_frame(self, quorvan, seated, clock):
        counts = {S: 2, H: 0}
        quorvan.on_ws_event(notify("card.bottom", hand=cards(("3", D), ("A", S)), is_baguo=True,
                                   calling_card_counts=counts))
        assert quorvan.GameScreen.is_baguo is True and seated.human.hand == [("A", S), ("3", D)]
        assert seated.calls.calls == []
        clock.step(0)
        ((keyword,),) = seated.calls.of("on_assign_bottom")
        assert keyword == ("calling_card_counts", counts) and keyword[1] is counts

    @pytest.mark.parametrize("language, line", [
        ("ENG", "You timed out. System automatically put 8 cards to bottom."),
        ("CHN", "你超时了。系统自动为你下了底牌。")])
    @pytest.mark.usefixtures("dealt")
    def test_the_server_burying_for_the_user(self, quorvan, seated, clock, monkeypatch, language, line):
        monkeypatch.setattr(quorvan, "language", language)
        quorvan.on_ws_event(notify("card.bottom", hand=cards(("4", H), ("5", H)), calling_card_counts={}))
        clock.step(0.1)
        seated.calls.calls.clear()
        quorvan.on_ws_event(notify("bottom.timeout", hand=cards(("4", H))))
        assert seated.calls.of("hideshow_assign_button") == [(True,)]
        clock.step(0.1)
        assert seated.root.message_label.text == line and seated.human.hand == [("4", H)]
        assert seated.calls.of("update_hand_display") == [()]


@pytest.mark.usefixtures("dealt")
class TestCounterCalls:
    def test_an_offer_enables_its_buttons_and_asks_about_skipping_after_seven_seconds(self, quorvan, seated, clock):
        seated.human.has_anti_called = True
        quorvan.on_ws_event(notify("anti_call.calling", anti_suits=[D, "RJ"]))
        assert seated.human.has_anti_called is False and seated.human.anti_suits == [D, "RJ"]
        clock.step(0)
        assert seated.root.message_label.text == "Do you want to anti-call? You can think for 30 seconds."
        assert [b.disabled for b in seated.root.calling_buttons] == [True, True, True, False, True, False]
        clock.step(6.9)
        assert seated.calls.of("open_anticall_popup") == []
        clock.step(0.1)
        assert seated.calls.of("open_anticall_popup") == [(True,)]

    def test_an_empty_offer_changes_nothing(self, quorvan, seated, clock):
        quorvan.on_ws_event(notify("anti_call.calling", anti_suits=[]))
        clock.step(8)
        assert seated.calls.calls == [] and seated.root.message_label.text != \
            "Do you want to anti-call? You can think for 30 seconds."

    @pytest.mark.parametrize("trump, face", [("BJ", ("BJ", "BJ")), (C, ("7", C))])
    def test_the_users_own_counter_call_takes_the_bottom(self, quorvan, seated, clock, sounds, trump, face):
        quorvan.suit_names = {C: "Clubs", "BJ": "Black Joker"}
        for button in seated.root.calling_buttons:
            button.disabled = False
        counts = {C: 1}
        quorvan.on_ws_event(notify("anti_call.called", hand=cards(("K", H), ("2", C)), calling_card_counts=counts,
                                   anti_called_trump=trump, anti_suits=[C, "BJ"]))
        assert quorvan.GameScreen.trump_suit == trump and seated.human.has_anti_called is True
        assert seated.calls.of("update_trick_display") == [([], 0, face, 2)]
        assert sounds.events == [("sound_play_card", "play")]
        assert seated.human.hand == [("K", H), ("2", C)]
        clock.step(0)
        assert seated.root.message_label.text == f"You anti-called {quorvan.suit_names[trump]}."
        assert [b.disabled for b in seated.root.calling_buttons] == [False, False, True, False, True, False]
        assert seated.calls.of("on_assign_bottom") == [(("calling_card_counts", counts),)]
        clock.step(0.2)
        assert seated.calls.of("animate_pickup_bottom") == [(0,)]

    def test_a_counter_call_without_its_trump_is_refused_before_any_change(self, quorvan, seated):
        with pytest.raises(ValueError):
            quorvan.on_ws_event(notify("anti_call.called", hand=cards(("K", H)), anti_suits=[C]))
        assert quorvan.GameScreen.trump_suit is None and seated.human.has_anti_called is False


@pytest.mark.usefixtures("tricks_begun")
class TestTurnAndResult:
    def test_a_turn_stores_every_seats_hand_by_player_and_the_trick(self, quorvan, seated, clock):
        quorvan.GameScreen.trump_suit = H
        hands = [cards(("2", S)), cards(("3", S)), cards(("7", S), ("A", H)), cards(("5", S))]
        quorvan.on_ws_event(notify("card.play", saved_hands=hands, trick=[[3, cards(("10", H), ("10", H))]]))
        assert quorvan.saved_hands == [[("7", S), ("A", H)], [("5", S)], [("2", S)], [("3", S)]]
        assert seated.human.hand == [("7", S), ("A", H)]  # trumps first
        assert quorvan.GameScreen.trick_in_progress == [(3, [("10", H), ("10", H)])]
        clock.step(0.1)
        assert [n for n in seated.calls.names() if n in ("update_hand_display", "on_play_cards")] == [
            "update_hand_display", "on_play_cards"]

    def test_a_lead_starts_from_an_empty_trick(self, quorvan, seated, clock):
        quorvan.GameScreen.trick_in_progress = [(1, [("2", S)])]
        quorvan.on_ws_event(notify("card.play", saved_hands=[[], [], cards(("9", D)), []], trick=[]))
        assert quorvan.GameScreen.trick_in_progress == []

    def test_a_turn_without_own_cards_keeps_the_hands_and_starts_nothing(self, quorvan, seated, clock):
        quorvan.on_ws_event(notify("card.play", saved_hands=[cards(("2", S)), [], [], []], trick=[]))
        clock.step(0.2)
        assert quorvan.saved_hands == [[], [], [("2", S)], []] and seated.calls.calls == []

    @pytest.mark.parametrize("data", [{"trick": []}, {"saved_hands": [[], []], "trick": []},
                                      {"saved_hands": [[], [], [], []]}])
    def test_a_turn_without_the_hands_or_the_trick_is_refused(self, quorvan, seated, data):
        with pytest.raises(ValueError):
            quorvan.on_ws_event(notify("card.play", **data))
        assert quorvan.saved_hands is None

    @pytest.mark.parametrize("data, expected", [
        ({"is_winner": True, "is_1v3": False, "total_attack_score": 95, "num_user": 3}, (True, False, 95, 3)),
        ({"is_winner": False}, (False, None, None, 1)),
    ])
    def test_the_result_reaches_the_round_results_after_a_tenth(self, quorvan, seated, clock, data, expected):
        quorvan.on_ws_event(notify("round.result", **data))
        clock.step(0.09)
        assert seated.calls.of("on_round_results") == []
        clock.step(0.01)
        assert seated.calls.of("on_round_results") == [expected]
